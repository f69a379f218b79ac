// The RSS 2.0 and 0.9x channel: finding it under the root and its children
// mapped to feed fields.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "feed/parser/atom/constructs.h"
#include "feed/parser/common/children.h"
#include "feed/parser/common/fields.h"
#include "feed/parser/common/link.h"
#include "feed/parser/itunes/itunes_reader.h"
#include "feed/parser/rss2/elements.h"
#include "feed/parser/rss2/rss2_reader.h"
#include "platform/numbers/numbers.h"
#include "platform/unicode/unicode.h"

namespace feed::parser::rss2 {

namespace {

using platform::Err;
using platform::Result;
using platform::Unit;

// Lets a reader report an element it can make nothing of as an empty optional, which then leaves
// the list unchanged.
template <typename T>
void appendPresent(std::optional<T> value, std::vector<T>& list) {
  if (value) list.push_back(std::move(*value));
}

// Fields with a single value are assigned, so the last element of a name wins; links, contributors
// and categories accumulate. Unknown names are passed over as success. Only an item or an image
// can fail here.
Result<Unit, FeedError> readRssChannelChild(xml::Element& child,
                                            model::Feed& feed,
                                            common::EntryOutput& out,
                                            ItemScratch& scratch) {
  std::string_view name = child.name;
  if (name == "item") {
    auto entry = readRss2Item(child, scratch);
    if (!entry) return Err(std::move(entry).error());
    // Unlike in RSS 1.0, the result is an entry and not an optional, so an item without a link is
    // not dropped at this point.
    out.add(feed.entries, std::move(entry).value());
  } else if (name == "title") {
    feed.title = common::readPlainTextElement(child);
  } else if (name == "description") {
    feed.description = common::readPlainTextElement(child);
  } else if (name == "copyright") {
    feed.rights = common::readPlainTextElement(child);
  } else if (name == "link") {
    if (std::optional<std::string_view> href = child.text()) {
      feed.links.push_back(common::linkFromHref(*href, child.baseUri.get()));
    }
  } else if (name == "language") {
    std::optional<std::string_view> text = child.text();
    // Lower-cased, so "en-US" is stored as "en-us". An element without text clears a language read
    // earlier.
    feed.language = text ? std::optional<std::string>(
                               platform::unicode::toLowerDefault(*text))
                         : std::nullopt;
  } else if (name == "managingEditor" || name == "webMaster") {
    // Both elements share one reader, which is given the name to tell them apart.
    appendPresent(readRoleContact(name, child), feed.contributors);
  } else if (name == "pubDate") {
    feed.published = common::readRssDate(child);
  } else if (name == "lastBuildDate" || name == "updated") {
    feed.updated = common::readRssDate(child);
  } else if (name == "category") {
    appendPresent(readRssCategory(child), feed.categories);
  } else if (name == "generator") {
    feed.generator = readRssGenerator(child);
  } else if (name == "ttl") {
    if (std::optional<std::string_view> text = child.text()) {
      // A value that is no unsigned 32-bit number leaves an earlier ttl standing, in contrast to
      // the language above.
      if (auto ttl = platform::numbers::parseUnsigned32(*text)) feed.ttl = *ttl;
    }
  } else if (name == "image") {
    auto image = readRssImage(child);
    if (!image) return Err(std::move(image).error());
    feed.logo = std::move(image).value();
  }
  return Unit{};
}

Result<Unit, FeedError> readChannelChild(xml::Element& child, model::Feed& feed,
                                         common::EntryOutput& out,
                                         ItemScratch& scratch) {
  switch (child.ns) {
    // RSS elements are read by the same rules in either namespace.
    case xml::XmlNs::Rss10:
    case xml::XmlNs::Rss20:
      return readRssChannelChild(child, feed, out, scratch);
    case xml::XmlNs::Atom:
      // Of the Atom elements, the link is the one taken; it joins the same list as the RSS links.
      if (child.name == "link") {
        appendPresent(atom::readAtomLink(child), feed.links);
      }
      return Unit{};
    case xml::XmlNs::ITunes:
      return itunes::readItunesChannelElement(child, feed);
    default:
      return Unit{};
  }
}

}  // namespace

Result<model::Feed, FeedError> readRss2Feed(xml::Element& root,
                                            common::EntryOutput out) {
  xml::ChildIterator children = root.children();
  for (;;) {
    auto next = children.next();
    if (!next) return Err(fromXml(std::move(next).error()));
    std::optional<xml::Element>& channel = next.value();
    // The children ended without a channel, so the document holds no feed.
    if (!channel) return Err(FeedError::noFeedRoot());
    // Compares the name and not the namespace; elements before the channel are skipped.
    if (channel->name != "channel") continue;

    model::Feed feed(model::FeedType::RSS2);
    // One scratch serves all items of the channel in turn, so it has to outlive the walk below.
    ItemScratch scratch;
    // Nothing after the channel is read.
    auto walked = common::forEachChild(*channel, [&](xml::Element& child) {
      return readChannelChild(child, feed, out, scratch);
    });
    if (!walked) return Err(std::move(walked).error());
    // Returning from inside the loop means that the first channel decides the result, and a second
    // one is not looked at.
    return feed;
  }
}

}  // namespace feed::parser::rss2
