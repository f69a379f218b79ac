// Tests of the feed flattening: the number stream with its masks, the text
// segments (one for the feed, one per entry) in their Latin-1 and UTF-16
// forms, the common texts, and the clamping of numbers.
#include "src/models/encoder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mediatype/mediatype.h"

namespace binding::models {
namespace {

using feed::model::Duration;
using feed::model::Entry;
using feed::model::Feed;
using feed::model::FeedType;
using feed::model::Link;
using feed::model::MediaCommunity;
using feed::model::MediaContent;
using feed::model::MediaObject;
using feed::model::MediaThumbnail;
using feed::model::Text;
using feed::model::Timestamp;

constexpr double kInt64Max = 9223372036854775807.0;

Feed feedWithId(std::string id) {
  Feed feed(FeedType::JSON);
  feed.id = std::move(id);
  return feed;
}

Entry entryWithId(std::string id) {
  Entry entry;
  entry.id = std::move(id);
  return entry;
}

// The number that names a common text.
double common(std::string_view text) {
  const auto texts = commonTexts();
  for (size_t i = 0; i < texts.size(); ++i) {
    if (texts[i] == text) return kCommonTextBase + static_cast<double>(i);
  }
  ADD_FAILURE() << text << " is not a common text";
  return -1;
}

// The numbers of a feed whose only field is its id (ending at `idEnd`),
// with no entries.
std::vector<double> bareFeed(double idEnd) { return {0, 1, idEnd, 0, 0, 0, 0}; }

TEST(EncodeFeed, BareFeedIsMaskTypeIdAndEmptyLists) {
  const EncodedFeed encoded = encodeFeed(feedWithId("f1"));
  std::vector<double> expected = bareFeed(2);
  expected.push_back(0);  // no entries
  EXPECT_EQ(encoded.numbers.toVector(), expected);
  EXPECT_EQ(encoded.segments[0].narrow, "f1");
  EXPECT_EQ(encoded.segments[0].wide, u"");
}

TEST(EncodeFeed, OptionalFieldsSetMaskBitsInPropertyOrder) {
  Feed feed = feedWithId("f");
  feed.title = Text{platform::mediatype::fromKnown("text/plain"), {}, "T"};
  feed.ttl = 60;
  Link link;
  link.href = "h";
  link.rel = "self";
  link.length = 7;
  feed.links.push_back(link);
  const EncodedFeed encoded = encodeFeed(feed);
  // Feed mask: title is bit 0, ttl bit 10. Text mask 0 (no src); link
  // mask: rel bit 0, length bit 4. Texts end at UTF-16 offsets;
  // "text/plain" and "self" are common texts, named by number.
  const std::vector<double> expected = {
      1 + 1024, 1,
      1,  // mask, JSON, id "f"
      0,        common("text/plain"),
      2,  // title: mask, content type, "T"
      0,  // authors
      1,        17,
      3,        common("self"),
      7,            // links: one, mask, "h", rel, length
      0,        0,  // categories, contributors
      60,       0,  // ttl, entries
  };
  EXPECT_EQ(encoded.numbers.toVector(), expected);
  ASSERT_EQ(encoded.segments.size(), 1U);
  EXPECT_EQ(encoded.segments[0].narrow, "fTh");
}

// Each entry's texts form a segment of their own, with offsets that start
// again at 0. A text with a character above U+00FF goes to the segment's
// wide string, and its offset is negated.
TEST(EncodeFeed, EveryEntryStartsASegment) {
  struct Case {
    std::string id;
    std::string narrow;   // Latin-1, when the text goes there
    std::u16string wide;  // else UTF-16
  };
  const std::vector<Case> cases = {
      {"plain", "plain", u""},
      {"caf\xC3\xA9 \xC3\xBF", "caf\xE9 \xFF", u""},
      {"\xE2\x82\xAC 1", "", u"\u20AC 1"},
      {"a longer run of ASCII text \xE2\x82\xAC", "",
       u"a longer run of ASCII text \u20AC"},
      {"\xF0\x9F\x98\x80!", "", u"\U0001F600!"},  // a surrogate pair
      // Ill-formed UTF-8 reads as U+FFFD per maximal subpart: a cut-off
      // three-byte sequence is one, an overlong pair two, an encoded
      // surrogate three.
      {"\xE2\x82", "", u"\uFFFD"},
      {"\xE2\x82x", "", u"\uFFFDx"},
      {"\xC0\xAF", "", u"\uFFFD\uFFFD"},
      {"x\xFF", "", u"x\uFFFD"},
      {"\xED\xA0\x80", "", u"\uFFFD\uFFFD\uFFFD"},
  };
  Feed feed = feedWithId("feed");
  for (const Case& c : cases) feed.entries.push_back(entryWithId(c.id));
  const EncodedFeed encoded = encodeFeed(feed);

  ASSERT_EQ(encoded.segments.size(), cases.size() + 1);
  EXPECT_EQ(encoded.segments[0].narrow, "feed");
  std::vector<double> expected = bareFeed(4);
  expected.push_back(static_cast<double>(cases.size()));
  for (size_t i = 0; i < cases.size(); ++i) {
    const TextSegment& segment = encoded.segments[i + 1];
    EXPECT_EQ(segment.narrow, cases[i].narrow) << i;
    EXPECT_EQ(segment.wide, cases[i].wide) << i;
    // Entry: mask 0, id ending at its own length (negated when wide), five
    // empty lists.
    const bool wide = !cases[i].wide.empty();
    const double end = static_cast<double>(wide ? cases[i].wide.size()
                                                : cases[i].narrow.size());
    for (double n : {0.0, wide ? -end : end, 0.0, 0.0, 0.0, 0.0, 0.0}) {
      expected.push_back(n);
    }
  }
  EXPECT_EQ(encoded.numbers.toVector(), expected);
}

// One wide character does not widen the entry's other texts.
TEST(EncodeFeed, WideAndNarrowTextsOfAnEntrySplit) {
  Entry entry = entryWithId("a\xE2\x82\xAC");
  entry.title =
      Text{platform::mediatype::fromKnown("text/plain"), {}, "caf\xC3\xA9"};
  entry.rights = Text{platform::mediatype::fromKnown("text/plain"),
                      {},
                      "\xC2\xA9 \xE2\x80\x94"};
  Feed feed = feedWithId("f");
  feed.entries.push_back(entry);
  const EncodedFeed encoded = encodeFeed(feed);

  ASSERT_EQ(encoded.segments.size(), 2U);
  const TextSegment& segment = encoded.segments[1];
  EXPECT_EQ(segment.narrow, "caf\xE9");
  EXPECT_EQ(segment.wide, u"a\u20AC\u00A9 \u2014");
  std::vector<double> expected = bareFeed(1);
  const std::vector<double> rest = {
      1,           // one entry
      1 + 64, -2,  // mask (title, rights), id "a" and euro
      0,      common("text/plain"),
      4,          // title: mask, type, "caf" and e-acute
      0,      0,  // authors, links
      0,      0,  // categories, contributors
      0,      common("text/plain"),
      -5,  // rights: mask, type, the wide text
      0,   // media
  };
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(encoded.numbers.toVector(), expected);
}

TEST(EncodeFeed, NumbersAreClampedToTheirJavaScriptKinds) {
  Entry entry = entryWithId("e");
  entry.published = Timestamp{-1, 500000000};
  MediaObject media;
  MediaContent content;
  content.duration = Duration{1, 999900000};
  content.size = UINT64_MAX;
  media.content.push_back(content);
  media.duration = Duration{1, 999900000};
  MediaThumbnail thumbnail;
  thumbnail.image.uri = "i";
  thumbnail.time = Duration{UINT64_MAX / 1000U, 0};
  media.thumbnails.push_back(thumbnail);
  MediaCommunity community;
  community.starsAvg = 4.5;
  community.starsCount = 4294967296U;
  community.statsFavorites = 2147483647U;
  media.community = community;
  entry.media.push_back(media);
  Feed feed = feedWithId("f");
  feed.entries.push_back(entry);

  std::vector<double> expected = bareFeed(1);
  const std::vector<double> rest = {
      1,                       // one entry
      16,         1,           // mask (published), id "e"
      0,          0,           // authors, links
      0,          0,           // categories, contributors
      -500,                    // published: -0.5 s
      1,                       // one media object
      2 + 8,                   // mask: duration, community
      1,          16 | 32,     // one content: mask duration, size
      1,                       // duration in whole seconds
      kInt64Max,               // size 2^64 - 1, clamped
      1999,                    // media duration in milliseconds
      1,          1,           // one thumbnail: mask time
      0,          2,           // image mask, uri "i" (ends at 2 in "ei")
      kInt64Max,               // time beyond 2^63 - 1 ms, clamped
      0,                       // texts
      1 + 2 + 32, 4.5,         // community mask, starsAvg
      2147483647, 2147483647,  // starsCount clamped, statsFavorites
      0,                       // credits
  };
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(encodeFeed(feed).numbers.toVector(), expected);
}

// A large feed: the number stream runs over many of its blocks, and the
// feed's mask, set once the entries are written, lands in the first one.
// Encoding the entries as they are read gives the same result.
TEST(EncodeFeed, LargeFeedsEncodeTheSameAsTheyAreRead) {
  Feed feed = feedWithId("f");
  feed.title = Text{platform::mediatype::fromKnown("text/plain"), {}, "T"};
  constexpr size_t kEntries = 3000;
  for (size_t i = 0; i < kEntries; ++i) {
    feed.entries.push_back(entryWithId("entry " + std::to_string(i)));
  }
  std::vector<double> expected = {1, 1, 1, 0, common("text/plain"),
                                  2, 0, 0, 0, 0};
  expected.push_back(static_cast<double>(kEntries));
  for (size_t i = 0; i < kEntries; ++i) {
    const double end = static_cast<double>(feed.entries[i].id.size());
    for (double n : {0.0, end, 0.0, 0.0, 0.0, 0.0, 0.0}) expected.push_back(n);
  }
  const EncodedFeed copied = encodeFeed(feed);
  EXPECT_EQ(copied.numbers.size(), expected.size());
  EXPECT_EQ(copied.numbers.toVector(), expected);
  ASSERT_EQ(feed.entries.size(), kEntries);
  EXPECT_EQ(feed.entries.back().id, "entry 2999");

  FeedEncoder encoder;
  for (Entry& entry : feed.entries) encoder.take(std::move(entry));
  feed.entries.clear();
  const EncodedFeed released = encoder.finish(std::move(feed));
  EXPECT_EQ(released.numbers.toVector(), expected);
  ASSERT_EQ(released.segments.size(), kEntries + 1);
  for (size_t i = 0; i <= kEntries; ++i) {
    EXPECT_EQ(released.segments[i].narrow, copied.segments[i].narrow);
  }
  EXPECT_EQ(released.segments[kEntries].narrow, "entry 2999");
}

// Only exact matches are common texts; the others go into the strings.
TEST(EncodeFeed, CommonTextsAreExactMatchesOnly) {
  Feed feed = feedWithId("text/html");
  for (const char* rel :
       {"alternate", "Alternate", "alternate ", "alternat", "", "via"}) {
    Link link;
    link.href = rel;
    feed.links.push_back(link);
  }
  const EncodedFeed encoded = encodeFeed(feed);
  const std::vector<double> numbers = encoded.numbers.toVector();
  ASSERT_GE(numbers.size(), 17U);
  EXPECT_EQ(numbers[2], common("text/html"));  // the id
  const std::vector<double> links(numbers.begin() + 5, numbers.begin() + 17);
  EXPECT_EQ(links, (std::vector<double>{0, common("alternate"), 0, 9, 0, 19, 0,
                                        27, 0, 27, 0, common("via")}));
  EXPECT_EQ(encoded.segments[0].narrow, "Alternatealternate alternat");
}

// A short text that an earlier entry held is named by its index among the
// shared texts, which hold it once, in order of second occurrence: not the
// first occurrence, not the feed's own fields (written before the entries
// here but after them when entries are encoded as they are read), and not
// texts longer than the bound.
TEST(EncodeFeed, TextsRepeatedAcrossEntriesAreShared) {
  const auto person = [](std::string name) {
    feed::model::Person p;
    p.name = std::move(name);
    return p;
  };
  const auto category = [](std::string term) {
    feed::model::Category c;
    c.term = std::move(term);
    return c;
  };
  const std::string wide = "caf\xC3\xA9\xE2\x80\x94";  // U+00E9, U+2014
  const std::string longName(65, 'n');
  Feed feed = feedWithId("f");
  feed.authors = {person("Ada")};
  Entry first = entryWithId("e1");
  first.authors = {person("Ada")};
  first.categories = {category("x")};
  Entry second = entryWithId("e2");
  second.authors = {person("Ada")};
  second.categories = {category("x"), category(wide)};
  Entry third = entryWithId("e3");
  third.authors = {person(longName), person(longName)};
  third.categories = {category(wide)};
  feed.entries = {first, second, third};

  const EncodedFeed encoded = encodeFeed(feed);
  const double s = kSharedTextBase;
  const std::vector<double> expected = {
      0, 1, 1, 1, 0,  4, 0,   0, 0,     3,               // the feed
      0, 2, 1, 0, 5,  0, 1,   0, 6,     0, 0,            // e1
      0, 2, 1, 0, s,  0, 2,   0, s + 1, 0, -5,    0, 0,  // e2
      0, 2, 2, 0, 67, 0, 132, 0, 1,     0, s + 2, 0, 0   // e3
  };
  EXPECT_EQ(encoded.numbers.toVector(), expected);
  EXPECT_EQ(encoded.segments[0].narrow, "fAda");
  EXPECT_EQ(encoded.segments[1].narrow, "e1Adax");
  EXPECT_EQ(encoded.segments[2].narrow, "e2");
  EXPECT_EQ(encoded.segments[2].wide, u"caf\u00e9\u2014");
  EXPECT_EQ(encoded.segments[3].narrow, "e3" + longName + longName);
  EXPECT_EQ(encoded.shared.narrow, "Adax");
  EXPECT_EQ(encoded.shared.wide, u"caf\u00e9\u2014");
  EXPECT_EQ(encoded.sharedEnds, (std::vector<double>{3, 4, -5}));
}

// Texts made to collide in the table that finds repeats cost a bounded
// number of probes each: past the bound a text is written unshared, and
// every text still reads back whole.
TEST(EncodeFeed, CollidingRepeatedTextsStayBounded) {
  // The table's hash, for texts of 8 to 16 bytes: the first word, then
  // the last eight bytes, each mixed in. The first table has 256 slots,
  // so texts whose hashes agree in their low eight bits compete for one
  // slot.
  const auto hashOf = [](std::string_view text) {
    const auto mixWord = [](uint64_t hash, std::string_view bytes) {
      uint64_t word = 0;
      std::memcpy(&word, bytes.data(), 8);
      hash = (hash ^ word) * 0xFF51AFD7ED558CCDULL;
      return hash ^ (hash >> 32);
    };
    const uint64_t first = mixWord(text.size(), text.substr(0, 8));
    return static_cast<uint32_t>(mixWord(first, text.substr(text.size() - 8)));
  };
  std::vector<std::string> colliding;
  for (int i = 0; colliding.size() < 40; ++i) {
    std::string text = "category " + std::to_string(i);
    if ((hashOf(text) & 0xFF) == 0) colliding.push_back(text);
  }
  Feed feed = feedWithId("f");
  for (int pass = 0; pass < 2; ++pass) {
    Entry entry = entryWithId("e");
    for (const std::string& term : colliding) {
      feed::model::Category category;
      category.term = term;
      entry.categories.push_back(category);
    }
    feed.entries.push_back(entry);
  }
  const EncodedFeed encoded = encodeFeed(feed);
  // The first sixteen fit within the probes and are shared at their second
  // occurrence; the others are written out both times.
  ASSERT_EQ(encoded.sharedEnds.size(), 16U);
  std::string shared;
  std::string unshared;
  for (size_t i = 0; i < colliding.size(); ++i) {
    (i < 16 ? shared : unshared) += colliding[i];
  }
  EXPECT_EQ(encoded.shared.narrow, shared);
  EXPECT_EQ(encoded.segments[1].narrow, "e" + shared + unshared);
  EXPECT_EQ(encoded.segments[2].narrow, "e" + unshared);
}

// Whether two encodings have the same texts: the segments from
// `firstSegment` on and the shared texts.
void expectSameTexts(const EncodedFeed& a, const EncodedFeed& b,
                     size_t firstSegment) {
  ASSERT_EQ(a.segments.size(), b.segments.size());
  for (size_t i = firstSegment; i < a.segments.size(); ++i) {
    EXPECT_EQ(a.segments[i].narrow, b.segments[i].narrow) << i;
    EXPECT_EQ(a.segments[i].wide, b.segments[i].wide) << i;
  }
  EXPECT_EQ(a.shared.narrow, b.shared.narrow);
  EXPECT_EQ(a.shared.wide, b.shared.wide);
  EXPECT_EQ(a.sharedEnds, b.sharedEnds);
}

// Whether two encodings are the same, numbers and texts.
void expectSameEncoding(const EncodedFeed& a, const EncodedFeed& b) {
  EXPECT_EQ(a.numbers.size(), b.numbers.size());
  EXPECT_EQ(a.numbers.toVector(), b.numbers.toVector());
  expectSameTexts(a, b, 0);
}

// A feed of `entries` entries with texts of both widths, shared texts and
// dates on some entries.
Feed makeFeed(FeedType type, size_t entries, bool feedHasDate) {
  Feed feed(type);
  feed.id = "f\xC3\xA9";
  feed.title = Text{platform::mediatype::fromKnown("text/plain"), {}, "T"};
  if (feedHasDate) feed.updated = Timestamp{1700000000, 250000000};
  for (size_t i = 0; i < entries; ++i) {
    Entry entry = entryWithId("entry \xE2\x82\xAC" + std::to_string(i));
    if (i % 2 == 0) {
      entry.title = Text{platform::mediatype::fromKnown("text/html"),
                         {},
                         "title " + std::to_string(i)};
    }
    // Every third entry has a date of its own.
    if (i % 3 == 0) entry.updated = Timestamp{5, 0};
    Link link;
    link.href = "https://example.com/" + std::to_string(i);
    entry.links.push_back(link);
    // Shared from the second entry on, also by the feed.
    feed::model::Category category;
    category.term = "tag " + std::to_string(i % 3);
    entry.categories.push_back(category);
    if (i == 0) feed.categories.push_back(category);
    feed.entries.push_back(std::move(entry));
  }
  return feed;
}

// Entries encoded as they are read, then the feed: the same encoding as the
// finished feed's, whose kept entries took the feed's date where they take
// it (RSS 2.0), whatever they held, whether the feed has one or not, and
// with no entries at all.
TEST(FeedEncoder, EncodesAsTheFinishedFeedDoes) {
  for (const size_t entries : {size_t{0}, size_t{1}, size_t{700}}) {
    for (const FeedType type : {FeedType::Atom, FeedType::RSS2}) {
      for (const bool feedHasDate : {false, true}) {
        Feed finished = makeFeed(type, entries, feedHasDate);
        feed::model::giveEntriesFeedUpdated(finished);
        const EncodedFeed expected = encodeFeed(finished);

        Feed read = makeFeed(type, entries, feedHasDate);
        FeedEncoder encoder;
        for (Entry& entry : read.entries) encoder.take(std::move(entry));
        read.entries.clear();
        SCOPED_TRACE(testing::Message()
                     << entries << " entries, entries take the feed's date "
                     << feed::model::entriesTakeFeedUpdated(type)
                     << ", feed dated " << feedHasDate);
        expectSameEncoding(encoder.finish(std::move(read)), expected);
      }
    }
  }
}

// A batch of dated entries encodes as the entries' list of the whole
// feed's encoding: its count and entries, the entries' segments after an
// empty first one, and the shared texts (the feed's own texts are never
// shared, so the indices agree).
TEST(EntryBatchEncoder, EncodesAsTheFeedsListOfEntries) {
  for (const size_t entries : {size_t{0}, size_t{1}, size_t{700}}) {
    SCOPED_TRACE(testing::Message() << entries << " entries");
    Feed finished = makeFeed(FeedType::Atom, entries, true);
    feed::model::giveEntriesFeedUpdated(finished);
    const EncodedFeed whole = encodeFeed(finished);
    std::vector<Entry> read = std::move(finished.entries);
    finished.entries.clear();
    const std::vector<double> head = encodeFeed(finished).numbers.toVector();

    EntryBatchEncoder encoder;
    for (Entry& entry : read) encoder.take(std::move(entry));
    const EncodedFeed batch = encoder.finish();

    std::vector<double> numbers(head.begin(), head.end() - 1);
    const std::vector<double> own = batch.numbers.toVector();
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.front(), static_cast<double>(entries));
    numbers.insert(numbers.end(), own.begin(), own.end());
    EXPECT_EQ(numbers, whole.numbers.toVector());
    ASSERT_FALSE(batch.segments.empty());
    EXPECT_EQ(batch.segments.front().narrow, "");
    EXPECT_EQ(batch.segments.front().wide, u"");
    expectSameTexts(batch, whole, 1);
  }
}

TEST(EncodeFeed, NumberStreamReadsBackAcrossBlocksAndReleases) {
  NumberStream numbers;
  EXPECT_EQ(numbers.size(), 0U);
  for (int i = 0; i < 10000; ++i) numbers.push(i);
  numbers[0] = -1;
  numbers[4096] = -2;
  numbers[9999] = -3;
  const std::vector<double> values = numbers.toVector();
  ASSERT_EQ(values.size(), 10000U);
  EXPECT_EQ(values[0], -1);
  EXPECT_EQ(values[4095], 4095);
  EXPECT_EQ(values[4096], -2);
  EXPECT_EQ(values[8192], 8192);
  EXPECT_EQ(values[9999], -3);
  // Runs across blocks, and an empty one.
  std::vector<double> copy(4300 + 10, 0);
  numbers.copyTo(4000, 8300, copy.data());
  numbers.copyTo(0, 0, copy.data());
  numbers.copyTo(9990, 10000, copy.data() + 4300);
  std::vector<double> expected(values.begin() + 4000, values.begin() + 8300);
  expected.insert(expected.end(), values.begin() + 9990, values.end());
  EXPECT_EQ(copy, expected);

  numbers.release();
  EXPECT_EQ(numbers.size(), 0U);
  numbers.push(5);
  EXPECT_EQ(numbers.toVector(), std::vector<double>{5});
}

}  // namespace
}  // namespace binding::models
