// The JSON Feed reader: members read by table, then mapped to the model.
#include "feed/parser/json/json_feed_reader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "feed/parser/common/fields.h"
#include "feed/parser/common/link.h"
#include "feed/parser/common/repairs.h"
#include "feed/parser/util/dates.h"
#include "platform/json/json_reader.h"
#include "platform/mediatype/mediatype.h"

namespace feed::parser::json {
namespace {

// The JSON Feed objects exactly as the document spells them.

struct JsonAuthor {
  std::optional<std::string> name;
  std::optional<std::string> url;
};

// A date member: whether the document gave one, and its instant when it
// reads as one.
struct JsonDate {
  bool given = false;
  std::optional<model::Timestamp> instant;
};

void readDate(std::string_view text, JsonDate& date) {
  date.given = true;
  date.instant = util::parseRfc3339Timestamp(text);
}

void readLink(std::string_view href, std::optional<model::Link>& link) {
  link = common::linkFromHref(href, nullptr);
}

void readHref(std::string_view url, std::string& href) {
  href = common::trimmed(common::resolveHref(url, nullptr));
}

// The URLs and dates are taken from the text as read, without a copy that
// would only be parsed and dropped.

struct JsonAttachment {
  std::string href;  // "url", resolved
  std::string mimeType;
  std::optional<std::string> title;
  std::optional<uint64_t> sizeInBytes;
};

struct JsonItem {
  // JSON Feed asks readers to take a numeric id as its text.
  platform::json::StringOrNumber id;
  std::optional<model::Link> url;
  std::optional<model::Link> externalUrl;
  std::optional<std::string> title;
  std::optional<std::string> contentHtml;
  std::optional<std::string> contentText;
  std::optional<std::string> summary;
  JsonDate datePublished;
  JsonDate dateModified;
  std::optional<JsonAuthor> author;
  std::optional<std::vector<std::string>> tags;
  std::optional<std::vector<JsonAttachment>> attachments;
  std::optional<std::vector<JsonAuthor>> authors;  // version 1.1
};

model::Entry readEntry(JsonItem& item);

bool holdsNothing(const JsonItem& item) {
  return item.id.text.empty() && !item.url && !item.externalUrl &&
         !item.title && !item.contentHtml && !item.contentText &&
         !item.summary && !item.datePublished.given &&
         !item.dateModified.given && !item.author && !item.tags &&
         !item.attachments && !item.authors;
}

// The items, mapped into entries one by one as they are read, so that a
// feed never holds its JSON records and its entries side by side.
struct JsonItems {
  using Element = JsonItem;
  JsonItem* next() {
    if (pending) {
      output->add(entries, readEntry(current));
      ++given;
    }
    current = JsonItem{};
    pending = true;
    return &current;
  }
  // The entries, the last item read included (none when they went to a
  // sink) unless it was cut off before any of its members was read.
  std::vector<model::Entry> finish(bool cutOff) && {
    if (pending && !(cutOff && holdsNothing(current))) {
      output->add(entries, readEntry(current));
    }
    pending = false;
    return std::move(entries);
  }
  // Whether an item with something in it was read.
  bool gaveItem() const {
    return given > 0 || (pending && !holdsNothing(current));
  }

  common::EntryOutput* output = nullptr;
  std::vector<model::Entry> entries;
  JsonItem current;
  bool pending = false;
  uint64_t given = 0;  // items mapped before `current`
};

struct JsonFeed {
  std::string version;
  std::string title;
  std::optional<std::string> homePageUrl;
  std::optional<std::string> feedUrl;
  std::optional<std::string> description;
  std::optional<std::string> icon;
  std::optional<std::string> favicon;
  std::optional<JsonAuthor> author;
  JsonItems items;
  std::optional<std::vector<JsonAuthor>> authors;  // version 1.1
  std::optional<std::string> language;             // version 1.1
};

}  // namespace
}  // namespace feed::parser::json

