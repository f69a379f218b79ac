// RSS 1.0: the root's channel, image and item children mapped to the feed.
#include "feed/parser/rss1/rss1_reader.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "feed/parser/common/children.h"
#include "feed/parser/common/fields.h"
#include "feed/parser/common/link.h"
#include "feed/parser/common/repairs.h"
#include "feed/parser/content/content_module.h"
#include "feed/parser/dublincore/dublin_core.h"

namespace feed::parser::rss1 {

namespace {

using platform::Err;
using platform::Result;
using platform::Unit;

// The namespace an element is read in: a recovering read takes RSS 0.90's
// for RSS 1.0's, whose elements it has (title, link, description of the
// channel, image and items).
xml::XmlNs rssNamespace(const xml::Element& element) {
  // Both conditions are needed. In a strict read the 0.90 namespace is returned unchanged, fails
  // the comparisons with Rss10 below, and the element is skipped.
  if (element.ns == xml::XmlNs::Rss090 && element.recovering()) {
    return xml::XmlNs::Rss10;
  }
  return element.ns;
}

// Adds to the list, so several link elements all count. An element without text adds nothing, and
// an item whose links are all like that counts as having none.
void appendLink(xml::Element& element, std::vector<model::Link>& links) {
  if (std::optional<std::string_view> href = element.text()) {
    links.push_back(common::linkFromHref(*href, element.baseUri.get()));
  }
}

Result<Unit, FeedError> readChannel(xml::Element& channel, model::Feed& feed) {
  return common::forEachChild(
      channel, [&](xml::Element& child) -> Result<Unit, FeedError> {
        // Dublin Core children write into the same feed as the RSS ones, so the order in the
        // document decides between two that set the same field.
        if (child.ns == xml::XmlNs::DublinCore) {
          dublincore::readRss1ChannelElement(child, feed);
        } else if (rssNamespace(child) == xml::XmlNs::Rss10) {
          std::string_view name = child.name;
          if (name == "title") {
            // Title and description are assigned, so the last element of a kind wins, while links
            // accumulate.
            feed.title = common::readPlainFirstText(child);
          } else if (name == "description") {
            feed.description = common::readPlainFirstText(child);
          } else if (name == "link") {
            appendLink(child, feed.links);
          }
        }
        return Unit{};
      });
}

Result<std::optional<model::Image>, FeedError> readImage(
    xml::Element& element) {
  model::Image image;
  auto walked = common::forEachChild(
      element, [&](xml::Element& child) -> Result<Unit, FeedError> {
        // Width, height and description are not part of an RSS 1.0 image.
        if (rssNamespace(child) == xml::XmlNs::Rss10) {
          common::readRssImageChild(child, image);
        }
        return Unit{};
      });
  if (!walked) return Err(std::move(walked).error());
  // An image without a uri is no failure but an empty result. The caller assigns it all the same,
  // so such an image clears a logo read before it.
  if (image.uri.empty()) return std::optional<model::Image>();
  return std::optional<model::Image>(std::move(image));
}

// An item, or nothing when it has no link (kept all the same by a
// recovering read).
Result<std::optional<model::Entry>, FeedError> readItem(xml::Element& item) {
  model::Entry entry;
  // Held back until the children are all read, so it does not matter where content:encoded stands
  // in the item. With several, the last one wins.
  std::optional<model::Text> encoded;
  auto walked = common::forEachChild(
      item, [&](xml::Element& child) -> Result<Unit, FeedError> {
        switch (rssNamespace(child)) {
          case xml::XmlNs::Rss10:
            if (child.name == "title") {
              entry.title = common::readPlainFirstText(child);
            } else if (child.name == "description") {
              entry.summary = common::readPlainFirstText(child);
            } else if (child.name == "link") {
              appendLink(child, entry.links);
            }
            return Unit{};
          case xml::XmlNs::DublinCore:
            dublincore::readRss1ItemElement(child, entry);
            return Unit{};
          case xml::XmlNs::ContentModule: {
            if (child.name != "encoded") return Unit{};
            auto text = common::readHtmlTextElement(child);
            // Returning the error ends the walk over the children, and with it the reading of the
            // whole feed.
            if (!text) return Err(std::move(text).error());
            encoded = std::move(text).value();
            return Unit{};
          }
          default:
            return Unit{};
        }
      });
  if (!walked) return Err(std::move(walked).error());
  // The encoded text fills the content if nothing else has set it by the end of the item.
  if (!entry.content && encoded) {
    entry.content = content::contentFromEncoded(std::move(*encoded));
  }
  // Can be decided no earlier than here, since the link may be the item's last child.
  if (entry.links.empty()) {
    if (!item.recovering()) return std::optional<model::Entry>();
    // The entry is kept without a link, and the repair is recorded on the item.
    common::noteRepair(item, common::FormatRepair::MissingLink);
  }
  return std::optional<model::Entry>(std::move(entry));
}

}  // namespace

Result<model::Feed, FeedError> readRss1Feed(xml::Element& root,
                                            common::EntryOutput out) {
  model::Feed feed(model::FeedType::RSS1);
  auto walked = common::forEachChild(
      root, [&](xml::Element& child) -> Result<Unit, FeedError> {
        // Compares the mapped namespace, so a recovering read lets RSS 0.90 children through; the
        // others are skipped together with what they contain.
        if (rssNamespace(child) != xml::XmlNs::Rss10) return Unit{};
        std::string_view name = child.name;
        if (name == "channel") {
          // RSS 0.90 is the 0.9x line's first version.
          if (child.ns == xml::XmlNs::Rss090) {
            // child.ns is still the original namespace. A 0.90 channel gets this far in a
            // recovering read alone, as rssNamespace maps it in no other case.
            common::noteRepair(child, common::FormatRepair::UnsupportedVersion);
            feed.feedType = model::FeedType::RSS0;
          }
          return readChannel(child, feed);
        }
        if (name == "image") {
          auto image = readImage(child);
          if (!image) return Err(std::move(image).error());
          // Replaces the logo of an earlier image, also when the new result is empty.
          feed.logo = std::move(image).value();
        } else if (name == "item") {
          auto entry = readItem(child);
          if (!entry) return Err(std::move(entry).error());
          // An empty optional is an item dropped for want of a link. The others go through `out`,
          // which decides where they end up.
          if (entry.value()) out.add(feed.entries, std::move(*entry.value()));
        }
        return Unit{};
      });
  if (!walked) return Err(std::move(walked).error());
  return feed;
}

}  // namespace feed::parser::rss1
