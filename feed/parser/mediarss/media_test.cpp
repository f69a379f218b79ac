// Tests of the Media RSS readers: groups, contents, thumbnails, texts, ratings,
// community figures.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/parser/common/model_dump_testing.h"
#include "feed/parser/mediarss/media_reader.h"

namespace feed::parser::mediarss {
namespace {

using feed::testing::Doc;
using feed::testing::dump;
using feed::testing::html;
using feed::testing::plain;

// The leading space lets the declaration follow an element name directly, as in "<item" or
// "<media:group".
constexpr std::string_view kMediaNs =
    " xmlns:media=\"http://search.yahoo.com/mrss/\"";

// Wraps `children` in an item element that declares the media prefix, as an
// RSS item or Atom entry would hold them.
std::string item(std::string_view children) {
  // The children go in unescaped, so a case can pass broken markup to provoke a parser error, and
  // has to write HTML text as entities where it must not become elements.
  return "<item" + std::string(kMediaNs) + ">" + std::string(children) +
         "</item>";
}

// Applies readMediaElement to every child of the item, the way an item or
// entry reader builds its entry-level object; the dump of the object or the
// error message.
std::string readItem(std::string_view children,
                     std::optional<std::string_view> source = std::nullopt) {
  Doc doc(item(children), source, xml::XmlNs::Rss10);
  // No case expects this text, so a document that cannot be opened shows up as a failed
  // comparison.
  if (!doc.ok()) return "no document";
  model::MediaObject object;
  xml::ChildIterator iterator = doc.root().children();
  // A step of the iterator has three outcomes, checked in this order: an error, an empty optional
  // after the last child, or a child to apply.
  for (;;) {
    auto next = iterator.next();
    // Failures of the iterator and of the reader get the same "error: " prefix, so a case need not
    // say which of the two met the fault first.
    if (!next) return "error: " + FeedError::xml(next.error()).message();
    if (!next.value()) break;
    // The same object goes into each call. That is what lets a later title replace an earlier one
    // and a rating reach the contents read before it.
    auto applied = readMediaElement(*next.value(), object);
    if (!applied) return "error: " + applied.error().message();
  }
  // Comparing dumps gives models and error messages one type, so a case needs a single expected
  // string.
  return dump(object);
}

// Sets nothing but the url, so a dump built from it also asserts that the other fields are absent.
// The url has to be given in the normalized form the reader produces.
model::MediaContent mediaContent(std::string url) {
  model::MediaContent c;
  c.url = std::move(url);
  return c;
}

// The order of the list counts: it must be the order in which the reader finishes the contents.
model::MediaObject withContents(std::vector<model::MediaContent> contents) {
  model::MediaObject object;
  object.content = std::move(contents);
  return object;
}

// The markup is a view, which is enough for string literals; the expected text is owned because it
// mostly comes from a dump made on the spot.
struct MediaCase {
  std::string_view children;
  std::string expected;
  // The address the document is said to come from, against which relative urls resolve. Left out,
  // there is no base.
  std::optional<std::string_view> source = std::nullopt;
};

// Taking a pointer pair lets one function serve case arrays of different lengths. EXPECT_EQ does
// not stop the loop, so one run reports all failing cases, each with its markup from the trace.
void checkCases(const MediaCase* begin, const MediaCase* end) {
  for (const MediaCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->children);
    EXPECT_EQ(readItem(c->children, c->source), c->expected);
  }
}

TEST(MediaContent, Attributes) {
  model::MediaContent full = mediaContent("http://example.com/v.mp4");
  // The case writes "Video/MP4"; the expected value is parsed from lower case, so the two must
  // come out as the same media type.
  full.contentType = *platform::mediatype::parse("video/mp4");
  full.width = 640;
  full.height = 360;
  // Larger than 4294967295, so a size squeezed into 32 bits would fail here.
  full.size = 123456789012;
  // Seconds, then nanoseconds: the attribute "90" is a plain count of seconds.
  full.duration = model::Duration{90, 0};
  model::MediaContent maxed = mediaContent("http://example.com/v.mp4");
  // The largest 32-bit value is still accepted; the case after it uses 4294967296, one more, and
  // expects no width.
  maxed.width = 4294967295u;
  // Zero is a value of its own and must not be treated as an absent height.
  maxed.height = 0;
  // The largest 64-bit value, 2^64 - 1.
  maxed.size = 18446744073709551615u;

  const MediaCase cases[] = {
      {"<media:content url=\"http://example.com/v.mp4\" type=\"Video/MP4\" "
       "width=\"640\" height=\"+360\" fileSize=\"123456789012\" "
       "duration=\"90\" medium=\"video\"/>",
       dump(withContents({full}))},
      {"<media:content url=\"http://example.com/v.mp4\" width=\"4294967295\" "
       "height=\"0\" fileSize=\"18446744073709551615\"/>",
       dump(withContents({maxed}))},
      // Numbers that do not parse and clock durations leave fields absent.
      {"<media:content url=\"http://example.com/v.mp4\" width=\"4294967296\" "
       "height=\"-1\" fileSize=\"1e3\" duration=\"1:30\" type=\"video\"/>",
       dump(withContents({mediaContent("http://example.com/v.mp4")}))},
      {"<media:content url=\"HTTP://Example.com:80/a/../v.mp4\"/>",
       dump(withContents({mediaContent("http://example.com/v.mp4")}))},
      {"<media:content url=\"v.mp4\"/>",
       dump(withContents({mediaContent("http://example.com/media/v.mp4")})),
       "http://example.com/media/feed.xml"},
      // Without a usable url the content and its children are dropped.
      {"<media:content url=\"v.mp4\"><media:title>T</media:title>"
       "<media:thumbnail url=\"t.jpg\"/></media:content>",
       dump(model::MediaObject{})},
      {"<media:content type=\"video/mp4\"><media:title>T</media:title>"
       "</media:content>",
       dump(model::MediaObject{})},
      {"<media:content url=\"http://[::1/v.mp4\"/>", dump(model::MediaObject{}),
       "http://example.com/"},
  };
  checkCases(std::begin(cases), std::end(cases));
}

TEST(MediaContent, Children) {
  // Titles inside contents only fill an empty slot; thumbnails, community
  // and nested contents go to the enclosing object, the nested content
  // before the one holding it.
  model::MediaObject nested;
  // The outer title is read before the inner content starts, so "Inner" finds the slot taken
  // although the inner content is the first to be finished.
  nested.title = plain("Outer");
  nested.description = html("<b>D</b>");
  // The url inside the media:group is missing on purpose: a group within a content is not
  // followed, nor is the title inside the foreign element "other".
  nested.content = {mediaContent("http://example.com/inner.mp4"),
                    mediaContent("http://example.com/outer.mp4")};
  model::MediaThumbnail thumb;
  thumb.image.uri = "t.jpg";
  nested.thumbnails = {thumb};
  // A credit keeps the spaces around it as written.
  nested.credits = {model::MediaCredit{" Ann "}};
  model::MediaText line;
  line.text = plain("Hello");
  nested.texts = {line};
  // An empty community element still yields a community, one with no figures.
  nested.community = model::MediaCommunity{};

  model::MediaObject replaced =
      withContents({mediaContent("http://example.com/a.mp4")});
  // "First" is set by the item, "Content" finds the slot filled, and "Top", again a direct child
  // of the item, replaces "First".
  replaced.title = plain("Top");

  const MediaCase cases[] = {
      {"<media:content url=\"http://example.com/outer.mp4\">"
       "<media:title>Outer</media:title>"
       "<media:content url=\"http://example.com/inner.mp4\">"
       "<media:title>Inner</media:title></media:content>"
       "<media:description type=\"html\">&lt;b&gt;D&lt;/b&gt;"
       "</media:description>"
       "<media:thumbnail url=\"t.jpg\"/><media:credit> Ann </media:credit>"
       "<media:text>Hello</media:text><media:community/>"
       "<media:group><media:content url=\"http://example.com/g.mp4\"/>"
       "</media:group>"
       "<other><media:title>skipped</media:title></other>"
       "</media:content>",
       dump(nested)},
      // A title directly in the item replaces; one in a content does not.
      {"<media:title>First</media:title>"
       "<media:content url=\"http://example.com/a.mp4\">"
       "<media:title>Content</media:title></media:content>"
       "<media:title>Top</media:title>",
       dump(replaced)},
      // A failing title inside a content fails the whole call; a skipped one
      // (the slot is taken) is not read at all.
      {"<media:content url=\"http://example.com/a.mp4\">"
       "<media:title type=\"text\">x</media:title></media:content>",
       "error: unable to parse feed: unsupported content type text"},
      {"<media:title>T</media:title>"
       "<media:content url=\"http://example.com/a.mp4\">"
       "<media:title type=\"text\">x</media:title></media:content>",
       dump([&] {
         // The unsupported type "text" would fail the call if the title were read. With "T"
         // already in the slot it is passed over, and the content around it is still kept.
         model::MediaObject o =
             withContents({mediaContent("http://example.com/a.mp4")});
         o.title = plain("T");
         return o;
       }())},
  };
  checkCases(std::begin(cases), std::end(cases));
}

// Contents nest without bound in hostile documents; reading them must not
// use the call stack per level. The innermost comes first.
TEST(MediaContent, DeepNesting) {
  constexpr int kLevels = 100000;
  std::string xml = "<item" + std::string(kMediaNs) + ">";
  // Each level carries its number in the url, outermost 0 and innermost 99999, so the order of the
  // result can be told from its two ends.
  for (int i = 0; i < kLevels; ++i) {
    xml +=
        "<media:content url=\"http://example.com/" + std::to_string(i) + "\">";
  }
  for (int i = 0; i < kLevels; ++i) xml += "</media:content>";
  xml += "</item>";
  Doc doc(xml);
  ASSERT_TRUE(doc.ok());
  xml::ChildIterator children = doc.root().children();
  auto first = children.next();
  ASSERT_TRUE(first && first.value());
  model::MediaObject object;
  // A single call on the outermost content has to read all the levels below it.
  auto read = readMediaElement(*first.value(), object);
  ASSERT_TRUE(read) << read.error().message();
  // An assertion that ends the test, because front() and back() below need a list that is not
  // empty.
  ASSERT_EQ(object.content.size(), static_cast<size_t>(kLevels));
  // A content is added when its end tag is reached, so the innermost, number 99999, comes first
  // and the outermost comes last.
  EXPECT_EQ(object.content.front().url,
            "http://example.com/" + std::to_string(kLevels - 1));
  EXPECT_EQ(object.content.back().url, "http://example.com/0");
}

TEST(MediaRating, CopiedIntoEarlierContents) {
  // "urn:simple" is the scheme given to a rating element that names none.
  model::MediaRating adult{"urn:simple", "adult"};
  model::MediaRating own{"urn:mpaa", "pg"};
  model::MediaContent a = mediaContent("http://example.com/a");
  // "early" stands before the first content and so reaches none; "adult" comes after this one and
  // is copied into it.
  a.rating = adult;
  model::MediaContent b = mediaContent("http://example.com/b");
  // The content's own rating wins over the "adult" that follows it in the item.
  b.rating = own;
  // Stays without a rating, since it comes after the last one: ratings are copied backwards, not
  // remembered for later contents.
  model::MediaContent c = mediaContent("http://example.com/c");
  // Serves two cases: one where an empty rating removes the "x" read before it, and one where two
  // ratings without text, one of them with a scheme, give an unrated content nothing.
  model::MediaContent cleared = mediaContent("http://example.com/d");
  model::MediaContent inner = mediaContent("http://example.com/in");
  inner.rating = model::MediaRating{"urn:simple", "inner"};
  model::MediaContent outer = mediaContent("http://example.com/out");
  // Read after the inner content has ended, so it must land here and leave the inner rating as it
  // is.
  outer.rating = model::MediaRating{"urn:simple", "outer"};

  const MediaCase cases[] = {
      {"<media:rating>early</media:rating>"
       "<media:content url=\"http://example.com/a\"/>"
       "<media:content url=\"http://example.com/b\">"
       "<media:rating scheme=\"urn:mpaa\">pg</media:rating></media:content>"
       "<media:rating>adult</media:rating>"
       "<media:content url=\"http://example.com/c\"/>",
       dump(withContents({a, b, c}))},
      // A later rating child without text clears the content's own rating.
      {"<media:content url=\"http://example.com/d\">"
       "<media:rating>x</media:rating><media:rating/></media:content>",
       dump(withContents({cleared}))},
      {"<media:content url=\"http://example.com/d\"/><media:rating/>"
       "<media:rating scheme=\"s\"></media:rating>",
       dump(withContents({cleared}))},
      // A rating inside a nested content is that content's; one after the
      // nested content's end is its container's again.
      {"<media:content url=\"http://example.com/out\">"
       "<media:content url=\"http://example.com/in\">"
       "<media:rating>inner</media:rating></media:content>"
       "<media:rating>outer</media:rating></media:content>",
       dump(withContents({inner, outer}))},
  };
  checkCases(std::begin(cases), std::end(cases));
}

TEST(MediaThumbnail, AttributesAndTime) {
  model::MediaObject one;
  model::MediaThumbnail thumb;
  // Unlike a content's url, this one is neither trimmed nor resolved, and a relative one is kept
  // when there is no base.
  thumb.image.uri = " rel/t.jpg ";
  thumb.image.width = 120;
  // "12.5" split into 12 whole seconds and 500000000 nanoseconds.
  thumb.time = model::Duration{12, 500000000};
  one.thumbnails = {thumb};

  model::MediaObject loose;
  // The width, height and time of its case do not parse. Each is left absent by itself, and the
  // thumbnail stays because it has a url; the case without a url yields none.
  model::MediaThumbnail bad;
  bad.image.uri = "t.jpg";
  loose.thumbnails = {bad};

  const MediaCase cases[] = {
      // The url is kept as written, even with a base URI.
      {"<media:thumbnail url=\" rel/t.jpg \" width=\"120\" time=\"12.5\">"
       "<media:title>ignored</media:title></media:thumbnail>",
       dump(one), "http://example.com/"},
      {"<media:thumbnail url=\"t.jpg\" width=\"wide\" height=\"-2\" "
       "time=\"soon\"/>",
       dump(loose)},
      {"<media:thumbnail width=\"120\"/>", dump(model::MediaObject{})},
  };
  checkCases(std::begin(cases), std::end(cases));
}

TEST(MediaText, TypesTimesAndEmpty) {
  // Wraps one line of text in an otherwise empty object, so a case also fails if the reader fills
  // anything else.
  auto object = [](model::MediaText line) {
    model::MediaObject o;
    o.texts = {std::move(line)};
    return dump(o);
  };
  model::MediaText timed;
  // The markup has a space on both sides of the escaped HTML; the expected text has none.
  timed.text = html("<b>Hi</b>");
  // Start and end accept the clock form, "00:00:05" being 5 seconds, as well as plain seconds. The
  // duration of a content does not: "1:30" leaves it absent.
  timed.startTime = model::Duration{5, 0};
  timed.endTime = model::Duration{12, 500000000};
  // Expected twice: the type "xhtml" is read as plain text instead of failing, and a start of
  // "never" is left absent without losing the line.
  model::MediaText plainLine;
  plainLine.text = plain("Hi");

  const MediaCase cases[] = {
      {"<media:text type=\"html\" start=\"00:00:05\" end=\"12.5\">"
       " &lt;b&gt;Hi&lt;/b&gt; </media:text>",
       object(timed)},
      {"<media:text type=\"xhtml\">Hi</media:text>", object(plainLine)},
      {"<media:text type=\"plain\" lang=\"en\" start=\"never\">Hi</media:text>",
       object(plainLine)},
      {"<media:text type=\"html\"/>", dump(model::MediaObject{})},
  };
  checkCases(std::begin(cases), std::end(cases));
}

TEST(MediaCommunity, Figures) {
  auto object = [](model::MediaCommunity community) {
    model::MediaObject o;
    o.community = community;
    return dump(o);
  };
  model::MediaCommunity stars;
  // These two figures come from one starRating; the others must remain absent.
  stars.starsAvg = 4.5;
  stars.starsCount = 10;
  model::MediaCommunity all;
  // Two starRating elements merge attribute by attribute. The second replaces the average 1 with
  // -0.25, has no count or min and so leaves 3 and 1, and its max "x" does not parse, so 5 stays.
  // The starRating without the media prefix, average 9, is skipped.
  all.starsAvg = -0.25;
  all.starsCount = 3;
  all.starsMin = 1;
  all.starsMax = 5;
  all.statsViews = 18446744073709551615u;
  all.statsFavorites = 7;

  // Figures that do not parse, such as "4.5.1" or a count of "1.0", leave a community without
  // figures, whereas malformed XML inside it fails the call.
  const MediaCase cases[] = {
      {"<media:community><media:starRating average=\"4.5\" count=\"10\"/>"
       "</media:community>",
       object(stars)},
      {"<media:community><media:starRating average=\"1\" count=\"3\" "
       "min=\"1\" max=\"5\"/><media:starRating average=\"-0.25\" "
       "max=\"x\"/><media:statistics views=\"18446744073709551615\" "
       "favorites=\"7\"/><media:tags>a</media:tags>"
       "<starRating average=\"9\"/></media:community>",
       object(all)},
      // An empty community still replaces an earlier one.
      {"<media:community><media:statistics views=\"5\"/></media:community>"
       "<media:community/>",
       object(model::MediaCommunity{})},
      {"<media:community><media:starRating average=\"4.5.1\" count=\"1.0\"/>"
       "</media:community>",
       object(model::MediaCommunity{})},
      {"<media:community><media:starRating></media:community>",
       "error: unable to parse XML: Parser error: Expecting "
       "</media:starRating> found </media:community>"},
  };
  checkCases(std::begin(cases), std::end(cases));
}

TEST(MediaElement, TitlesCreditsAndSkipped) {
  model::MediaObject texts;
  // The case puts real elements in the title instead of entities. They are kept as HTML, with the
  // spaces around them removed.
  texts.title = html("<i>T</i>");
  texts.description = plain("D");
  // The credit without text between these two adds no entry, and the role attribute has no
  // influence on the result.
  texts.credits = {model::MediaCredit{" Jo "}, model::MediaCredit{"Al"}};

  // The content at x.example is expected nowhere, as a group inside a group is not followed. In
  // the failing cases the type of a title must match exactly: "HTML" is refused although "html" is
  // supported, and the message repeats it as written.
  const MediaCase cases[] = {
      {"<media:title type=\"html\"> <i>T</i> </media:title>"
       "<media:description type=\"plain\">D</media:description>"
       "<media:credit role=\"author\"> Jo </media:credit><media:credit/>"
       "<media:credit>Al</media:credit>"
       "<media:keywords>k</media:keywords><media:player url=\"p\"/>"
       "<title>not media</title>"
       "<media:group><media:group><media:content url=\"http://x.example/\"/>"
       "</media:group></media:group>",
       dump(texts)},
      {"<media:title type=\"text\">t</media:title>",
       "error: unable to parse feed: unsupported content type text"},
      {"<media:description type=\"\">t</media:description>",
       "error: unable to parse feed: unsupported content type "},
      {"<media:title type=\"HTML\">t</media:title>",
       "error: unable to parse feed: unsupported content type HTML"},
      {"<media:title>a<b></media:title>",
       "error: unable to parse XML: Parser error: Expecting </b> found "
       "</media:title>"},
  };
  checkCases(std::begin(cases), std::end(cases));
}

TEST(MediaGroup, CollectsItsChildren) {
  // Here the group is the document's root and is handed to readMediaGroup directly, not through
  // readMediaElement.
  Doc doc(
      "<media:group" + std::string(kMediaNs) +
      "><media:content url=\"http://example.com/1.mp4\"/>"
      "<media:content url=\"http://example.com/2.mp4\"/>"
      "<media:rating>nonadult</media:rating><title>x</title></media:group>");
  ASSERT_TRUE(doc.ok());
  auto group = readMediaGroup(doc.root());
  ASSERT_TRUE(group) << group.error().message();
  model::MediaContent one = mediaContent("http://example.com/1.mp4");
  model::MediaContent two = mediaContent("http://example.com/2.mp4");
  // The rating follows both contents, so it is copied into each; the title without the media
  // prefix leaves no trace.
  one.rating = two.rating = model::MediaRating{"urn:simple", "nonadult"};
  EXPECT_EQ(dump(group.value()), dump(withContents({one, two})));

  // A group without children is a success with an empty object, not an error.
  Doc empty("<media:group" + std::string(kMediaNs) + "/>");
  ASSERT_TRUE(empty.ok());
  auto nothing = readMediaGroup(empty.root());
  ASSERT_TRUE(nothing);
  EXPECT_EQ(dump(nothing.value()), dump(model::MediaObject{}));

  Doc broken("<media:group" + std::string(kMediaNs) +
             "><media:content url=\"http://example.com/1.mp4\">");
  // Opening succeeds although the end tags are missing, because the fault lies further on and is
  // met when the children are read. Two elements, the group and the content, are open there, hence
  // depth 2 in the message.
  ASSERT_TRUE(broken.ok());
  auto failed = readMediaGroup(broken.root());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message(),
            "unable to parse XML: Parser error: Unexpected EOF during reading "
            "documented terminated at depth 2");
}

