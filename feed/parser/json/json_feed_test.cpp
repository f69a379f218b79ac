// Tests of the JSON Feed reader: mapping, version, errors and the corpus.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <string_view>

#include "feed/parser/common/corpus_testing.h"
#include "feed/parser/common/repairs.h"
#include "feed/parser/json/json_feed_reader.h"

namespace feed::parser::json {
namespace {

// Runs JSON documents through readJsonFeed and compares the resulting feed, or the error's kind
// and text, with fixed expectations. Tests mostly pass through readExact: readOk and readItems
// build on it for documents that must succeed, while withItem only builds text for those that must
// fail. The helpers text, content, link and people flatten model values into strings joined by
// bars, with "-" for an absent part, so that one comparison covers a whole value. Cut-off input is
// read through recovered, which also hands the reader a repair log. The tests share no mutable
// state and can run in any order; the last one reads its documents from disk.
constexpr std::string_view kHead =
    R"({"version":"https://jsonfeed.org/version/1","title":"T",)";

// Reads from an exact-size heap copy, so that ASan sees any read past the
// end of the input.
platform::Result<model::Feed, FeedError> readExact(std::string_view input) {
  // The copy is freed when this function returns, so the result must own its strings. A feed or
  // error that kept a view into the input would dangle in the caller.
  auto copy = std::make_unique<char[]>(input.size());
  std::copy(input.begin(), input.end(), copy.get());
  return readJsonFeed(std::string_view(copy.get(), input.size()));
}

model::Feed readOk(std::string_view input) {
  auto result = readExact(input);
  // This is EXPECT and not ASSERT because the fatal form returns void, which a function returning
  // a Feed can't do. After a failure the test goes on with an empty JSON feed, so callers check
  // sizes before they index.
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().message())
                           << "\n"
                           << input;
  return result.ok() ? std::move(result).value()
                     : model::Feed(model::FeedType::JSON);
}

// A feed of the given items, after the common head.
model::Feed readItems(std::string_view items) {
  // kHead is an object left open after a comma, so what follows it must start with a member and
  // close the brace. Several items go in as one string with their own commas, and an empty string
  // gives an empty array.
  return readOk(std::string(kHead) + R"("items":[)" + std::string(items) +
                "]}");
}

std::string text(const model::Boxed<model::Text>& t) {
  // A null box gives "-", while a text that is present but empty gives its type and a bar, so the
  // two stay apart.
  if (!t) return "-";
  return t->contentType.text + "|" + t->content + (t->src ? "|src" : "");
}

std::string content(const model::Boxed<model::Content>& c) {
  if (!c) return "-";
  // The parts are type, body and length: "text/html|h|1" is a one-byte HTML body. A "|src" at the
  // end shows only when a source is set, so plain expectations also prove that there is none.
  return c->contentType.text + "|" + c->body.value_or("-") + "|" +
         (c->length ? std::to_string(*c->length) : "-") +
         (c->src ? "|src" : "");
}

std::string link(const model::Link& l) {
  // The order is href, rel, media type, language, title, length. An attachment with a title but no
  // rel or language reads "u|-|m|-|t|0", where the 0 is a length that was given and not a missing
  // one.
  std::string out = l.href;
  out += "|" + l.rel.value_or("-");
  out += "|" + l.mediaType.value_or("-");
  out += "|" + l.hrefLang.value_or("-");
  out += "|" + l.title.value_or("-");
  out += "|" + (l.length ? std::to_string(*l.length) : std::string("-"));
  return out;
}

std::vector<std::string> links(const std::vector<model::Link>& list) {
  // The order of the list is kept, so the comparisons pin the order of the links as well as their
  // values.
  std::vector<std::string> out;
  for (const model::Link& l : list) out.push_back(link(l));
  return out;
}

std::vector<std::string> people(const std::vector<model::Person>& list) {
  std::vector<std::string> out;
  for (const model::Person& p : list) {
    // The order is name, uri, email. JSON Feed authors have no email, so the expectations here end
    // in "-".
    out.push_back(p.name + "|" + p.uri.value_or("-") + "|" +
                  p.email.value_or("-"));
  }
  return out;
}

TEST(JsonFeedReader, MapsEveryFeedAndItemMember) {
  // The values carry stray spaces, capitals and a default port on purpose, to show which members
  // are trimmed or normalised and which are kept as written.
  model::Feed feed = readOk(R"({
    "version": "https://jsonfeed.org/version/1",
    "title": "  My Feed \u00a0",
    "home_page_url": "HTTPS://Example.ORG:443",
    "feed_url": " feed.json ",
    "description": " About ",
    "icon": " https://example.org/big.png ",
    "favicon": "fav.ico",
    "author": {"name": " Ann ", "url": " https://ann.example/ "},
    "expired": false, "hubs": [{"type": "WebSub", "url": "h"}],
    "next_url": "n", "user_comment": "ignored",
    "items": [{
      "id": " 1 ",
      "url": "https://example.org/a b",
      "external_url": "http://other.example/x/../y",
      "title": " First ",
      "content_html": " <p>Hi</p> ",
      "summary": " Short ",
      "date_published": "2010-02-07T14:04:00-05:00",
      "date_modified": "2021-03-04T05:06:07Z",
      "author": {"name": "Bob"},
      "tags": ["a", " a ", ""],
      "attachments": [{"url": "HTTP://CDN.Example.COM", "mime_type": "Audio/MPEG",
                       "title": "Episode", "size_in_bytes": 12345,
                       "duration_in_seconds": 60}],
      "image": "i.png", "banner_image": "b.png"
    }]
  })");
  EXPECT_EQ(feed.feedType, model::FeedType::JSON);
  // The document gives the feed no id of its own, and the reader doesn't put feed_url in its
  // place.
  EXPECT_EQ(feed.id, "");
  EXPECT_EQ(text(feed.title), "text/plain|My Feed");
  // The home page comes first, then the feed URL. The absolute one is normalised: scheme and host
  // go to lower case, the default port 443 is dropped and the path becomes "/". The relative one
  // only loses the spaces around it.
  EXPECT_EQ(links(feed.links),
            (std::vector<std::string>{"https://example.org/|-|-|-|-|-",
                                      "feed.json|-|-|-|-|-"}));
  EXPECT_EQ(text(feed.description), "text/plain|About");
  ASSERT_TRUE(feed.logo.has_value());
  // Unlike the links, the image URLs keep their spaces. "icon" becomes the logo and "favicon"
  // becomes the icon.
  EXPECT_EQ(feed.logo->uri, " https://example.org/big.png ");
  EXPECT_FALSE(feed.logo->title || feed.logo->link || feed.logo->width ||
               feed.logo->height || feed.logo->description);
  ASSERT_TRUE(feed.icon.has_value());
  EXPECT_EQ(feed.icon->uri, "fav.ico");
  // The author's name is trimmed, but the URL stays exactly as written.
  EXPECT_EQ(people(feed.authors),
            std::vector<std::string>{"Ann| https://ann.example/ |-"});
  // The members expired, hubs, next_url and user_comment are in the document, but none of them may
  // set a field here or make the read fail.
  EXPECT_FALSE(feed.updated || feed.published || feed.language || feed.rights ||
               feed.generator || feed.rating || feed.ttl);
  EXPECT_TRUE(feed.categories.empty());
  EXPECT_TRUE(feed.contributors.empty());

