// The RSS 2.0 and 0.9x item: its children mapped to entry fields, with the
// media of enclosures, Media RSS and iTunes collected alongside.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "feed/parser/common/children.h"
#include "feed/parser/common/entry_lists.h"
#include "feed/parser/common/fields.h"
#include "feed/parser/common/link.h"
#include "feed/parser/content/content_module.h"
#include "feed/parser/dublincore/dublin_core.h"
#include "feed/parser/itunes/itunes_reader.h"
#include "feed/parser/mediarss/media_reader.h"
#include "feed/parser/rss2/elements.h"
#include "feed/parser/rss2/rss2_reader.h"
#include "platform/unicode/unicode.h"
#include "platform/url/url.h"

namespace feed::parser::rss2 {

namespace {

using platform::Err;
using platform::Result;
using platform::Unit;

// What an item's elements leave for the end of the item.
struct ItemRest {
  // Whether the guid that gave the id is a permalink. Its text is the id,
  // or `paddedPermalink` when white space at either end was trimmed off:
  // the link is made from the text as written, and only at the item's end,
  // since most items have a link of their own and never need it.
  bool permalink = false;
  std::optional<std::string> paddedPermalink;
  // The itunes:author people, the authors of an item that names none in
  // author or dc:creator.
  std::vector<model::Person> itunesAuthors;
};

// A guid is a permalink unless isPermaLink says otherwise: RSS 2.0 makes
// "true" the default.
bool isPermalink(const xml::Element& guid) {
  std::optional<std::string_view> flag = guid.attribute("isPermaLink");
  return !flag || *flag == "true";
}

// An absolute http or https URL, as a permalink must be to serve as a link.
bool isWebUrl(std::string_view text) {
  auto url = platform::url::parse(platform::unicode::trimWhiteSpace(text));
  return url && (url->scheme() == "http" || url->scheme() == "https");
}

Result<Unit, FeedError> readRssItemChild(xml::Element& child,
                                         model::Entry& entry,
                                         ItemScratch& scratch, ItemRest& rest) {
  std::string_view name = child.name;
  if (name == "title") {
    entry.title = common::readPlainTextElement(child);
  } else if (name == "link") {
    if (std::optional<std::string_view> href = child.text()) {
      entry.links.push_back(common::linkFromHref(*href, child.baseUri.get()));
    }
  } else if (name == "description") {
    auto summary = common::readHtmlTextElement(child);
    if (!summary) return Err(std::move(summary).error());
    entry.summary = std::move(summary).value();
  } else if (name == "author") {
    if (auto author = readRoleContact("author", child)) {
      entry.authors.push_back(std::move(*author));
    }
  } else if (name == "category") {
    if (auto category = readRssCategory(child)) {
      scratch.categories.push_back(std::move(*category));
    }
  } else if (name == "guid") {
    // Whether or not it is a permalink, the guid identifies the item.
    const bool permalink = isPermalink(child);
    if (std::optional<std::string_view> text = child.text()) {
      entry.id = std::string(platform::unicode::trimWhiteSpace(*text));
      rest.permalink = permalink;
      rest.paddedPermalink = permalink && entry.id.size() != text->size()
                                 ? std::optional<std::string>(*text)
                                 : std::nullopt;
    }
  } else if (name == "pubDate") {
    entry.published = common::readRssDate(child);
  } else if (name == "enclosure") {
    readRssEnclosure(child, scratch.media.entryObject());
  }
  return Unit{};
}

Result<Unit, FeedError> readItemChild(xml::Element& child, model::Entry& entry,
                                      ItemScratch& scratch, ItemRest& rest) {
  mediarss::MediaCollector& media = scratch.media;
  switch (child.ns) {
    case xml::XmlNs::Rss10:
    case xml::XmlNs::Rss20:
      return readRssItemChild(child, entry, scratch, rest);
    case xml::XmlNs::DublinCore:
      dublincore::readRss2ItemElement(child, entry);
      return Unit{};
    case xml::XmlNs::ContentModule: {
      if (child.name != "encoded") return Unit{};
      auto content = content::readRss2Encoded(child);
      if (!content) return Err(std::move(content).error());
      entry.content = std::move(content).value();
      return Unit{};
    }
    case xml::XmlNs::MediaRss:
      return media.read(child);
    case xml::XmlNs::ITunes:
      return itunes::readItunesItemElement(child, media.entryObject(),
                                           rest.itunesAuthors);
    default:
      return Unit{};
  }
}

}  // namespace

Result<model::Entry, FeedError> readRss2Item(xml::Element& item,
                                             ItemScratch& scratch) {
  model::Entry entry;
  ItemRest rest;
  auto walked = common::forEachChild(item, [&](xml::Element& child) {
    return readItemChild(child, entry, scratch, rest);
  });
  if (!walked) {
    scratch = ItemScratch();
    return Err(std::move(walked).error());
  }
  common::moveItemsInto(scratch.categories, entry.categories);
  // An item without a link is reached through its permalink guid. The URL
  // is absolute, so no base applies.
  if (entry.links.empty() && rest.permalink) {
    std::string_view permalink =
        rest.paddedPermalink ? *rest.paddedPermalink : entry.id;
    if (isWebUrl(permalink)) {
      entry.links.push_back(common::linkFromHref(permalink, nullptr));
    }
  }
  if (entry.authors.empty()) entry.authors = std::move(rest.itunesAuthors);
  scratch.media.finishInto(entry.media, mediarss::KeepEntryMedia::WithAnyMedia);
  return entry;
}

}  // namespace feed::parser::rss2