// One collector serves the entries of a feed in turn: each entry gets what
// its own children held, in lists of their exact size, and nothing of an
// earlier entry's, kept or dropped.
TEST(MediaCollector, ServesEntriesOneAfterAnother) {
  model::MediaThumbnail thumb;
  thumb.image.uri = "t.jpg";
  // Contents, thumbnails and credit are mixed in the markup, yet each kind must come out in its
  // own list in document order.
  model::MediaObject first =
      withContents({mediaContent("http://example.com/a"),
                    mediaContent("http://example.com/b"),
                    mediaContent("http://example.com/c")});
  first.thumbnails = {thumb, thumb};
  first.credits = {model::MediaCredit{"Ann"}};
  model::MediaObject group =
      withContents({mediaContent("http://example.com/g")});
  model::MediaObject titled;
  titled.title = plain("T");

  // The expected value is a list because an entry can yield no object, one, or two when it has
  // both a group and media of its own.
  struct EntryCase {
    std::string_view children;
    // WithContent drops an object that holds no content, such as a lone title or thumbnail;
    // WithAnyMedia keeps a lone title.
    KeepEntryMedia keep;
    std::vector<model::MediaObject> expected;
  };
  // The order matters: an entry that is dropped and one that is full both have successors that
  // would show leftovers. In the fifth, the group's object comes before the one made of the
  // entry's own children.
  const EntryCase entries[] = {
      {"<media:content url=\"http://example.com/a\"/>"
       "<media:thumbnail url=\"t.jpg\"/><media:credit>Ann</media:credit>"
       "<media:content url=\"http://example.com/b\"/>"
       "<media:thumbnail url=\"t.jpg\"/>"
       "<media:content url=\"http://example.com/c\"/>",
       KeepEntryMedia::WithContent,
       {first}},
      // Dropped without a content: its thumbnail reaches no later entry.
      {"<media:thumbnail url=\"t.jpg\"/><media:title>T</media:title>",
       KeepEntryMedia::WithContent,
       {}},
      {"<media:group><media:content url=\"http://example.com/g\"/>"
       "</media:group>",
       KeepEntryMedia::WithContent,
       {group}},
      {"<media:title>T</media:title>", KeepEntryMedia::WithAnyMedia, {titled}},
      {"<media:group><media:content url=\"http://example.com/g\"/>"
       "</media:group><media:title>T</media:title>",
       KeepEntryMedia::WithAnyMedia,
       {group, titled}},
      {"", KeepEntryMedia::WithAnyMedia, {}},
  };
  std::string feed = "<feed" + std::string(kMediaNs) + ">";
  for (const EntryCase& entry : entries) {
    feed += "<entry>" + std::string(entry.children) + "</entry>";
  }
  feed += "</feed>";
  Doc doc(feed, std::nullopt, xml::XmlNs::Rss10);
  ASSERT_TRUE(doc.ok());
  MediaCollector collector;
  xml::ChildIterator items = doc.root().children();
  // Walks the table in step with the document, so the n-th entry element is checked against the
  // n-th row.
  for (const EntryCase& entry : entries) {
    SCOPED_TRACE(entry.children);
    auto item = items.next();
    ASSERT_TRUE(item && item.value());
    xml::ChildIterator children = item.value()->children();
    for (;;) {
      auto child = children.next();
      ASSERT_TRUE(child);
      // An empty optional marks the end of this entry's children, not of the feed.
      if (!child.value()) break;
      ASSERT_TRUE(collector.read(*child.value()));
    }
    std::vector<model::MediaObject> media;
    // Called once the entry's last child has been read. It hands over what was collected and
    // leaves the collector ready for the next entry.
    collector.finishInto(media, entry.keep);
    EXPECT_EQ(dump(media), dump(entry.expected));
    for (const model::MediaObject& object : media) {
      // Three contents added one by one to a vector that doubles would leave a capacity of 4, so
      // equality shows that the lists are cut to size.
      EXPECT_EQ(object.content.capacity(), object.content.size());
      EXPECT_EQ(object.thumbnails.capacity(), object.thumbnails.size());
    }
  }
}

// An element outside the Media RSS namespace changes nothing, even when its
// name is one of the vocabulary.
TEST(MediaElement, OtherNamespaceIsSkipped) {
  // The document declares no media prefix, so "content" matches by its name alone.
  Doc doc("<content url=\"http://example.com/a\"/>", std::nullopt,
          xml::XmlNs::Rss10);
  ASSERT_TRUE(doc.ok());
  model::MediaObject object;
  // Skipping counts as success: the call returns no error and leaves the object as it was.
  ASSERT_TRUE(readMediaElement(doc.root(), object));
  EXPECT_EQ(dump(object), dump(model::MediaObject{}));
}

}  // namespace
}  // namespace feed::parser::mediarss