  ASSERT_EQ(feed.entries.size(), 1u);
  const model::Entry& entry = feed.entries[0];
  // An item's id identifies it, so not even the spaces are trimmed.
  EXPECT_EQ(entry.id, " 1 ");
  EXPECT_EQ(text(entry.title), "text/plain|First");
  // The body is trimmed to the 9 bytes of "<p>Hi</p>", but the length is taken before trimming: 9
  // plus one space on each side is 11.
  EXPECT_EQ(content(entry.content), "text/html|<p>Hi</p>|11");
  EXPECT_EQ(text(entry.summary), "text/plain|Short");
  // The offset is applied: 14:04 at -05:00 is 19:04 UTC, which is 1265569440 seconds after the
  // epoch. The second number holds the nanoseconds.
  EXPECT_EQ(entry.published, (model::Timestamp{1265569440, 0}));
  EXPECT_EQ(entry.updated, (model::Timestamp{1614834367, 0}));
  EXPECT_EQ(people(entry.authors), std::vector<std::string>{"Bob|-|-"});
  // Tags are trimmed but not filtered: " a " becomes a second "a", and the empty tag stays as an
  // empty term.
  ASSERT_EQ(entry.categories.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(entry.categories[i].term, i < 2 ? "a" : "");
    EXPECT_FALSE(entry.categories[i].scheme || entry.categories[i].label);
  }
  // The order is url, external_url, then attachments. Normalising encodes the space as %20 and
  // resolves "/x/../y" to "/y". The media type keeps its capitals, and the duration shows up
  // nowhere in the link.
  EXPECT_EQ(links(entry.links),
            (std::vector<std::string>{
                "https://example.org/a%20b|-|-|-|-|-",
                "http://other.example/y|-|-|-|-|-",
                "http://cdn.example.com/|-|Audio/MPEG|-|Episode|12345"}));
  // Attachments go to the links and not to the media list, and the two image members of the item
  // add nothing to either.
  EXPECT_TRUE(entry.media.empty());
  EXPECT_TRUE(entry.contributors.empty());
  EXPECT_FALSE(entry.source || entry.rights);
}

