// Readers for Atom feed and entry documents: the children of feed and entry
// mapped to model fields.
#include "feed/parser/atom/atom_reader.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "feed/parser/atom/constructs.h"
#include "feed/parser/children.h"
#include "feed/parser/mediarss/media_reader.h"
#include "feed/parser/util/dates.h"

namespace feed::parser::atom {

namespace {

using platform::Err;
using platform::Result;
using platform::Unit;

// `id`: the first text chunk exactly as written; an element without text
// keeps the earlier value.
void readId(xml::Element& element, std::string& id) {
  if (std::optional<std::string_view> text = element.text()) {
    id = std::string(*text);
  }
}

// A date construct (RFC 4287 section 3.3). An unparseable date clears the
// field; an element without text keeps the earlier value.
void readDate(xml::Element& element, std::optional<model::Timestamp>& date) {
  if (std::optional<std::string_view> text = element.text()) {
    date = util::parseRfc3339Timestamp(*text);
  }
}

// Reads a text construct into `field`, replacing what was there.
Result<Unit, FeedError> readTextInto(xml::Element& element,
                                     std::optional<model::Text>& field) {
  auto text = readAtomText(element);
  if (!text) return Err(std::move(text).error());
  field = std::move(text).value();
  return Unit{};
}

Result<Unit, FeedError> readPersonInto(xml::Element& element,
                                       std::vector<model::Person>& people) {
  auto person = readAtomPerson(element);
  if (!person) return Err(std::move(person).error());
  people.push_back(std::move(person).value());
  return Unit{};
}

// `link` and `category`, which feed and entry share; any other name is
// skipped with its content.
void readLinkOrCategory(xml::Element& element, std::vector<model::Link>& links,
                        std::vector<model::Category>& categories) {
  if (element.name == "link") {
    if (auto link = readAtomLink(element)) links.push_back(std::move(*link));
  } else if (element.name == "category") {
    if (auto category = readAtomCategory(element)) {
      categories.push_back(std::move(*category));
    }
  }
}

Result<Unit, FeedError> readFeedChild(xml::Element& child, model::Feed& feed) {
  if (child.ns != xml::XmlNs::Atom) return Unit{};
  const std::string& name = child.name;
  if (name == "entry") {
    auto entry = readAtomEntry(child);
    if (!entry) return Err(std::move(entry).error());
    feed.entries.push_back(std::move(entry).value());
  } else if (name == "id") {
    readId(child, feed.id);
  } else if (name == "title") {
    return readTextInto(child, feed.title);
  } else if (name == "subtitle") {
    return readTextInto(child, feed.description);
  } else if (name == "rights") {
    return readTextInto(child, feed.rights);
  } else if (name == "updated") {
    readDate(child, feed.updated);
  } else if (name == "author") {
    return readPersonInto(child, feed.authors);
  } else if (name == "contributor") {
    return readPersonInto(child, feed.contributors);
  } else if (name == "icon") {
    feed.icon = readAtomImage(child);
  } else if (name == "logo") {
    feed.logo = readAtomImage(child);
  } else if (name == "generator") {
    feed.generator = readAtomGenerator(child);
  } else {
    readLinkOrCategory(child, feed.links, feed.categories);
  }
  return Unit{};
}

Result<Unit, FeedError> readEntryChild(xml::Element& child, model::Entry& entry,
                                       model::MediaObject& media) {
  if (child.ns == xml::XmlNs::MediaRss) {
    if (child.name == "group") {
      auto group = mediarss::readMediaGroup(child);
      if (!group) return Err(std::move(group).error());
      entry.media.push_back(std::move(group).value());
      return Unit{};
    }
    return mediarss::readMediaElement(child, media);
  }
  if (child.ns != xml::XmlNs::Atom) return Unit{};
  const std::string& name = child.name;
  if (name == "id") {
    readId(child, entry.id);
  } else if (name == "title") {
    return readTextInto(child, entry.title);
  } else if (name == "summary") {
    return readTextInto(child, entry.summary);
  } else if (name == "rights") {
    return readTextInto(child, entry.rights);
  } else if (name == "content") {
    auto content = readAtomContent(child);
    if (!content) return Err(std::move(content).error());
    entry.content = std::move(content).value();
  } else if (name == "updated") {
    readDate(child, entry.updated);
  } else if (name == "published" || name == "pubDate") {
    readDate(child, entry.published);
  } else if (name == "author") {
    return readPersonInto(child, entry.authors);
  } else if (name == "contributor") {
    return readPersonInto(child, entry.contributors);
  } else {
    // `source` (RFC 4287 section 4.2.11) is not read: an entry keeps no
    // copy of the metadata of the feed it came from.
    readLinkOrCategory(child, entry.links, entry.categories);
  }
  return Unit{};
}

}  // namespace

Result<model::Feed, FeedError> readAtomFeed(xml::Element& root) {
  model::Feed feed(model::FeedType::Atom);
  auto walked = forEachChild(
      root, [&](xml::Element& child) { return readFeedChild(child, feed); });
  if (!walked) return Err(std::move(walked).error());
  return feed;
}

Result<model::Entry, FeedError> readAtomEntry(xml::Element& element) {
  model::Entry entry;
  model::MediaObject media;
  auto walked = forEachChild(element, [&](xml::Element& child) {
    return readEntryChild(child, entry, media);
  });
  if (!walked) return Err(std::move(walked).error());
  // Media RSS elements outside a group describe one more object, kept only
  // when it names at least one media file.
  if (!media.content.empty()) entry.media.push_back(std::move(media));
  return entry;
}

Result<model::Feed, FeedError> readAtomEntryDocument(xml::Element& root) {
  auto entry = readAtomEntry(root);
  if (!entry) return Err(std::move(entry).error());
  model::Feed feed(model::FeedType::Atom);
  feed.entries.push_back(std::move(entry).value());
  return feed;
}

}  // namespace feed::parser::atom
