// Readers for Atom feed and entry documents: the children of feed and entry
// mapped to model fields.
#include "feed/parser/atom/atom_reader.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "feed/parser/atom/constructs.h"
#include "feed/parser/common/children.h"
#include "feed/parser/common/fields.h"
#include "feed/parser/mediarss/media_reader.h"

namespace feed::parser::atom {

namespace {

using platform::Err;
using platform::Result;
using platform::Unit;

Result<Unit, FeedError> readFeedChild(xml::Element& child, model::Feed& feed,
                                      common::EntryOutput& out) {
  if (child.ns != xml::XmlNs::Atom) return Unit{};
  std::string_view name = child.name;
  if (name == "entry") {
    auto entry = readAtomEntry(child);
    if (!entry) return Err(std::move(entry).error());
    out.add(feed.entries, std::move(entry).value());
  } else if (name == "id") {
    common::readExactText(child, feed.id);
  } else if (name == "title") {
    return readAtomTextInto(child, feed.title);
  } else if (name == "subtitle") {
    return readAtomTextInto(child, feed.description);
  } else if (name == "rights") {
    return readAtomTextInto(child, feed.rights);
  } else if (name == "updated") {
    common::readRfc3339Date(child, feed.updated);
  } else if (name == "author") {
    return readAtomPersonInto(child, feed.authors);
  } else if (name == "contributor") {
    return readAtomPersonInto(child, feed.contributors);
  } else if (name == "icon") {
    feed.icon = readAtomImage(child);
  } else if (name == "logo") {
    feed.logo = readAtomImage(child);
  } else if (name == "generator") {
    feed.generator = readAtomGenerator(child);
  } else {
    readAtomLinkOrCategory(child, feed.links, feed.categories);
  }
  return Unit{};
}

Result<Unit, FeedError> readEntryChild(xml::Element& child, model::Entry& entry,
                                       mediarss::MediaCollector& media) {
  if (child.ns == xml::XmlNs::MediaRss) return media.read(child);
  if (child.ns != xml::XmlNs::Atom) return Unit{};
  std::string_view name = child.name;
  if (name == "id") {
    common::readExactText(child, entry.id);
  } else if (name == "title") {
    return readAtomTextInto(child, entry.title);
  } else if (name == "summary") {
    return readAtomTextInto(child, entry.summary);
  } else if (name == "rights") {
    return readAtomTextInto(child, entry.rights);
  } else if (name == "content") {
    auto content = readAtomContent(child);
    if (!content) return Err(std::move(content).error());
    entry.content = std::move(content).value();
  } else if (name == "updated") {
    common::readRfc3339Date(child, entry.updated);
  } else if (name == "published" || name == "pubDate") {
    common::readRfc3339Date(child, entry.published);
  } else if (name == "author") {
    return readAtomPersonInto(child, entry.authors);
  } else if (name == "contributor") {
    return readAtomPersonInto(child, entry.contributors);
  } else {
    // `source` (RFC 4287 section 4.2.11) is not read: an entry keeps no
    // copy of the metadata of the feed it came from.
    readAtomLinkOrCategory(child, entry.links, entry.categories);
  }
  return Unit{};
}

}  // namespace

Result<model::Feed, FeedError> readAtomFeed(xml::Element& root,
                                            common::EntryOutput out) {
  model::Feed feed(model::FeedType::Atom);
  auto walked = common::forEachChild(root, [&](xml::Element& child) {
    return readFeedChild(child, feed, out);
  });
  if (!walked) return Err(std::move(walked).error());
  return feed;
}

Result<model::Entry, FeedError> readAtomEntry(xml::Element& element) {
  model::Entry entry;
  mediarss::MediaCollector media;
  auto walked = common::forEachChild(element, [&](xml::Element& child) {
    return readEntryChild(child, entry, media);
  });
  if (!walked) return Err(std::move(walked).error());
  // Media RSS elements outside a group describe one more object, kept only
  // when it names at least one media file.
  media.finishInto(entry.media, mediarss::KeepEntryMedia::WithContent);
  return entry;
}

Result<model::Feed, FeedError> readAtomEntryDocument(xml::Element& root,
                                                     common::EntryOutput out) {
  auto entry = readAtomEntry(root);
  if (!entry) return Err(std::move(entry).error());
  model::Feed feed(model::FeedType::Atom);
  out.add(feed.entries, std::move(entry).value());
  return feed;
}

}  // namespace feed::parser::atom