TEST(JsonFeedReader, AcceptsVersionsThatStartWithVersion1) {
  struct Case {
    // The text includes its JSON quotes, because it is pasted into the document as it stands.
    std::string_view version;      // as written in the document
    std::string_view unsupported;  // the error's text, or empty when read
  };
  // The test is for an exact prefix, without trimming or folding case. So ".../version/10" passes
  // because it starts with ".../version/1", while a leading space, an upper-case scheme or "http"
  // fails.
  const Case cases[] = {
      {R"("https://jsonfeed.org/version/1")", ""},
      {R"("https://jsonfeed.org/version/1.1")", ""},
      {R"("https://jsonfeed.org/version/10")", ""},
      {R"("https://jsonfeed.org/version/")", "https://jsonfeed.org/version/"},
      {R"("http://jsonfeed.org/version/1")", "http://jsonfeed.org/version/1"},
      {R"("HTTPS://jsonfeed.org/version/1")", "HTTPS://jsonfeed.org/version/1"},
      {R"(" https://jsonfeed.org/version/1")",
       " https://jsonfeed.org/version/1"},
      {R"("1")", "1"},
      {R"("")", ""},
  };
  for (const Case& c : cases) {
    std::string document = R"({"version":)" + std::string(c.version) +
                           R"(,"title":"T","items":[]})";
    auto result = readExact(document);
    // An empty error text normally marks an accepted version. The empty version is the exception:
    // it is refused, and its error text is empty too, so it has to be recognised by its document
    // text.
    bool accepted = c.unsupported.empty() && c.version != R"("")";
    if (accepted) {
      EXPECT_TRUE(result.ok()) << c.version;
      continue;
    }
    // ASSERT ends the test here, since there would be no error to look at below.
    ASSERT_FALSE(result.ok()) << c.version;
    EXPECT_EQ(result.error().kind(), FeedError::UnsupportedVersion);
    EXPECT_EQ(result.error().detail(), c.unsupported);
    EXPECT_EQ(result.error().message(),
              "unsupported version: " + std::string(c.unsupported));
  }
}

// Version 1.1's "authors", when present, replaces the deprecated "author",
// on the feed and on items alike.
TEST(JsonFeedReader, AuthorsReplaceTheDeprecatedAuthor) {
  struct Case {
    std::string_view members;
    std::vector<std::string> people;
  };
  // Authors without a name are dropped and duplicates are kept. What decides is whether "authors"
  // is present, not whether it yields anybody, and the order of the two members in the document
  // makes no difference.
  const Case cases[] = {
      {R"("author":{"name":" A ","url":"u"})", {"A|u|-"}},
      {R"("authors":[{"name":" B ","url":" u "},{"url":"nameless"},)"
       R"({"name":"C"},{"name":"B"}])",
       {"B| u |-", "C|-|-", "B|-|-"}},
      {R"("author":{"name":"A"},"authors":[{"name":"B"}])", {"B|-|-"}},
      {R"("authors":[{"name":"B"}],"author":{"name":"A"})", {"B|-|-"}},
      // Present but without a named author: still no fallback.
      {R"("author":{"name":"A"},"authors":[])", {}},
      {R"("author":{"name":"A"},"authors":[{"url":"u"},{}])", {}},
      // Null is absent, as for every optional member.
      {R"("author":{"name":"A"},"authors":null)", {"A|-|-"}},
      {R"("authors":[["D","u"]])", {"D|u|-"}},
  };
  for (const Case& c : cases) {
    model::Feed feed =
        readOk(std::string(kHead) + std::string(c.members) + R"(,"items":[]})");
    EXPECT_EQ(people(feed.authors), c.people) << c.members;
    // The same members go into an item, so that one table proves the rule at both levels.
    model::Feed items =
        readItems(R"({"id":"1",)" + std::string(c.members) + "}");
    ASSERT_EQ(items.entries.size(), 1u) << c.members;
    EXPECT_EQ(people(items.entries[0].authors), c.people) << c.members;
    // An item's authors must not leak up to the feed.
    EXPECT_TRUE(items.authors.empty()) << c.members;
  }
}

TEST(JsonFeedReader, Version11Members) {
  model::Feed feed = readOk(R"({
    "version": "https://jsonfeed.org/version/1.1",
    "title": "T", "language": " en-US ",
    "items": [{"id": "1", "language": 5, "content_text": "x"}]
  })");
  // The language is kept untrimmed. The item's own language is a number here and the read still
  // succeeds, so that member is not read; on the feed a number would be an error.
  EXPECT_EQ(feed.language, " en-US ");
  ASSERT_EQ(feed.entries.size(), 1u);
  EXPECT_EQ(content(feed.entries[0].content), "text/plain|x|1");
  EXPECT_TRUE(feed.entries[0].authors.empty());

  // A null language counts as absent, while the empty string in the next check is a value that was
  // given.
  EXPECT_FALSE(readOk(std::string(kHead) + R"("language":null,"items":[]})")
                   .language.has_value());
  EXPECT_EQ(
      readOk(std::string(kHead) + R"("language":"","items":[]})").language, "");

  // The array form lists the version 1.1 members after the others.
  model::Feed array = readOk(
      R"(["https://jsonfeed.org/version/1.1","T",null,null,null,null,null,)"
      R"({"name":"old"},[["1",null,null,null,null,null,null,null,null,null,)"
      R"(null,null,[{"name":"E"}]]],[{"name":"F"}],"de"])");
  // In the array form the place decides the meaning: of the feed's eleven elements, author is the
  // eighth, authors the tenth and language the eleventh. "F" therefore replaces "old", just as in
  // the object form.
  EXPECT_EQ(people(array.authors), std::vector<std::string>{"F|-|-"});
  EXPECT_EQ(array.language, "de");
  ASSERT_EQ(array.entries.size(), 1u);
  EXPECT_EQ(people(array.entries[0].authors),
            std::vector<std::string>{"E|-|-"});
}

// JSON Feed: a numeric id is read as its text; it is not a number to
// normalise, so it stays exactly as written.
TEST(JsonFeedReader, ItemIdsAsWritten) {
  struct Case {
    // A string id carries its own quotes here and a numeric one has none, so " 7 " is a number
    // with JSON whitespace around it, which is dropped, while the spaces inside the quotes of " a
    // " stay.
    std::string id;  // as written in the document
    std::string expected;
  };
  // A number of 400 digits is far above the largest double, about 1.8e308, so it only survives if
  // the id never passes through a numeric type. The same goes for "0.10", which would lose its
  // last zero, and for 18446744073709551616, one more than a 64-bit integer can hold.
  const std::string digits400 = "1" + std::string(399, '0');
  const Case cases[] = {
      {R"(" a ")", " a "},
      {R"("")", ""},
      {"123", "123"},
      {"1.5e3", "1.5e3"},
      {"-0", "-0"},
      {"0.10", "0.10"},
      {"-12.5E+03", "-12.5E+03"},
      {" 7 ", "7"},
      {"18446744073709551616", "18446744073709551616"},
      // Beyond the range of a double: still only a text.
      {"1e999999", "1e999999"},
      {"-1e400", "-1e400"},
      {digits400, digits400},
      {digits400 + ".5e-3", digits400 + ".5e-3"},
  };
  for (const Case& c : cases) {
    model::Feed feed = readItems(R"({"id":)" + c.id + "}");
    ASSERT_EQ(feed.entries.size(), 1u) << c.id;
    EXPECT_EQ(feed.entries[0].id, c.expected) << c.id;
  }
}

TEST(JsonFeedReader, ContentAndSummaryRules) {
  struct Case {
    std::string_view members;
    std::string_view content;
    std::string_view summary;
  };
  // HTML is the content whenever it is there, in either order. The text then moves to the summary,
  // unless the item has a summary, in which case the text is dropped. Without HTML the text is the
  // content and the summary stays as given. Lengths are counted after escapes are decoded and
  // before trimming.
  const Case cases[] = {
      {R"("content_html":"<b>h</b>")", "text/html|<b>h</b>|8", "-"},
      {R"("content_text":"  hi  ")", "text/plain|hi|6", "-"},
      {R"("content_html":"h","content_text":" t ")", "text/html|h|1",
       "text/plain|t"},
      {R"("content_text":" t ","content_html":"h")", "text/html|h|1",
       "text/plain|t"},
      {R"("content_html":"h","content_text":"t","summary":"s")",
       "text/html|h|1", "text/plain|s"},
      {R"("content_text":"t","summary":" s ")", "text/plain|t|1",
       "text/plain|s"},
      {R"("summary":"s")", "-", "text/plain|s"},
      {R"("content_html":null,"content_text":null,"summary":null)", "-", "-"},
      {R"("content_html":"")", "text/html||0", "-"},
      // The length counts bytes as written: e-acute is two.
      {R"("content_text":" \u00e9 ")", "text/plain|\xC3\xA9|4", "-"},
  };
  for (const Case& c : cases) {
    model::Feed feed =
        readItems(R"({"id":"1",)" + std::string(c.members) + "}");
    ASSERT_EQ(feed.entries.size(), 1u) << c.members;
    EXPECT_EQ(content(feed.entries[0].content), c.content) << c.members;
    EXPECT_EQ(text(feed.entries[0].summary), c.summary) << c.members;
  }
}

TEST(JsonFeedReader, AttachmentsAndLinks) {
  struct Case {
    std::string_view item;
    std::vector<std::string> links;
  };
  // A URL that can be parsed is normalised; any other is only trimmed. Port 99999 is above 65535,
  // so that URL stays as it is. Trimming covers Unicode spaces such as U+00A0 and U+3000. Sizes
  // are unsigned 64-bit: 18446744073709551615 is the largest that fits, and one more leaves the
  // length out.
  const Case cases[] = {
      {R"({"id":"1","attachments":[{"url":"HTTP://EXAMPLE.COM","mime_type":"audio/mpeg"}]})",
       {"http://example.com/|-|audio/mpeg|-|-|-"}},
      {R"({"id":"1","attachments":[{"url":"  media/a.mp3  ","mime_type":"x"}]})",
       {"media/a.mp3|-|x|-|-|-"}},
      {R"({"id":"1","attachments":[{"url":"http://a.example:99999/","mime_type":" m "}]})",
       {"http://a.example:99999/|-| m |-|-|-"}},
      {R"({"id":"1","attachments":[["u","m","t",0],{"url":"v","mime_type":"n","title":null,"size_in_bytes":null}]})",
       {"u|-|m|-|t|0", "v|-|n|-|-|-"}},
      {R"({"id":"1","url":"\u00a0 /a \u3000","external_url":"HTTP://X.EXAMPLE/a/./b"})",
       {"/a|-|-|-|-|-", "http://x.example/a/b|-|-|-|-|-"}},
      {R"({"id":"1","url":null,"external_url":"e","attachments":[]})",
       {"e|-|-|-|-|-"}},
      {R"({"id":"1","attachments":[{"url":"u","mime_type":"m","size_in_bytes":18446744073709551615}]})",
       {"u|-|m|-|-|18446744073709551615"}},
      // A size that is no byte count leaves the length out, not the feed;
      // the duration is not read, whatever its value.
      {R"({"id":"1","attachments":[{"url":"u","mime_type":"m","size_in_bytes":1.5},)"
       R"({"url":"v","mime_type":"m","size_in_bytes":-5,"duration_in_seconds":-1.5},)"
       R"({"url":"w","mime_type":"m","size_in_bytes":1e20,"duration_in_seconds":1e999999},)"
       R"({"url":"x","mime_type":"m","size_in_bytes":18446744073709551616},)"
       R"(["y","m",null,-0],{"url":"z","mime_type":"m","size_in_bytes":1e999999,"title":"t"}]})",
       {"u|-|m|-|-|-", "v|-|m|-|-|-", "w|-|m|-|-|-", "x|-|m|-|-|-",
        "y|-|m|-|-|-", "z|-|m|-|t|-"}},
  };
  for (const Case& c : cases) {
    model::Feed feed = readItems(c.item);
    ASSERT_EQ(feed.entries.size(), 1u) << c.item;
    EXPECT_EQ(links(feed.entries[0].links), c.links) << c.item;
    EXPECT_TRUE(feed.entries[0].media.empty());
  }
}

TEST(JsonFeedReader, AuthorsIdsAndDates) {
  model::Feed feed = readOk(std::string(kHead) + R"(
    "author": {"url": "https://nameless.example/"},
    "items": [
      {"id": "", "author": {"name": "  ", "url": "u"},
       "date_published": "not a date", "date_modified": "2021-03-04T05:06:07.5Z"},
      {"id": "2", "author": null, "date_published": null},
      ["3", null, null, null, null, null, null, null, null, {"name":"C"}, ["t"], null, null]
    ]})");
  // This author has a URL but no name, so the feed gets no author at all.
  EXPECT_TRUE(feed.authors.empty());
  ASSERT_EQ(feed.entries.size(), 3u);
  const model::Entry& first = feed.entries[0];
  EXPECT_EQ(first.id, "");
  // A blank name still counts as a name: it is trimmed to an empty string and the person is kept,
  // unlike one whose name is missing.
  EXPECT_EQ(people(first.authors), std::vector<std::string>{"|u|-"});
  // A date that can't be parsed leaves the field empty and doesn't fail the feed.
  EXPECT_FALSE(first.published.has_value());
  // The half second becomes 500000000 nanoseconds.
  EXPECT_EQ(first.updated, (model::Timestamp{1614834367, 500000000}));
  EXPECT_TRUE(feed.entries[1].authors.empty());
  EXPECT_FALSE(feed.entries[1].published.has_value());
  // An item may be an array too, with thirteen places in a fixed order: the author is the tenth
  // and the tags are the eleventh. Unused places hold null.
  EXPECT_EQ(feed.entries[2].id, "3");
  EXPECT_EQ(people(feed.entries[2].authors), std::vector<std::string>{"C|-|-"});
  ASSERT_EQ(feed.entries[2].categories.size(), 1u);
  EXPECT_EQ(feed.entries[2].categories[0].term, "t");

  model::Feed empty = readItems("");
  EXPECT_TRUE(empty.entries.empty());
  EXPECT_EQ(text(empty.title), "text/plain|T");
  EXPECT_TRUE(empty.links.empty());
}

// The message is compared with the error's detail, so it leaves out the "unable to parse JSON: "
// that message() puts in front.
struct ErrorCase {
  std::string document;
  std::string message;  // the JSON reader's message, with its position
};

// Item documents start at column 66, right after kHead and `"items":[`.
std::string withItem(std::string_view item) {
  // This returns the document as text, where readItems would read it and report a failure.
  return std::string(kHead) + R"("items":[)" + std::string(item) + "]}";
}

TEST(JsonFeedReader, JsonErrorsCarryTheReadersMessage) {
  const std::string valid = withItem(R"({"id":"1"})");
  // Columns count bytes from 1. For a wrong scalar the column is that of its last byte: in
  // {"id":true} the brace is at 66 and the value covers 72 to 75, hence 75. For a wrong array or
  // object it is the opening bracket, hence 72. A missing field or a short array is reported at
  // the closing bracket.
  const ErrorCase cases[] = {
      {R"({"version":"https://jsonfeed.org/version/1","items":[]})",
       "missing field `title` at line 1 column 55"},
      {R"({"version":"https://jsonfeed.org/version/1","title":null,"items":[]})",
       "invalid type: null, expected a string at line 1 column 56"},
      {R"({"version":"https://jsonfeed.org/version/1","title":"T"})",
       "missing field `items` at line 1 column 56"},
      {std::string(kHead) + R"("items":{}})",
       "invalid type: map, expected a sequence at line 1 column 65"},
      {std::string(kHead) + R"("author":"me","items":[]})",
       "invalid type: string \"me\", expected struct JsonAuthor at line 1 "
       "column 69"},
      {withItem(R"({"id":true})"),
       "invalid type: boolean `true`, expected a string at line 1 column 75"},
      {withItem(R"({"id":null})"),
       "invalid type: null, expected a string at line 1 column 75"},
      {withItem(R"({"id":{}})"),
       "invalid type: map, expected a string at line 1 column 72"},
      {withItem(R"({"id":[1]})"),
       "invalid type: sequence, expected a string at line 1 column 72"},
      {withItem(R"({"id":01})"), "invalid number at line 1 column 73"},
      {withItem(R"({"id":1.})"), "invalid number at line 1 column 74"},
      {std::string(kHead) + R"("authors":{},"items":[]})",
       "invalid type: map, expected a sequence at line 1 column 67"},
      {std::string(kHead) + R"("authors":["me"],"items":[]})",
       "invalid type: string \"me\", expected struct JsonAuthor at line 1 "
       "column 71"},
      {withItem(R"({"id":"a","authors":[null]})"),
       "invalid type: null, expected struct JsonAuthor at line 1 column 90"},
      {withItem(R"({"id":"a","authors":"me"})"),
       "invalid type: string \"me\", expected a sequence at line 1 column 89"},
      {std::string(kHead) + R"("language":5,"items":[]})",
       "invalid type: integer `5`, expected a string at line 1 column 69"},
      {withItem("{}"), "missing field `id` at line 1 column 67"},
      {withItem(R"({"id":"a","tags":[1]})"),
       "invalid type: integer `1`, expected a string at line 1 column 85"},
      {withItem(R"({"id":"a","tags":"t"})"),
       "invalid type: string \"t\", expected a sequence at line 1 column 85"},
      {withItem(
           R"({"id":"a","attachments":[{"url":"u","mime_type":"m","size_in_bytes":1.}]})"),
       "invalid number at line 1 column 136"},
      {withItem(
           R"({"id":"a","attachments":[{"url":"u","mime_type":"m","size_in_bytes":"12"}]})"),
       "invalid type: string \"12\", expected u64 at line 1 column 137"},
      {withItem(R"({"id":"a","attachments":[{"url":"u"}]})"),
       "missing field `mime_type` at line 1 column 101"},
      {withItem(R"(["a"])"),
       "invalid length 1, expected struct JsonItem with 13 elements at line 1 "
       "column 70"},
      {withItem(R"({"id":"a","attachments":[["u"]]})"),
       "invalid length 1, expected struct JsonAttachment with 4 elements at "
       "line 1 column 95"},
      {withItem(R"({"id":"a","author":[]})"),
       "invalid length 0, expected struct JsonAuthor with 2 elements at line "
       "1 column 86"},
      {R"(["https://jsonfeed.org/version/1","T"])",
       "invalid length 2, expected struct JsonFeed with 11 elements at line 1 "
       "column 38"},
      {R"({"version":"https://jsonfeed.org/version/1","version":"x"})",
       "duplicate field `version` at line 1 column 54"},
      {valid + " x", "trailing characters at line 1 column " +
                         std::to_string(valid.size() + 2)},
      {"\xEF\xBB\xBF" + valid, "expected value at line 1 column 1"},
      // All four hex digits are read before they are judged.
      {withItem(R"({"id":"a\u"})"), "invalid escape at line 1 column 79"},
      // The JSON error wins over a bad version.
      {R"({"version":"2","title":"T","items":[],})",
       "trailing comma at line 1 column 39"},
      {R"({"x":)" + std::string(128, '[') + std::string(128, ']') + "}",
       "recursion limit exceeded at line 1 column 133"},
  };
  for (const ErrorCase& c : cases) {
    auto result = readExact(c.document);
    ASSERT_FALSE(result.ok()) << c.document;
    EXPECT_EQ(result.error().kind(), FeedError::Json) << c.document;
    EXPECT_EQ(result.error().detail(), c.message) << c.document;
  }
  // The kind's own text comes before the detail in the full message, checked once here because the
  // table looks only at the detail.
  auto result = readExact(withItem(R"({"id":true})"));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message(),
            "unable to parse JSON: invalid type: boolean `true`, expected a "
            "string at line 1 column 75");
}

// Every prefix of a valid feed fails as JSON, never with a crash.
TEST(JsonFeedReader, EveryPrefixFailsAsJson) {
  // The document mixes a numeric id, nested arrays and objects, and an unknown member "x", so that
  // the cuts fall inside many kinds of token, including values that are skipped.
  const std::string document = withItem(
      R"({"id":1.5e3,"url":"u","tags":["a"],"authors":[{"name":"n"}],)"
      R"("attachments":[{"url":"u","mime_type":"m","size_in_bytes":1}],"x":[1,{"y":null}]})");
  // The whole document has to be readable, or the failures of its prefixes would prove nothing.
  ASSERT_TRUE(readExact(document).ok());
  // This starts with the empty input and stops one byte short of the whole document, where only
  // the last brace is missing.
  for (size_t length = 0; length < document.size(); ++length) {
    // Each prefix gets a heap block of its own size. Read in place, a step past its end would land
    // on the next byte of the document and go unnoticed.
    auto result = readExact(std::string_view(document).substr(0, length));
    ASSERT_FALSE(result.ok()) << length;
    EXPECT_EQ(result.error().kind(), FeedError::Json) << length;
  }
}

// A recovering read of `input` as "title;id:title:tags/;..." (a "-" for a
// missing entry title), or "error" with a JSON error; `cut` says whether
// the read noted a cut-off document.
std::string recovered(std::string_view input, bool& cut) {
  auto copy = std::make_unique<char[]>(input.size());
  std::copy(input.begin(), input.end(), copy.get());
  xml::ReaderRepairLog repairs;
  // The copy has the same purpose as in readExact, but this call also passes the log in which the
  // reader notes its repairs.
  auto result = readJsonFeed(std::string_view(copy.get(), input.size()),
                             common::EntryOutput(), nullptr, &repairs);
  // The log is indexed by the numeric value of the repair kind.
  const auto& note =
      repairs[static_cast<uint8_t>(common::FormatRepair::CutOff)];
  cut = note.count > 0;
  if (cut) {
    // The note points at the last byte that was there, so a document cut to 50 bytes gives 49.
    // This is checked only when a cut was noted, which the empty input must not do, as it has no
    // last byte.
    EXPECT_EQ(note.offset, input.size() - 1) << input;
  }
  if (!result.ok()) {
    EXPECT_EQ(result.error().kind(), FeedError::Json) << input;
    return "error";
  }
  // "-" would show a missing title. The tables expect an empty string even for a cut before the
  // title, so a recovered feed has an empty title where a complete document without one is an
  // error.
  std::string out = result->title ? result->title->content : "-";
  for (const model::Entry& entry : result->entries) {
    out +=
        ";" + entry.id + ":" + (entry.title ? entry.title->content : "-") + ":";
    // The slash ends a tag and doesn't separate two, so an empty tag can be seen: "x//" is "x"
    // followed by an empty one.
    for (const model::Category& tag : entry.categories) out += tag.term + "/";
  }
  return out;
}

// One JSON Feed written piece by piece: every prefix that ends inside a
// piece (after its first byte, up to its last) gives that piece's feed.
struct Piece {
  // The pieces of a table are joined in order, so a piece may start or end in the middle of a
  // token.
  std::string_view text;
  // This is the output of recovered(): "Tt;1:Aa:x/" is a feed titled "Tt" with one entry that has
  // the id 1, the title "Aa" and the tag "x".
  std::string_view feed;
};

// The version first: a prefix that holds it gives a feed.
constexpr Piece kVersionFirst[] = {
    {R"({"version":"https://jsonfeed.org/version/)", "error"},
    {R"(1","title":")", ""},
    {"T", "T"},
    // An item cut before any member gives no entry.
    {R"(t","items":[{"id":")", "Tt"},
    {"1", "Tt;1:-:"},
    {R"(","title":)", "Tt;1:-:"},
    {R"(")", "Tt;1::"},
    {"A", "Tt;1:A:"},
    {R"(a","tags":[)", "Tt;1:Aa:"},
    {R"(")", "Tt;1:Aa:/"},
    {"x", "Tt;1:Aa:x/"},
    {R"(",)", "Tt;1:Aa:x/"},
    {R"(")", "Tt;1:Aa:x//"},
    {"y", "Tt;1:Aa:x/y/"},
    {R"("]},{"title":)", "Tt;1:Aa:x/y/"},
    // An item cut before its id keeps what it has (its id is generated).
    {R"(")", "Tt;1:Aa:x/y/;::"},
    {"B", "Tt;1:Aa:x/y/;:B:"},
    {R"(b","id":")", "Tt;1:Aa:x/y/;:Bb:"},
    {R"(2"}]})", "Tt;1:Aa:x/y/;2:Bb:"},
};

// The version last, as many feeds write it: cut off in or before it, a
// document that gave an item is read as version 1, one that gave none
// fails as without recovering.
constexpr Piece kVersionLast[] = {
    {R"({"title":"T","items":[{"id":")", "error"},
    {R"(1"}],"version":"https://jsonfeed.org/version/1.1"})", "T;1:-:"},
};

