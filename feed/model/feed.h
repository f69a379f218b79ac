// The feed model: the records every format reader fills and the binding
// converts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "feed/model/boxed.h"
#include "platform/mediatype/mediatype.h"

namespace feed::model {

// An instant in UTC: seconds since 1970-01-01T00:00:00Z (negative before it)
// and the nanoseconds within that second. Kept apart rather than as one
// 64-bit nanosecond count, which would not reach years before 1678 or after
// 2262 that real feeds do write.
struct Timestamp {
  int64_t seconds = 0;
  uint32_t nanos = 0;  // 0 to 999,999,999
  friend bool operator==(const Timestamp&, const Timestamp&) = default;
};

// A non-negative length of time.
struct Duration {
  uint64_t seconds = 0;
  uint32_t nanos = 0;  // 0 to 999,999,999
  friend bool operator==(const Duration&, const Duration&) = default;
};

using MediaType = platform::mediatype::MediaType;

// Members in the order the binding numbers them.
enum class FeedType : uint8_t { Atom, JSON, RSS0, RSS1, RSS2 };

struct MediaRating {
  std::string urn;
  std::string value;
};

struct Text {
  MediaType contentType;
  std::optional<std::string>
      src;  // never set by a reader; kept for the JS shape
  std::string content;
};

struct Link {
  std::string href;
  std::optional<std::string> rel;
  std::optional<std::string> mediaType;
  std::optional<std::string> hrefLang;
  std::optional<std::string> title;
  std::optional<uint64_t> length;
};

struct Person {
  std::string name;
  std::optional<std::string> uri;
  std::optional<std::string> email;
};

struct Category {
  std::string term;
  std::optional<std::string> scheme;
  std::optional<std::string> label;
};

struct Content {
  std::optional<std::string> body;
  MediaType contentType;
  std::optional<uint64_t> length;
  std::optional<Link> src;
};

struct Image {
  std::string uri;
  std::optional<std::string> title;
  std::optional<Link> link;
  std::optional<uint32_t> width;
  std::optional<uint32_t> height;
  std::optional<std::string> description;
};

struct Generator {
  std::string content;
  std::optional<std::string> uri;
  std::optional<std::string> version;
};

struct MediaContent {
  std::optional<std::string> url;  // an absolute URL's serialisation
  std::optional<MediaType> contentType;
  std::optional<uint32_t> height;
  std::optional<uint32_t> width;
  std::optional<Duration> duration;
  std::optional<uint64_t> size;
  std::optional<MediaRating> rating;
};

struct MediaThumbnail {
  Image image;
  std::optional<Duration> time;
};

struct MediaText {
  Text text;
  std::optional<Duration> startTime;
  std::optional<Duration> endTime;
};

struct MediaCredit {
  std::string entity;
};

struct MediaCommunity {
  std::optional<double> starsAvg;
  std::optional<uint64_t> starsCount;
  std::optional<uint64_t> starsMin;
  std::optional<uint64_t> starsMax;
  std::optional<uint64_t> statsViews;
  std::optional<uint64_t> statsFavorites;
};

struct MediaObject {
  Boxed<Text> title;
  std::vector<MediaContent> content;
  std::optional<Duration> duration;
  std::vector<MediaThumbnail> thumbnails;
  std::vector<MediaText> texts;
  Boxed<Text> description;
  std::optional<MediaCommunity> community;
  std::vector<MediaCredit> credits;
};

struct Entry {
  std::string id;
  Boxed<Text> title;
  std::optional<Timestamp> updated;
  std::vector<Person> authors;
  Boxed<Content> content;
  std::vector<Link> links;
  Boxed<Text> summary;
  std::vector<Category> categories;
  std::vector<Person> contributors;
  std::optional<Timestamp> published;
  std::optional<std::string>
      source;  // never set by a reader; kept for the JS shape
  Boxed<Text> rights;
  std::vector<MediaObject> media;
};

struct Feed {
  explicit Feed(FeedType type) : feedType(type) {}

  FeedType feedType;
  std::string id;
  Boxed<Text> title;
  std::optional<Timestamp> updated;
  std::vector<Person> authors;
  Boxed<Text> description;
  std::vector<Link> links;
  std::vector<Category> categories;
  std::vector<Person> contributors;
  Boxed<Generator> generator;
  Boxed<Image> icon;
  std::optional<std::string> language;
  Boxed<Image> logo;
  std::optional<Timestamp> published;
  std::optional<MediaRating> rating;
  Boxed<Text> rights;
  std::optional<uint32_t> ttl;
  std::vector<Entry> entries;
};

// Whether every entry's `updated` is the feed's, whatever the entry held:
// RSS 0.9x and 2.0 items carry no date of modification, so each takes the
// channel's, which is known only once the whole channel is read. A property
// of the format, so known before the first entry.
constexpr bool entriesTakeFeedUpdated(FeedType type) {
  return type == FeedType::RSS0 || type == FeedType::RSS2;
}

// Gives each entry in `feed.entries` the feed's `updated` when the entries
// take it. The one place the rule is applied to entries that are kept; an
// entry handed to a sink as it was read is not here, and the sink gives it
// its date from the finished feed.
inline void giveEntriesFeedUpdated(Feed& feed) {
  if (!entriesTakeFeedUpdated(feed.feedType)) return;
  for (Entry& entry : feed.entries) entry.updated = feed.updated;
}

}  // namespace feed::model