namespace platform::json {

// The members this reader knows, in the order of each record's array form;
// the version 1.1 members come last. The members the model has no place
// for (images, "next_url", "hubs", "expired", an item's "language") are
// skipped.

template <>
struct Schema<feed::parser::json::JsonAuthor> {
  using R = feed::parser::json::JsonAuthor;
  static constexpr std::string_view kName = "JsonAuthor";
  static constexpr Field kFields[] = {
      optional<&R::name>("name"),
      optional<&R::url>("url"),
  };
};

template <>
struct Schema<feed::parser::json::JsonAttachment> {
  using R = feed::parser::json::JsonAttachment;
  static constexpr std::string_view kName = "JsonAttachment";
  static constexpr Field kFields[] = {
      converted<&R::href, &feed::parser::json::readHref>("url", true),
      required<&R::mimeType>("mime_type"),
      optional<&R::title>("title"),
      // A size that is not a byte count only leaves the length out.
      optionalNumber<&R::sizeInBytes>("size_in_bytes"),
  };
};

template <>
struct Schema<feed::parser::json::JsonItem> {
  using R = feed::parser::json::JsonItem;
  static constexpr std::string_view kName = "JsonItem";
  static constexpr Field kFields[] = {
      required<&R::id>("id"),
      converted<&R::url, &feed::parser::json::readLink>("url", false),
      converted<&R::externalUrl, &feed::parser::json::readLink>("external_url",
                                                                false),
      optional<&R::title>("title"),
      optional<&R::contentHtml>("content_html"),
      optional<&R::contentText>("content_text"),
      optional<&R::summary>("summary"),
      converted<&R::datePublished, &feed::parser::json::readDate>(
          "date_published", false),
      converted<&R::dateModified, &feed::parser::json::readDate>(
          "date_modified", false),
      optional<&R::author>("author"),
      optional<&R::tags>("tags"),
      optional<&R::attachments>("attachments"),
      optional<&R::authors>("authors"),
  };
};

template <>
struct Schema<feed::parser::json::JsonFeed> {
  using R = feed::parser::json::JsonFeed;
  static constexpr std::string_view kName = "JsonFeed";
  static constexpr Field kFields[] = {
      required<&R::version>("version"),
      required<&R::title>("title"),
      optional<&R::homePageUrl>("home_page_url"),
      optional<&R::feedUrl>("feed_url"),
      optional<&R::description>("description"),
      optional<&R::icon>("icon"),
      optional<&R::favicon>("favicon"),
      optional<&R::author>("author"),
      required<&R::items>("items"),
      optional<&R::authors>("authors"),
      optional<&R::language>("language"),
  };
};

}  // namespace platform::json