// An item that gave a URL or a date, even one cut off or not a date, gives
// an entry.
constexpr Piece kUrlsAndDates[] = {
    {R"({"version":"https://jsonfeed.org/version/)", "error"},
    {R"(1","title":")", ""},
    {R"(T","items":[{"url":)", "T"},
    {R"(")", "T;:-:"},
    {R"(h","date_modified":")", "T;:-:"},
    {R"(x","id":")", "T;:-:"},
    {R"(1"},{"date_published":)", "T;1:-:"},
    {R"(")", "T;1:-:;:-:"},
    {R"(2021-03-04","id":")", "T;1:-:;:-:"},
    {R"(2"}]})", "T;1:-:;2:-:"},
};

TEST(JsonFeedReader, RecoveringReadsEveryCutOffPrefix) {
  for (std::span<const Piece> pieces :
       {std::span<const Piece>(kVersionFirst),
        std::span<const Piece>(kVersionLast),
        std::span<const Piece>(kUrlsAndDates)}) {
    std::string document;
    // The reference matters: the last piece is recognised by its address, which a copy wouldn't
    // share.
    for (const Piece& piece : pieces) {
      const size_t start = document.size();
      document += piece.text;
      // The prefix of exactly `start` bytes belongs to the piece before, so only the first piece
      // begins at its own start, which brings in the empty prefix. In kVersionFirst the first
      // piece has 41 bytes and covers the lengths 0 to 41; the next has 12 and covers 42 to 53.
      for (size_t length = start == 0 ? 0 : start + 1;
           length <= document.size(); ++length) {
        const std::string_view prefix =
            std::string_view(document).substr(0, length);
        bool cut = false;
        EXPECT_EQ(recovered(prefix, cut), piece.feed) << prefix;
        // The warning comes with a feed, never with an error.
        const bool whole =
            length == document.size() && &piece == &pieces.back();
        // A cut is expected exactly when a feed comes back from less than the whole document. The
        // full length of the last piece is the one prefix that is whole.
        EXPECT_EQ(cut, piece.feed != "error" && !whole) << prefix;
      }
    }
    // The whole document reads as without recovering.
    ASSERT_TRUE(readExact(document).ok()) << document;
  }
}

