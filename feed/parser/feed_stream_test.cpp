// Tests of reading a feed in pieces: the entries and the feed, or the
// error, equal those of parsing the whole document, however it is cut.
#include "feed/parser/feed_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "feed/parser/common/corpus_testing.h"
#include "feed/parser/common/model_dump_testing.h"
#include "platform/encoding/document.h"
#include "platform/result/cancel.h"

namespace feed::parser {
namespace {

using feed::testing::dump;

// Collects the entries, noting how many came before the end.
class CollectingSink final : public model::EntrySink {
 public:
  void take(model::Entry&& entry) override {
    entries.push_back(std::move(entry));
  }
  std::vector<model::Entry> entries;
};

struct Outcome {
  // The feed with its entries, or the error with its place.
  std::optional<model::Feed> feed;
  std::optional<FeedError> error;
  // Entries handed out before finish was called, and before the error.
  size_t early = 0;
  size_t beforeError = 0;
  size_t maxBuffered = 0;
  // A recovering read's warnings.
  std::vector<Warning> warnings;
};

std::string describe(const FeedError& error) {
  std::string text = error.message();
  if (error.offset()) text += " @" + std::to_string(*error.offset());
  if (error.position()) {
    text += " " + std::to_string(error.position()->line) + ":" +
            std::to_string(error.position()->column);
  }
  return text;
}

std::string describe(const Outcome& outcome) {
  if (outcome.error) return "error: " + describe(*outcome.error);
  std::string text = dump(*outcome.feed);
  for (const Warning& w : outcome.warnings) {
    text += "\n" + std::string(w.code) + " " + std::to_string(w.line) + ":" +
            std::to_string(w.column) + " x" + std::to_string(w.count);
  }
  return text;
}

Outcome whole(std::string_view input, bool bytes, ParseOptions options = {},
              std::optional<std::string_view> contentType = std::nullopt) {
  const std::optional<std::string_view> source = "http://example.org/feed";
  std::vector<Warning> warnings;
  options.warnings = &warnings;
  auto parsed = bytes ? parseFeedBytes(input, source, contentType, nullptr,
                                       nullptr, options)
                      : parseFeedText(input, source, nullptr, nullptr, options);
  Outcome outcome;
  if (parsed) {
    outcome.feed = std::move(parsed).value();
    outcome.warnings = std::move(warnings);
  } else {
    outcome.error = std::move(parsed).error();
  }
  return outcome;
}

// Reads `input` in the pieces that `cuts` (ascending offsets) make, each
// an exact-size copy.
Outcome streamed(std::string_view input, bool bytes,
                 const std::vector<size_t>& cuts,
                 const ParseOptions& options = {},
                 std::optional<std::string_view> contentType = std::nullopt) {
  FeedStreamOptions how;
  how.source = "http://example.org/feed";
  how.bytes = bytes;
  if (contentType) how.contentType = std::string(*contentType);
  how.parse = options;
  FeedStream stream(how);
  CollectingSink sink;
  Outcome outcome;
  size_t at = 0;
  for (size_t i = 0; i <= cuts.size(); ++i) {
    const size_t end = i < cuts.size() ? cuts[i] : input.size();
    std::vector<char> piece(input.begin() + static_cast<ptrdiff_t>(at),
                            input.begin() + static_cast<ptrdiff_t>(end));
    at = end;
    auto written =
        stream.write(std::string_view(piece.data(), piece.size()), sink);
    outcome.maxBuffered = std::max(outcome.maxBuffered, stream.bufferedBytes());
    if (!written) {
      outcome.error = std::move(written).error();
      outcome.early = outcome.beforeError = sink.entries.size();
      return outcome;
    }
  }
  outcome.early = sink.entries.size();
  auto finished = stream.finish(sink, &outcome.warnings);
  if (!finished) {
    outcome.error = std::move(finished).error();
    outcome.beforeError = sink.entries.size();
    return outcome;
  }
  outcome.feed = std::move(finished).value();
  EXPECT_TRUE(outcome.feed->entries.empty());
  outcome.feed->entries = std::move(sink.entries);
  return outcome;
}

std::vector<size_t> everyN(size_t size, size_t n) {
  std::vector<size_t> cuts;
  for (size_t at = n; at < size; at += n) cuts.push_back(at);
  return cuts;
}

// Gives the identifiers that a parse draws at random (they differ between
// two parses of the same document) one spelling in both outcomes.
void maskRandomIds(Outcome& expected, Outcome& actual, const Outcome& again) {
  if (!expected.feed || !actual.feed || !again.feed) return;
  if (expected.feed->id != again.feed->id) {
    expected.feed->id = actual.feed->id = "random";
  }
  const size_t n =
      std::min({expected.feed->entries.size(), actual.feed->entries.size(),
                again.feed->entries.size()});
  for (size_t i = 0; i < n; ++i) {
    if (expected.feed->entries[i].id != again.feed->entries[i].id) {
      expected.feed->entries[i].id = actual.feed->entries[i].id = "random";
    }
  }
}

// The whole document's outcome and the streamed one as text, random
// identifiers aside, and the entries that went out before the end.
struct Compared {
  std::string expected;
  std::string actual;
  size_t early;
};

Compared compared(std::string_view input, bool bytes,
                  const std::vector<size_t>& cuts,
                  const ParseOptions& options = {},
                  std::optional<std::string_view> contentType = std::nullopt) {
  Outcome expected = whole(input, bytes, options, contentType);
  Outcome again = whole(input, bytes, options, contentType);
  Outcome actual = streamed(input, bytes, cuts, options, contentType);
  maskRandomIds(expected, actual, again);
  return {describe(expected), describe(actual), actual.early};
}

// Small feeds of every format and the markup around entries that the
// scanner must step over; each is cut once at every offset and into single
// bytes, read as bytes and as text. `streams`: entries go out before the
// end when the document comes byte by byte (entries wait until they are at
// least as long as the context, the root's start tag and what is before
// it).
struct SmallFeed {
  std::string_view name;
  std::string_view doc;
  bool streams;
};

constexpr SmallFeed kSmallFeeds[] = {
    {"rss2",
     "<?xml version=\"1.0\"?>\n<rss version=\"2.0\"><channel><title>T</title>"
     "<pubDate>Mon, 02 Jan 2006 15:04:05 GMT</pubDate>\n"
     "<item><title>a</title><link>http://x.org/a</link></item>\n"
     "<item><title>b</title><guid>g</guid></item> <item/>\n"
     "<link>http://x.org/</link></channel></rss>\n",
     true},
    {"atom",
     "<feed xmlns=\"http://www.w3.org/2005/Atom\" xml:base=\"http://b.org/d/\">"
     "<title type=\"html\">&lt;b&gt;T</title><entry><id>1</id>"
     "<link href=\"rel\"/><content type=\"xhtml\"><div "
     "xmlns=\"http://www.w3.org/1999/xhtml\"><a href=\"x\">a</a></div>"
     "</content></entry><!-- <entry> --><entry><id>2</id>"
     "<summary><![CDATA[</entry><entry>]]></summary></entry></feed>",
     true},
    {"rdf",
     "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
     "xmlns=\"http://purl.org/rss/1.0/\" xmlns:dc='http://purl.org/dc/"
     "elements/1.1/'><channel><title>T</title><link>http://x.org/</link>"
     "</channel><item rdf:about=\"1\"><title>a</title><link>http://x.org/1"
     "</link><dc:date>2004-01-01T00:00:00Z</dc:date></item>"
     "<item><title>no link</title></item></rdf:RDF>",
     true},
    {"atom 0.3",
     "<feed version=\"0.3\" xmlns=\"http://purl.org/atom/ns#\"><title>T"
     "</title><entry><title>a</title><issued>2004-01-01T00:00:00Z</issued>"
     "</entry></feed>",
     true},
    {"prefixed ancestors",
     "<r:rss xmlns:r=\"http://backend.userland.com/rss2\" version=\"2.0\" "
     "xmlns:m=\"http://search.yahoo.com/mrss/\"><r:channel xml:base="
     "\"http://c.org/\"><r:item><r:link>x</r:link><m:content url=\"v.mp4\"/>"
     "</r:item><item xmlns=\"http://other.org/\"><title>not an item</title>"
     "</item></r:channel></r:rss>",
     false},
    {"doctype with an internal subset",
     "<!DOCTYPE rss [<!ENTITY who \"W > x ]\"><!-- ' -->]>"
     "<rss version=\"0.91\"><channel><item><title>&who;</title></item>"
     "<item><title>&who;2</title></item></channel></rss>",
     false},
    {"items outside the first channel",
     "<rss version=\"2.0\"><item><title>root</title></item><channel>"
     "<item><title>a</title></item></channel><channel><item><title>b"
     "</title></item></channel></rss>",
     true},
    {"json",
     "{\"version\": \"https://jsonfeed.org/version/1.1\", \"title\": \"T\", "
     "\"items\": [{\"id\": \"1\", \"content_text\": \"a ]}\"}, "
     "{\"id\": \"2\", \"url\": \"http://x.org/2\"}]}",
     true},
    // Quotes, escapes and brackets inside the items; the version, here 1,
    // and other members after them.
    {"json with nesting, escapes and members after the items",
     "{\"title\": \"T\", \"items\": [\n  {\"id\": \"a\", \"title\": "
     "\"q \\\" } ] \\\\\", \"tags\": [\"x\", \"y\"], \"_x\": {\"items\": "
     "[{\"k\": \"\\\\\"}]}},\r\n  {\"id\": \"b\", \"content_html\": "
     "\"<p>caf\\u00e9 \xC3\xA9</p>\", \"url\": \"rel/b\"}\n], "
     "\"home_page_url\": \"http://x.org/\", "
     "\"version\": \"https://jsonfeed.org/version/1\"}",
     true},
    // An "items" member below the top level is no feed's items.
    {"json with items in another member",
     "{\"version\": \"https://jsonfeed.org/version/1.1\", \"_ext\": "
     "{\"items\": [{\"id\": \"no\"}]}, \"title\": \"T\", \"items\": ["
     "{\"id\": \"1\", \"title\": \"a title long enough to go out before the "
     "end\"}, {\"id\": \"2\"}]}",
     true},
    // A top-level key with an escape may spell "items": nothing is cut.
    {"json with an escaped key",
     "{\"version\": \"https://jsonfeed.org/version/1.1\", \"t\\u0069tle\": "
     "\"T\", \"items\": [{\"id\": \"1\", \"title\": \"a title long enough"
     "\"}, {\"id\": \"2\"}]}",
     false},
    {"json with no items",
     "{\"version\": \"https://jsonfeed.org/version/1.1\", \"title\": \"T\", "
     "\"items\": [ ]}",
     false},
    {"json whose items are no array",
     "{\"version\": \"https://jsonfeed.org/version/1.1\", \"title\": \"T\", "
     "\"items\": {\"id\": \"1\"}}",
     false},
    // Only the items before the first element that is no object are cut.
    {"json with an item that is no object",
     "{\"version\": \"https://jsonfeed.org/version/1.1\", \"title\": \"T\", "
     "\"items\": [{\"id\": \"1\", \"title\": \"a title long enough to go out "
     "before the end\"}, "
     "{\"id\": \"2\", \"title\": \"another title long enough\"}, 7, "
     "{\"id\": \"3\"}]}",
     true},
    {"json with a second items member",
     "{\"version\": \"https://jsonfeed.org/version/1.1\", \"title\": \"T\", "
     "\"items\": [{\"id\": \"1\", \"title\": \"a title long enough to go out "
     "before the end\"}, "
     "{\"id\": \"2\", \"title\": \"another title long enough\"}], "
     "\"items\": [{\"id\": \"3\"}]}",
     true},
    {"json with no object", "  [{\"version\": 1}]", false},
    // The scanner stops cutting at what it cannot place (here an undeclared
    // prefix, which the reader reads in no namespace it knows); the entries
    // before it go out.
    {"undeclared prefix",
     "<rss version=\"2.0\"><channel><item><title>a</title></item><p:item/>"
     "<item><title>b</title></item></channel></rss>",
     true},
    {"entry document",
     "<entry xmlns=\"http://www.w3.org/2005/Atom\"><id>1</id></entry>", false},
    {"no feed", "just text", false},
    {"unsupported rss version",
     "<rss version=\"3.0\"><channel><item/></channel></rss>", false},
};

TEST(FeedStream, EveryCutGivesTheWholeDocumentsResult) {
  for (const SmallFeed& feed : kSmallFeeds) {
    for (const bool bytes : {true, false}) {
      for (size_t at = 0; at <= feed.doc.size(); ++at) {
        const Compared cut = compared(feed.doc, bytes, {at});
        ASSERT_EQ(cut.actual, cut.expected) << feed.name << " cut at " << at;
      }
      const Compared byBytes =
          compared(feed.doc, bytes, everyN(feed.doc.size(), 1));
      EXPECT_EQ(byBytes.actual, byBytes.expected) << feed.name;
      EXPECT_EQ(byBytes.early > 0, feed.streams) << feed.name;
    }
  }
}

// Recovering reads of ill-formed feeds: the same feed, entries and
// warnings (each kind once, at its first place, with its count) for every
// cut. `streams` as above: the scanner stops cutting at what a recovering
// read structures its own way.
constexpr SmallFeed kIllFormedFeeds[] = {
    {"repairs in entries, between them and in the root's start tag",
     "junk<rss version=\"2.0\" version=\"2\"><channel><title>A &amp B</title>\n"
     "<item><title>caf&eacute; &nbsp;one</title><link>http://x.org/1</link>"
     "</item>\n<item><title>two &copy;</title></item>\n<!-- c -->"
     "<item><title>&hellip; three</title></item>\n"
     "<item><title>four & more</title></item>\n</channel>",
     true},
    // Repairs of attribute values are noted where the value is read: the
    // root's, read again with each run of entries, count once.
    {"a repair in the root's start tag",
     "<rss version=\"2.0\" xmlns:x=\"http://x.org/a&b\"><channel>"
     "<item><title>one with a long enough title</title></item>\n"
     "<item><title>two with a long enough title &amp c</title></item>"
     "<item><title>three with a long enough title</title></item>"
     "</channel></rss>",
     true},
    {"misnested end tags inside an entry",
     "<rss version=\"2.0\"><channel><item><title>a long enough title</title>"
     "</item><item><b><i>x</b></i><title>t</title></item><item/></channel></"
     "rss>",
     true},
    {"attributes without quotes inside an entry",
     "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><id>1</id><title>a "
     "long enough title</title></entry><entry><link href=http://x.org/it's "
     "rel=alternate/></entry></feed>",
     true},
    // Found by fuzzing: markup inside a DOCTYPE, which the recovering
    // reader ends its own way.
    {"markup inside a DOCTYPE",
     "<!DOCTYPE \xEF\xBF\xBD%<?xml version=\"1.0\"?>\n<feed xmlns=\""
     "http://www.w3.org/2005/Atom\"><entry><id>1</id></entry></feed>",
     false},
    {"a stray less-than and end tag",
     "<rss version=\"2.0\"><channel><item><title>1 < 2</title></item>"
     "</foo><item><title>b</title></item></channel></rss>",
     false},
    {"an end tag with more than its name",
     "<rss version=\"2.0\"><channel><language>en</language 0>"
     "<item><title>a long enough title</title></item></channel></rss>",
     false},
    {"a feed root after another root",
     "<br/><rss version=\"2.0\"><channel><item><title>a</title></item>"
     "</channel></rss>",
     false},
    // A recovering read of JSON is read whole at the end.
    {"json with a value of the wrong type",
     "{\"version\": \"https://jsonfeed.org/version/1.1\", \"title\": \"T\", "
     "\"items\": [{\"id\": \"1\", \"title\": 5}, {\"id\": \"2\"}]}",
     false},
};

TEST(FeedStream, RecoveringReadsGiveTheSameWarnings) {
  ParseOptions recover;
  recover.recover = true;
  for (const SmallFeed& feed : kIllFormedFeeds) {
    for (const bool bytes : {true, false}) {
      for (size_t at = 0; at <= feed.doc.size(); ++at) {
        const Compared cut = compared(feed.doc, bytes, {at}, recover);
        ASSERT_EQ(cut.actual, cut.expected) << feed.name << " cut at " << at;
      }
      const Compared byBytes =
          compared(feed.doc, bytes, everyN(feed.doc.size(), 1), recover);
      EXPECT_EQ(byBytes.actual, byBytes.expected) << feed.name;
      EXPECT_EQ(byBytes.early > 0, feed.streams) << feed.name;
    }
  }
  // Well-formed feeds read the same when recovering.
  for (const SmallFeed& feed : kSmallFeeds) {
    const Compared byBytes =
        compared(feed.doc, true, everyN(feed.doc.size(), 1), recover);
    EXPECT_EQ(byBytes.actual, byBytes.expected) << feed.name;
  }
}

// Byte documents in other encodings, their characters cut in two.
TEST(FeedStream, CharactersCutBetweenPiecesDecodeWhole) {
  struct Case {
    std::string_view name;
    std::string_view bytes;
    std::optional<std::string_view> contentType;
  };
  const Case cases[] = {
      {"utf-8",
       "<rss version=\"2.0\"><channel><item><title>\xE2\x82\xAC "
       "\xF0\x9F\x98\x80</title></item></channel></rss>",
       std::nullopt},
      {"utf-16le with a byte-order mark",
       std::string_view("\xFF\xFE<\0f\0e\0e\0d\0 \0x\0m\0l\0n\0s\0=\0\"\0h\0t\0"
                        "t\0p\0:\0/\0/\0w\0w\0w\0.\0w\0\x33\0.\0o\0r\0g\0/\0"
                        "2\0\x30\0\x30\0\x35\0/\0A\0t\0o\0m\0\"\0>\0<\0e\0n\0t"
                        "\0r\0y\0>\0<\0i\0d\0>\0\x3D\xD8\x00\xDE<\0/\0i\0d\0>"
                        "\0<\0/\0e\0n\0t\0r\0y\0>\0<\0/\0f\0e\0e\0d\0>\0",
                        128),
       std::nullopt},
      {"shift_jis from the declaration",
       "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><rss version=\"2.0\">"
       "<channel><item><title>\x93\xfa\x96\x7b</title></item><item><title>"
       "\x82\xa0</title></item></channel></rss>",
       std::nullopt},
      {"euc-kr from the content type",
       "<rss version=\"2.0\"><channel><item><title>\xB0\xA1</title></item>"
       "</channel></rss>",
       "application/rss+xml; charset=euc-kr"},
      {"iso-2022-jp",
       "<?xml version=\"1.0\" encoding=\"iso-2022-jp\"?><rss version=\"2.0\">"
       "<channel><item><title>\x1B$B$\"\x1B(B</title></item></channel></rss>",
       std::nullopt},
  };
  for (const Case& c : cases) {
    for (size_t at = 0; at <= c.bytes.size(); ++at) {
      const Compared cut = compared(c.bytes, true, {at}, {}, c.contentType);
      ASSERT_EQ(cut.actual, cut.expected) << c.name << " cut at " << at;
    }
    const Compared byBytes =
        compared(c.bytes, true, everyN(c.bytes.size(), 1), {}, c.contentType);
    EXPECT_EQ(byBytes.actual, byBytes.expected) << c.name;
  }
}

// Errors come as the whole document gives them, after the entries before
// them.
TEST(FeedStream, ErrorsAreTheWholeDocumentsAfterTheEntriesBeforeThem) {
  struct Case {
    std::string_view name;
    std::string_view doc;
    size_t entriesBefore;
  };
  const Case cases[] = {
      {"inside an entry",
       "<rss version=\"2.0\"><channel><item><title>a</title></item>\n"
       "<item><title>b</titel></item></channel></rss>",
       1},
      {"between entries",
       "<rss version=\"2.0\"><channel><item/>\r\n<item/>\n<x>&bad;</x><item/>"
       "</channel></rss>",
       2},
      {"after the last entry",
       "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry/><entry/>\n"
       "\xE2\x82\xAC &bad;</feed>",
       2},
      // The text after the entries is read apart from the text before
      // them, whose error would count from another start.
      {"in text after entries that follow text",
       "<feed xmlns=\"http://www.w3.org/2005/Atom\">\n  <entry><id>a long "
       "enough id</id></entry>\n<entry/>\n  x &y z</feed>",
       2},
      {"cut off",
       "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry/><entry><id>", 1},
      // The end of the document, not of the content kept around the
      // entries, is where a document cut off after an entry fails.
      {"cut off right after an entry",
       "<feed xmlns=\"http://www.w3.org/2005/Atom\">\n  <title>t</title>\n"
       "  <entry><id>a</id></entry>\n  <entry><id>b</id></entry>",
       2},
      {"in the head",
       "<rss version=\"2.0\"><channel><title>a</titel><item/></channel>"
       "</rss>",
       0},
      // Found by fuzzing: markup inside a DOCTYPE, which the reader does
      // not end where the scanner would.
      {"after markup inside a DOCTYPE",
       "<!DOCTYPE x <?xml version=\"1.0\"?>\n<feed xmlns=\"http://www.w3.org/"
       "2005/Atom\"><entry><tle>x</title></entry></feed>",
       0},
      {"an unsupported content type in an entry",
       "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry/>\n<entry>"
       "<title type=\"image/png\">x</title></entry></feed>",
       1},
      // The JSON reader's message tells the line (by line feeds only) and
      // the column (in bytes): both are the whole document's.
      {"json: a wrong type in an item on a later line after non-ASCII",
       "{\"version\": \"https://jsonfeed.org/version/1.1\", \"title\": "
       "\"caf\xC3\xA9\",\n \"items\": [\n  {\"id\": \"1\", \"title\": "
       "\"\xE2\x82\xAC long enough to go out alone \xF0\x9F\x98\x80\"},\n"
       "  {\"id\": \"2\", \"title\": \"\xC3\xA9t\xC3\xA9\", \"url\": 12}\n]}",
       1},
      {"json: a syntax error in an item after a lone carriage return",
       "{\"version\": \"https://jsonfeed.org/version/1.1\", \"title\": \"T\","
       "\r\"items\": [{\"id\": \"1\", \"title\": \"a title long enough to "
       "go\"},\r\n {\"id\": \"2\", \"title\": \"x\" \"url\"}, {\"id\": "
       "\"3\"}]}",
       1},
      {"json: an error at the start of a line in an item",
       "{\"version\": \"https://jsonfeed.org/version/1.1\", \"title\": \"T\","
       "\n\"items\": [{\"id\": \"1\", \"title\": \"a title long enough to "
       "go\"},\n {\"id\": \"2\", \"title\": \"x\\\n\"}, {\"id\": \"3\"}]}",
       1},
      {"json: a missing comma between items",
       "{\"version\": \"https://jsonfeed.org/version/1.1\", \"title\": \"T\", "
       "\"items\": [{\"id\": \"1\", \"title\": \"a title long enough to go"
       "\"},\n{\"id\": \"2\"}\n {\"id\": \"3\"}]}",
       1},
      {"json: a trailing comma after the items",
       "{\"version\": \"https://jsonfeed.org/version/1.1\", \"title\": \"T\", "
       "\"items\": [{\"id\": \"1\", \"title\": \"a title long enough to go"
       "\"},\n{\"id\": \"2\"},\n]}",
       1},
      {"json: brackets that do not match in an item",
       "{\"version\": \"https://jsonfeed.org/version/1.1\", \"title\": \"T\", "
       "\"items\": [{\"id\": \"1\", \"title\": \"a title long enough to go"
       "\"},\n{\"id\": \"2\", \"tags\": [}]}",
       1},
      {"json: a wrong type after the items, on a later line",
       "{\"version\": \"https://jsonfeed.org/version/1.1\", \"title\": \"T\", "
       "\"items\": [\n{\"id\": \"1\", \"title\": \"a title long enough to go"
       "\"},\n{\"id\": \"2\", \"title\": \"\xC3\xA9\"}\n],\n\"home_page_url\": "
       "5}",
       2},
      {"json: a wrong type in the head",
       "{\"version\": \"https://jsonfeed.org/version/1.1\", \"title\": 5, "
       "\"items\": [{\"id\": \"1\", \"title\": \"a title long enough to go"
       "\"}, {\"id\": \"2\"}]}",
       0},
      {"json: no version",
       "{\"title\": \"T\", \"items\": [{\"id\": \"1\", \"title\": \"a title "
       "long enough to go\"}, {\"id\": \"2\"}]}",
       2},
      {"json: an unsupported version after the items",
       "{\"title\": \"T\", \"items\": [{\"id\": \"1\", \"title\": \"a title "
       "long enough to go\"}, {\"id\": \"2\"}], \"version\": \"2\"}",
       2},
      {"json: cut off in an item",
       "{\"version\": \"https://jsonfeed.org/version/1.1\", \"title\": \"T\", "
       "\"items\": [{\"id\": \"1\", \"title\": \"a title long enough to go"
       "\"},\n{\"id\": \"2\", \"ti",
       1},
  };
  for (const Case& c : cases) {
    const Outcome expected = whole(c.doc, true);
    ASSERT_TRUE(expected.error) << c.name;
    for (const size_t piece : {size_t{1}, size_t{7}, c.doc.size()}) {
      const Outcome actual = streamed(c.doc, true, everyN(c.doc.size(), piece));
      ASSERT_TRUE(actual.error) << c.name;
      EXPECT_EQ(describe(*actual.error), describe(*expected.error))
          << c.name << " in pieces of " << piece;
    }
    // Byte by byte, the entries before the fault go out before it.
    const Outcome byBytes = streamed(c.doc, true, everyN(c.doc.size(), 1));
    EXPECT_EQ(byBytes.beforeError, c.entriesBefore) << c.name;
  }
}

// An RSS entry takes the channel's date as the channel gives it before its
// first item: a date that comes only after the items is the feed's, not
// theirs.
TEST(FeedStream, RssEntriesTakeTheChannelDateGivenBeforeThem) {
  constexpr std::string_view kBefore =
      "<rss version=\"2.0\"><channel><lastBuildDate>Mon, 02 Jan 2006 "
      "15:04:05 GMT</lastBuildDate><item/><item/></channel></rss>";
  constexpr std::string_view kAfter =
      "<rss version=\"2.0\"><channel><item/><item/><lastBuildDate>Mon, 02 "
      "Jan 2006 15:04:05 GMT</lastBuildDate></channel></rss>";
  const model::Timestamp date{1136214245, 0};
  for (const size_t piece : {size_t{1}, size_t{4096}}) {
    const Outcome before =
        streamed(kBefore, true, everyN(kBefore.size(), piece));
    ASSERT_TRUE(before.feed);
    ASSERT_EQ(before.feed->entries.size(), 2u);
    for (const model::Entry& entry : before.feed->entries) {
      EXPECT_EQ(dump(entry.updated), dump(std::optional(date)));
    }
    const Outcome after = streamed(kAfter, true, everyN(kAfter.size(), piece));
    ASSERT_TRUE(after.feed);
    EXPECT_EQ(dump(after.feed->updated), dump(std::optional(date)));
    ASSERT_EQ(after.feed->entries.size(), 2u);
    for (const model::Entry& entry : after.feed->entries) {
      EXPECT_FALSE(entry.updated) << "piece " << piece;
    }
  }
}

std::string manyItems(size_t count, std::string_view head = {}) {
  std::string doc = "<rss version=\"2.0\"" + std::string(head) +
                    "><channel><title>T</title>\n";
  for (size_t i = 0; i < count; ++i) {
    doc += "  <item><title>Item " + std::to_string(i) +
           "</title><link>http://x.org/" + std::to_string(i) +
           "</link><description>Some words about it</description></item>\n";
  }
  return doc + "</channel></rss>\n";
}

// A flag set before a piece, or by the sink while entries go out, stops
// the stream with the cancelled error, which every later call repeats.
TEST(FeedStream, CancelFlagStopsTheStream) {
  class CancellingSink final : public model::EntrySink {
   public:
    explicit CancellingSink(platform::CancelFlag& flag) : flag_(flag) {}
    void take(model::Entry&& /*entry*/) override {
      ++taken;
      flag_.store(true);
    }
    size_t taken = 0;

   private:
    platform::CancelFlag& flag_;
  };
  const std::string doc = manyItems(2000);
  for (const bool before : {true, false}) {
    platform::CancelFlag flag{before};
    CancellingSink sink(flag);
    FeedStream stream({});
    std::optional<FeedError> error;
    for (size_t at = 0; at < doc.size() && !error; at += 4096) {
      auto written =
          stream.write(std::string_view(doc).substr(at, 4096), sink, &flag);
      if (!written) error = std::move(written).error();
    }
    if (!error) {
      auto finished = stream.finish(sink, nullptr, &flag);
      ASSERT_FALSE(finished);
      error = std::move(finished).error();
    }
    EXPECT_EQ(error->kind(), FeedError::Cancelled);
    EXPECT_EQ(error->message(), "the parse was cancelled");
    EXPECT_EQ(sink.taken > 0, !before);
    EXPECT_LT(sink.taken, 2000u);
    auto again = stream.write("<item/>", sink, nullptr);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().kind(), FeedError::Cancelled);
  }
}

// A long feed in 64 KiB pieces holds a fixed amount, whatever its length.
TEST(FeedStream, MemoryStaysBoundedByTheLargestEntry) {
  const std::string doc = manyItems(120000);
  const Outcome outcome = streamed(doc, true, everyN(doc.size(), 65536));
  ASSERT_TRUE(outcome.feed) << describe(outcome);
  EXPECT_EQ(outcome.feed->entries.size(), 120000u);
  EXPECT_GT(outcome.early, 119000u);
  EXPECT_LT(outcome.maxBuffered, size_t{512} * 1024);
}

// The same for a JSON Feed of many items.
TEST(FeedStream, JsonMemoryStaysBoundedByTheLargestItem) {
  std::string doc =
      "{\"version\": \"https://jsonfeed.org/version/1.1\", \"title\": \"T\", "
      "\"items\": [\n";
  for (size_t i = 0; i < 100000; ++i) {
    if (i > 0) doc += ",\n";
    doc += "  {\"id\": \"" + std::to_string(i) +
           "\", \"url\": \"http://x.org/" + std::to_string(i) +
           "\", \"content_text\": \"Some words about it\"}";
  }
  doc += "\n], \"home_page_url\": \"http://x.org/\"}\n";
  const Outcome outcome = streamed(doc, true, everyN(doc.size(), 65536));
  ASSERT_TRUE(outcome.feed) << describe(outcome);
  EXPECT_EQ(outcome.feed->entries.size(), 100000u);
  EXPECT_GT(outcome.early, 99000u);
  EXPECT_LT(outcome.maxBuffered, size_t{512} * 1024);
  EXPECT_EQ(describe(outcome), describe(whole(doc, true)));
}

// A root start tag of a megabyte and entries nested deep inside: the
// context is parsed with runs of entries at least as long, byte by byte.
TEST(FeedStream, LargeContextAndDeepNesting) {
  std::string head = " xmlns:a=\"" + std::string(1 << 20, 'a') + "\"";
  std::string deep;
  for (int i = 0; i < 200; ++i) deep += "<d>";
  for (int i = 0; i < 200; ++i) deep += "</d>";
  std::string doc = manyItems(12000, head);
  doc.insert(doc.find("<title>Item 7"), deep);
  const Compared byBytes = compared(doc, true, everyN(doc.size(), 1));
  EXPECT_TRUE(byBytes.actual == byBytes.expected)
      << byBytes.actual.substr(0, 300);
  EXPECT_GT(byBytes.early, 0u);
}

// Every document of the shared corpus, as bytes and as text, in pieces of
// several sizes.
TEST(FeedStream, SharedCorpusReadsAsWholeDocuments) {
  size_t documents = 0;
  size_t laterDates = 0;
  // Documents with entries, and those whose entries went out before the
  // end, read strictly as bytes in pieces of 4096 bytes.
  size_t withEntries = 0;
  size_t early = 0;
  auto readDocument = [&](const std::string& path, const std::string& bytes) {
    std::string storage;
    const std::string text(
        platform::encoding::decodeDocument(bytes, std::nullopt, storage));
    ++documents;
    // Strict reads as bytes and as text, and recovering reads of the bytes
    // in pieces of two sizes.
    struct Read {
      bool asBytes;
      bool recover;
      std::vector<size_t> pieces;
    };
    const Read reads[] = {{true, false, {1, 7, 4096, 65536}},
                          {false, false, {1, 7, 4096, 65536}},
                          {true, true, {7, 65536}}};
    for (const Read& read : reads) {
      const std::string& input = read.asBytes ? bytes : text;
      ParseOptions options;
      options.recover = read.recover;
      const Outcome once = whole(input, read.asBytes, options);
      const Outcome again = whole(input, read.asBytes, options);
      for (const size_t piece : read.pieces) {
        Outcome expected = once;
        Outcome actual =
            streamed(input, read.asBytes, everyN(input.size(), piece), options);
        maskRandomIds(expected, actual, again);
        if (read.asBytes && !read.recover && piece == 4096 && actual.feed &&
            !actual.feed->entries.empty()) {
          ++withEntries;
          if (actual.early > 0) ++early;
        }
        std::string want = describe(expected);
        std::string got = describe(actual);
        if (want != got && expected.feed && actual.feed &&
            model::entriesTakeFeedUpdated(expected.feed->feedType)) {
          // The channel's date came after the first item: the entries
          // have the one given before it.
          for (model::Entry& entry : actual.feed->entries) {
            entry.updated = expected.feed->updated;
          }
          if (describe(actual) == want) {
            ++laterDates;
            break;
          }
        }
        ASSERT_EQ(got, want)
            << path << (read.asBytes ? " as bytes" : " as text")
            << (read.recover ? ", recovering," : "") << " in pieces of "
            << piece;
      }
    }
  };
  if (!feed::testing::forEachCorpusDocument(readDocument)) {
    FEED_SKIP_WITHOUT_CORPUS("no shared corpus");
  }
  std::cout << "corpus documents: " << documents
            << "; with a channel date after the first item: " << laterDates
            << "; with entries: " << withEntries
            << ", of which entries went out before the end: " << early << "\n";
  EXPECT_GT(documents, 0u);
}

}  // namespace
}  // namespace feed::parser