namespace feed::parser::json {
namespace {

// The "version" of JSON Feed 1; version 1.1's URI extends it, so a prefix
// test accepts both.
constexpr std::string_view kVersion1 = "https://jsonfeed.org/version/1";

// The same URI in http:, as many feeds in the wild write it.
constexpr std::string_view kHttpVersion1 = "http://jsonfeed.org/version/1";

bool isHttpVersion1(std::string_view version) {
  return version.substr(0, kHttpVersion1.size()) == kHttpVersion1;
}

// Whether `version` is what a document cut off in or before its "version"
// holds: nothing, or the start of the version 1 URI (in https: or http:).
bool cutVersion(std::string_view version) {
  return kVersion1.substr(0, version.size()) == version ||
         kHttpVersion1.substr(0, version.size()) == version;
}

using common::FormatRepair;
using common::plainText;
using common::trimmed;

std::optional<model::Text> optionalPlainText(std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return plainText(std::move(*text));
}

// The length is that of the text as written, before trimming.
std::optional<model::Content> content(std::optional<std::string>& text,
                                      std::string_view mediaType) {
  if (!text) return std::nullopt;
  model::Content out;
  out.length = text->size();
  out.body = trimmed(std::move(*text));
  out.contentType = platform::mediatype::fromKnown(mediaType);
  return out;
}

model::Image image(std::string uri) {
  model::Image out;
  out.uri = std::move(uri);
  return out;
}

// An author without a name gives no person, whatever its URL.
void appendAuthor(JsonAuthor& author, std::vector<model::Person>& people) {
  if (!author.name) return;
  model::Person person;
  person.name = trimmed(std::move(*author.name));
  person.uri = std::move(author.url);
  people.push_back(std::move(person));
}

// Version 1.1's "authors", when present, replaces the deprecated "author"
// (JSON Feed 1.1: readers should prefer "authors"), even when none of its
// authors has a name.
void readAuthors(std::optional<std::vector<JsonAuthor>>& authors,
                 std::optional<JsonAuthor>& author,
                 std::vector<model::Person>& people) {
  if (!authors) {
    if (author) appendAuthor(*author, people);
    return;
  }
  for (JsonAuthor& each : *authors) appendAuthor(each, people);
}

void appendLink(const std::optional<std::string>& href,
                std::vector<model::Link>& links) {
  if (href) links.push_back(common::linkFromHref(*href, nullptr));
}

model::Entry readEntry(JsonItem& item) {
  model::Entry entry;
  entry.id = std::move(item.id.text);
  if (item.url) entry.links.push_back(std::move(*item.url));
  if (item.externalUrl) entry.links.push_back(std::move(*item.externalUrl));
  entry.title = optionalPlainText(item.title);
  entry.content = content(item.contentHtml, "text/html");
  entry.summary = optionalPlainText(item.summary);
  // The plain-text content fills whichever of content and summary is
  // still empty, in that order.
  if (auto text = content(item.contentText, "text/plain")) {
    if (!entry.content) {
      entry.content = std::move(text);
    } else if (!entry.summary) {
      entry.summary = plainText(*std::move(text->body));
    }
  }
  entry.published = item.datePublished.instant;
  entry.updated = item.dateModified.instant;
  readAuthors(item.authors, item.author, entry.authors);
  if (item.tags) {
    entry.categories.reserve(item.tags->size());
    for (std::string& tag : *item.tags) {
      model::Category category;
      category.term = trimmed(std::move(tag));
      entry.categories.push_back(std::move(category));
    }
  }
  if (item.attachments) {
    for (JsonAttachment& attachment : *item.attachments) {
      model::Link link;
      link.href = std::move(attachment.href);
      link.mediaType = std::move(attachment.mimeType);
      link.title = std::move(attachment.title);
      link.length = attachment.sizeInBytes;
      entry.links.push_back(std::move(link));
    }
  }
  return entry;
}

// The failure of reading `input` as the default mode does, for a cut-off
// document that recovering cannot show to be a feed.
platform::Result<model::Feed, FeedError> readStrictly(
    std::string_view input, const platform::CancelFlag* cancel,
    platform::json::Utf8 utf8) {
  JsonFeed document{};
  common::EntryOutput discarded;
  document.items.output = &discarded;
  auto read = platform::json::readInto(input, platform::json::kTypeOf<JsonFeed>,
                                       &document, cancel, nullptr, utf8);
  // Never ok, as the document ends inside its value; were it ok, the
  // version is what is missing.
  if (read.ok()) return platform::Err(FeedError::unsupportedVersion(""));
  return platform::Err(
      FeedError::json(read.error().message(), read.error().offset));
}

}  // namespace

platform::Result<model::Feed, FeedError> readJsonFeed(
    std::string_view input, common::EntryOutput out,
    const platform::CancelFlag* cancel, xml::ReaderRepairLog* recovering,
    platform::json::Utf8 utf8) {
  JsonFeed document{};
  document.items.output = &out;
  platform::json::Leniency leniency;
  auto read = platform::json::readInto(
      input, platform::json::kTypeOf<JsonFeed>, &document, cancel,
      recovering != nullptr ? &leniency : nullptr, utf8);
  if (!read.ok()) {
    return platform::Err(
        FeedError::json(read.error().message(), read.error().offset));
  }
  if (recovering != nullptr) {
    if (leniency.skipped > 0) {
      recovering->note(static_cast<uint8_t>(FormatRepair::WrongType),
                       leniency.firstOffset, leniency.skipped);
    }
    if (leniency.rawControls > 0) {
      recovering->note(static_cast<uint8_t>(FormatRepair::RawControl),
                       leniency.firstRawControlOffset, leniency.rawControls);
    }
  }
  bool version1 = document.version.size() >= kVersion1.size() &&
                  document.version.compare(0, kVersion1.size(), kVersion1) == 0;
  const bool httpVersion1 =
      recovering != nullptr && isHttpVersion1(document.version);
  if (leniency.truncated) {
    // The "version" may come last, so a document cut off before it (or in
    // it) is taken as version 1 once it gave an item; before that nothing
    // shows it to be a feed, and it fails as the strict reading does.
    if (!version1 && !httpVersion1 && cutVersion(document.version)) {
      if (!document.items.gaveItem()) return readStrictly(input, cancel, utf8);
      version1 = true;
    }
    recovering->note(static_cast<uint8_t>(FormatRepair::CutOff),
                     leniency.truncatedOffset);
  }
  if (httpVersion1) {
    recovering->note(static_cast<uint8_t>(FormatRepair::UnsupportedVersion), 0);
  } else if (!version1) {
    return platform::Err(
        FeedError::unsupportedVersion(std::move(document.version)));
  }

  model::Feed feed(model::FeedType::JSON);
  feed.title = plainText(std::move(document.title));
  appendLink(document.homePageUrl, feed.links);
  appendLink(document.feedUrl, feed.links);
  feed.description = optionalPlainText(document.description);
  // JSON Feed's "icon" is the large image, its "favicon" the small one.
  if (document.icon) feed.logo = image(std::move(*document.icon));
  if (document.favicon) feed.icon = image(std::move(*document.favicon));
  readAuthors(document.authors, document.author, feed.authors);
  feed.language = std::move(document.language);
  feed.entries = std::move(document.items).finish(leniency.truncated);
  return feed;
}

}  // namespace feed::parser::json