// Whether the first '{' or '<' of the leading 8192 bytes is a '{': the
// documents that reach this reader.
bool looksLikeJson(std::string_view bytes) {
  // Whatever comes before the first of the two characters is passed over, so a document behind a
  // byte order mark is chosen too, although the reader then refuses it with a JSON error.
  size_t first = bytes.substr(0, 8192).find_first_of("{<");
  return first != std::string_view::npos && bytes[first] == '{';
}

// Every JSON document of the shared corpus gives a feed or a JSON or
// version error, never a crash.
TEST(JsonFeedReader, SharedCorpus) {
  const std::filesystem::path root =
      std::filesystem::path(FEED_SHARED_DIR) / "corpus";
  std::ifstream index(root / "index.tsv");
  if (!index) FEED_SKIP_WITHOUT_CORPUS("no shared corpus at " << root);
  int feeds = 0, jsonErrors = 0, versionErrors = 0;
  std::string line;
  while (std::getline(index, line)) {
    // The path is the first tab-separated field. A line without a tab is taken whole, since find
    // then gives npos.
    std::string path = line.substr(0, line.find('\t'));
    // Binary mode keeps the bytes as they are on disk, without translating line ends.
    std::ifstream in(root / path, std::ios::binary);
    // A path that the index lists but that can't be opened is a failure, not a reason to skip.
    ASSERT_TRUE(in) << path;
    std::string bytes((std::istreambuf_iterator<char>(in)),
                      std::istreambuf_iterator<char>());
    // The index also lists documents in other formats, which are passed over without being
    // counted.
    if (!looksLikeJson(bytes)) continue;
    auto result = readExact(bytes);
    if (result.ok()) {
      ++feeds;
      EXPECT_EQ(result->feedType, model::FeedType::JSON);
      continue;
    }
    FeedError::Kind kind = result.error().kind();
    EXPECT_TRUE(kind == FeedError::Json ||
                kind == FeedError::UnsupportedVersion)
        << path;
    (kind == FeedError::Json ? jsonErrors : versionErrors) += 1;
    // A refused document is no failure here, so its message is printed for whoever reads the log.
    std::cout << path << ": " << result.error().message() << "\n";
  }
  std::cout << "corpus JSON documents: " << feeds << " feeds, " << jsonErrors
            << " JSON errors, " << versionErrors << " version errors\n";
  // Without this check, a corpus in which every JSON document was refused would still pass.
  EXPECT_GT(feeds, 0);
}

}  // namespace
}  // namespace feed::parser::json
