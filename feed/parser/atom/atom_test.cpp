// Tests of the Atom construct readers and the Atom feed, entry and
// entry-document readers.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "feed/parser/atom/atom_reader.h"
#include "feed/parser/atom/constructs.h"
#include "feed/parser/common/corpus_testing.h"
#include "feed/parser/common/model_dump_testing.h"

namespace feed::parser::atom {
namespace {

using feed::testing::Doc;
using feed::testing::dump;
using feed::testing::html;
using feed::testing::makeText;
using feed::testing::plain;

// The value's dump, or "error: " and the display text of the failure.
template <typename T>
std::string outcome(const platform::Result<T, FeedError>& result) {
  // A failure and a value both end up as one string, so a table's single `expected` column can
  // hold either. A reader that fails where a value was expected shows its message in the mismatch
  // instead of stopping the test.
  if (!result) return "error: " + result.error().message();
  return dump(result.value());
}

// `rel` has no default here because the reader supplies one: a `link` element without the
// attribute is expected with "alternate", while `rel=""` is expected as an empty string. Each
// expectation therefore has to say which it means.
model::Link link(std::string href, std::optional<std::string> rel) {
  model::Link l;
  l.href = std::move(href);
  l.rel = std::move(rel);
  return l;
}

// An omitted `uri` or `email` is `nullopt`, meaning the element was absent or was cleared by a
// later empty one. The name is mandatory, since a person without one is expected as "unknown" and
// not as an empty name.
model::Person person(std::string name, std::optional<std::string> uri = {},
                     std::optional<std::string> email = {}) {
  return model::Person{std::move(name), std::move(uri), std::move(email)};
}

// `body` separates two results that are easy to confuse: `nullopt` for content that has no text at
// all, as with an empty `image/png` element, and "" for the text and XML branches, which read an
// empty element as an empty string.
model::Content content(std::optional<std::string> body, std::string_view type,
                       std::optional<std::string> src = {}) {
  model::Content c;
  c.body = std::move(body);
  // The parse result is dereferenced unchecked, so `type` must be a valid media type. Names such
  // as "html" are not; expectations for those have to pass "text/html".
  c.contentType = *platform::mediatype::parse(type);
  // Only `href` is filled in, so an expected `src` carries no "alternate" rel, unlike the links
  // built by `link`.
  if (src) {
    c.src = model::Link{};
    c.src->href = std::move(*src);
  }
  return c;
}

// Parses a whole Atom document as the driver does for `feed` and `entry`
// roots.
platform::Result<model::Feed, FeedError> readDocument(
    std::string_view xml, std::optional<std::string_view> source = {}) {
  // The document lives only for this call, while callers inspect the returned feed afterwards.
  // `source` is the URL that relative references resolve against; without it they are expected to
  // stay relative.
  Doc doc(xml, source);
  if (!doc.ok()) return platform::Err(FeedError::noFeedRoot());
  // Only `entry` is singled out; a root with any other name is read as a feed. The name is
  // compared without its prefix, which is why an `a:feed` root works in the namespace test.
  if (doc.root().name == "entry") return readAtomEntryDocument(doc.root());
  return readAtomFeed(doc.root());
}

// One row of a table-driven test. `source` comes last with a default so that rows which don't
// depend on a base URL can leave it out. `expected` owns its string because it is usually built at
// run time by `dump`.
struct ConstructCase {
  std::string_view xml;
  std::string expected;  // dump of the result, or "error: " and the message
  std::optional<std::string_view> source = std::nullopt;
};

// ---------------------------------------------------------------------------
// Text constructs

TEST(AtomText, TypesContentAndFailures) {
  // Text is trimmed at both ends only after the type has been accepted, and the type itself is
  // never trimmed. The message quotes it as written: `type=" html"` gives two spaces after
  // "content type", and `type=""` leaves the message ending in a space. An absent type, by
  // contrast, means plain text.
  const ConstructCase cases[] = {
      {"<title>A &amp; B</title>", dump(plain("A & B"))},
      {"<title type=\"text\">  Hi  </title>", dump(plain("Hi"))},
      {"<title>\n\t Hi\r\n</title>", dump(plain("Hi"))},
      // Unicode White_Space, not only ASCII: no-break and ideographic space.
      {"<title>\xC2\xA0Hi\xE3\x80\x80</title>", dump(plain("Hi"))},
      {"<title/>", dump(plain(""))},
      {"<title type=\"html\">&lt;b&gt;Hi&lt;/b&gt;</title>",
       dump(html("<b>Hi</b>"))},
      {"<title type=\"text\">&lt;b&gt;Hi&lt;/b&gt;</title>",
       dump(plain("<b>Hi</b>"))},
      {"<title type=\"html\"><![CDATA[<i>x</i> &amp; y]]></title>",
       dump(html("<i>x</i> &amp; y"))},
      // Child markup is re-serialised, prefixes dropped from element names.
      {"<summary type=\"xhtml\"> <div xmlns=\"http://www.w3.org/1999/xhtml\">"
       "<p>One<br/></p></div> </summary>",
       dump(html("<div xmlns=\"http://www.w3.org/1999/xhtml\"><p>One<br/>"
                 "</p></div>"))},
      {"<summary type=\"xhtml\" xmlns:x=\"http://www.w3.org/1999/xhtml\">"
       "<x:div>a</x:div></summary>",
       dump(html("<div>a</div>"))},
      // Only the three RFC 4287 names are text types, byte for byte.
      {"<title type=\"TEXT\">x</title>",
       "error: unable to parse feed: unsupported content type TEXT"},
      {"<title type=\"\">x</title>",
       "error: unable to parse feed: unsupported content type "},
      {"<title type=\" html\">x</title>",
       "error: unable to parse feed: unsupported content type  html"},
      {"<title type=\"text/html\">x</title>",
       "error: unable to parse feed: unsupported content type text/html"},
      {"<title>a<b>c</title>",
       "error: unable to parse XML: Parser error: Expecting </b> found "
       "</title>"},
  };
  // The trace adds the XML of the current row to any failure, as every row reports from the same
  // line. A failed ASSERT leaves the whole test, since there is no root to read; a failed EXPECT
  // lets the remaining rows run.
  for (const ConstructCase& c : cases) {
    SCOPED_TRACE(c.xml);
    Doc doc(c.xml);
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(outcome(readAtomText(doc.root())), c.expected);
  }
}

// ---------------------------------------------------------------------------
// Content

TEST(AtomContent, BranchesByType) {
  // The spelling of the type picks the branch, and the branch decides about trimming: `text` turns
  // " a " into "a", while `text/plain` is a media type and keeps the spaces. The XML types are
  // matched byte for byte too, so `application/XML` misses that branch, is parsed as an ordinary
  // media type and comes out in lower case as `application/xml` instead of `text/xml`. `TEXT` is
  // neither a known name nor a media type, so it fails.
  const ConstructCase cases[] = {
      {"<content> hi </content>", dump(content("hi", "text/plain"))},
      {"<content type=\"text\">a &lt; b</content>",
       dump(content("a < b", "text/plain"))},
      {"<content type=\"html\">&lt;p&gt;x&lt;/p&gt;</content>",
       dump(content("<p>x</p>", "text/html"))},
      {"<content type=\"xhtml\"><div><b>x</b></div></content>",
       dump(content("<div><b>x</b></div>", "text/html"))},
      // XML media types keep the markup but not the declared type.
      {"<content type=\"application/xhtml+xml\"> <p>x</p> </content>",
       dump(content("<p>x</p>", "text/xml"))},
      {"<content type=\"text/xml\"><a k=\"v\">t</a></content>",
       dump(content("<a k=\"v\">t</a>", "text/xml"))},
      {"<content type=\"application/xml\"/>", dump(content("", "text/xml"))},
      {"<content type=\"application/XML\">x</content>",
       dump(content("x", "application/xml"))},
      // Other media types: the first text chunk, untrimmed.
      {"<content type=\"image/png\">abc</content>",
       dump(content("abc", "image/png"))},
      {"<content type=\"text/plain\"> a </content>",
       dump(content(" a ", "text/plain"))},
      {"<content type=\"IMAGE/PNG\">abc</content>",
       dump(content("abc", "image/png"))},
      {"<content type=\"text/html; charset=UTF-8\">x</content>",
       dump(content("x", "text/html; charset=utf-8"))},
      {"<content type=\"image/png\">ab<x/>cd</content>",
       dump(content("ab", "image/png"))},
      {"<content type=\"not a type\">x</content>",
       "error: unable to parse feed: unsupported content type not a type"},
      {"<content type=\"TEXT\">x</content>",
       "error: unable to parse feed: unsupported content type TEXT"},
      {"<content type=\"\">x</content>",
       "error: unable to parse feed: unsupported content type "},
      {"<content type=\"html\">a<b></content>",
       "error: unable to parse XML: Parser error: Expecting </b> found "
       "</content>"},
  };
  for (const ConstructCase& c : cases) {
    SCOPED_TRACE(c.xml);
    // Each row gets its own document, so no namespace declaration or base URL can carry over from
    // one row to the next.
    Doc doc(c.xml);
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(outcome(readAtomContent(doc.root())), c.expected);
  }
}

// Atom 0.3 content constructs: `type` is a media type, `mode` says how the
// content is written. Titles and contents share the reader.
TEST(Atom03Content, TypesAndModes) {
  // `type` decides the resulting media type and `mode` only how the characters are obtained, so
  // the same body is expected from escaped text, CDATA and inline markup. Decoding base64 ignores
  // line breaks and accepts missing padding, as the row with `\r\n` shows. When decoding is not
  // possible the element does not fail; an unsupported type still does, whatever the mode.
  const ConstructCase cases[] = {
      {"<content> hi </content>", dump(content("hi", "text/plain"))},
      {"<content type=\"text/plain\">a &lt;b&gt;</content>",
       dump(content("a <b>", "text/plain"))},
      // Escaped markup is decoded once; so is escaped markup by default
      // (mode xml) when it is text.
      {"<content type=\"text/html\" mode=\"escaped\">&lt;p&gt;x&lt;/p&gt;"
       "</content>",
       dump(content("<p>x</p>", "text/html"))},
      {"<content type=\"text/html\" mode=\"escaped\"><![CDATA[<p>x</p>]]>"
       "</content>",
       dump(content("<p>x</p>", "text/html"))},
      {"<content type=\"text/html\"><p>x</p></content>",
       dump(content("<p>x</p>", "text/html"))},
      // Inline XHTML is HTML, as Atom 1.0's "xhtml"; other XML is text/xml.
      {"<content type=\"application/xhtml+xml\" mode=\"xml\">"
       "<div xmlns=\"http://www.w3.org/1999/xhtml\"><b>x</b></div></content>",
       dump(content("<div xmlns=\"http://www.w3.org/1999/xhtml\"><b>x</b>"
                    "</div>",
                    "text/html"))},
      {"<content type=\"application/rdf+xml\"><a>t</a></content>",
       dump(content("<a>t</a>", "text/xml"))},
      {"<content type=\"Text/HTML; Charset=UTF-8\">x</content>",
       dump(content("x", "text/html; charset=utf-8"))},
      // Atom 1.0's names are understood too.
      {"<content type=\"html\">&lt;i&gt;</content>",
       dump(content("<i>", "text/html"))},
      // Base64, with the line breaks and indentation feeds put into it.
      {"<content mode=\"base64\">\n  RXhhbXBsZSA8Yj5BdG9tPC9iPg==\n</content>",
       dump(content("Example <b>Atom</b>", "text/plain"))},
      {"<content type=\"text/html\" mode=\"base64\">PGI+\r\nPC9iPg</content>",
       dump(content("<b></b>", "text/html"))},
      {"<content mode=\"base64\">w6k=</content>",
       dump(content("\xC3\xA9", "text/plain"))},
      // Not base64, or not UTF-8 once decoded: the text as written.
      {"<content mode=\"base64\">not base64!</content>",
       dump(content("not base64!", "text/plain"))},
      {"<content mode=\"base64\">QQ=X</content>",
       dump(content("QQ=X", "text/plain"))},
      {"<content mode=\"base64\">Q</content>",
       dump(content("Q", "text/plain"))},
      {"<content mode=\"base64\">/w==</content>",
       dump(content("/w==", "text/plain"))},
      // A binary type keeps its base64, as Atom 1.0 does.
      {"<content type=\"image/png\" mode=\"base64\">iVBORw0K</content>",
       dump(content("iVBORw0K", "image/png"))},
      {"<content type=\"not a type\">x</content>",
       "error: unable to parse feed: unsupported content type not a type"},
      {"<content type=\"TEXT\">x</content>",
       "error: unable to parse feed: unsupported content type TEXT"},
      {"<content mode=\"escaped\">a<b></content>",
       "error: unable to parse XML: Parser error: Expecting </b> found "
       "</content>"},
  };
  for (const ConstructCase& c : cases) {
    SCOPED_TRACE(c.xml);
    // The third argument makes Atom 0.3 the default namespace, which the 0.3 readers expect for
    // unprefixed elements. There is no base URL, as none of these rows has a reference to resolve.
    Doc doc(c.xml, std::nullopt, xml::XmlNs::Atom03);
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(outcome(readAtom03Content(doc.root())), c.expected);
  }
  // The same as a text construct.
  Doc title("<title type=\"text/html\" mode=\"escaped\">A &amp;amp; B</title>");
  ASSERT_TRUE(title.ok());
  // The source holds `&amp;amp;`. The XML parser removes one level, which leaves `A &amp; B`, and
  // that is already the HTML text. A second round of decoding would give `A & B` and lose the
  // escaping that HTML needs.
  EXPECT_EQ(outcome(readAtom03Text(title.root())), dump(html("A &amp; B")));
}

// Out-of-line content (RFC 4287 section 4.1.3.2): an empty element with a
// src. It must not fail the parse, and src is kept in every branch.
TEST(AtomContent, OutOfLineSrc) {
  const std::string_view base = "http://example.com/blog/feed.atom";
  const ConstructCase cases[] = {
      {"<content type=\"image/png\" src=\"a.png\"/>",
       dump(
           content(std::nullopt, "image/png", "http://example.com/blog/a.png")),
       base},
      {"<content type=\"video/mp4\" src=\"v.mp4\"/>",
       dump(content(std::nullopt, "video/mp4", "v.mp4"))},
      {"<content type=\"text/html\" src=\"http://example.com/post.html\"/>",
       dump(
           content(std::nullopt, "text/html", "http://example.com/post.html"))},
      {"<content type=\"text/html\" src=\" HTTP://Example.com:80/p \"/>",
       dump(content(std::nullopt, "text/html", "http://example.com/p"))},
      // The text branches read their (empty) body as usual.
      {"<content src=\"/p\"/>",
       dump(content("", "text/plain", "http://example.com/p")), base},
      {"<content type=\"html\" src=\" p \"/>",
       dump(content("", "text/html", "p"))},
      {"<content type=\"application/atom+xml\" src=\"e.xml\"/>",
       dump(content("", "text/xml", "http://example.com/blog/e.xml")), base},
      // A src does not excuse an unknown type.
      {"<content type=\"bogus\" src=\"x\"/>",
       "error: unable to parse feed: unsupported content type bogus"},
  };
  for (const ConstructCase& c : cases) {
    SCOPED_TRACE(c.xml);
    // Rows without a source pass `nullopt`, which is what keeps `v.mp4` relative in the expected
    // value.
    Doc doc(c.xml, c.source);
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(outcome(readAtomContent(doc.root())), c.expected);
  }
}

TEST(AtomContent, XmlBaseResolvesSrc) {
  Doc doc(
      "<content xml:base=\"http://other.example/dir/\" type=\"audio/mpeg\" "
      "src=\"a.mp3\"/>",
      "http://example.com/");
  ASSERT_TRUE(doc.ok());
  EXPECT_EQ(outcome(readAtomContent(doc.root())),
            dump(content(std::nullopt, "audio/mpeg",
                         "http://other.example/dir/a.mp3")));
}

// ---------------------------------------------------------------------------
// Persons

TEST(AtomPerson, ChildrenAndDefaults) {
  // The last non-empty `name` wins, and "unknown" is used only when none had text. Values are kept
  // untrimmed, so " A " keeps its spaces. Only direct children count: the `name` inside `other`
  // must not become the person's name, while the `email` after it is still read.
  const ConstructCase cases[] = {
      {"<author/>", dump(person("unknown"))},
      {"<author>  </author>", dump(person("unknown"))},
      {"<author><name>A</name><name>B</name></author>", dump(person("B"))},
      {"<author><name> A </name><uri>http://a.example/</uri>"
       "<email>a@example.com</email></author>",
       dump(person(" A ", "http://a.example/", "a@example.com"))},
      // An empty child does not clear the name but clears uri and email.
      {"<author><name>A</name><name/><uri>u</uri><uri/><email>e</email>"
       "<email></email></author>",
       dump(person("A"))},
      {"<author><uri/><uri>u2</uri></author>", dump(person("unknown", "u2"))},
      // Any namespace, first text chunk only, nested elements skipped.
      {"<author><x:name xmlns:x=\"urn:x\">X</x:name></author>",
       dump(person("X"))},
      {"<author><name>A<b>B</b>C</name></author>", dump(person("A"))},
      {"<author><other><name>Z</name></other><email>e</email></author>",
       dump(person("unknown", std::nullopt, "e"))},
      {"<author><name>A</author>",
       "error: unable to parse XML: Parser error: Expecting </name> found "
       "</author>"},
  };
  for (const ConstructCase& c : cases) {
    SCOPED_TRACE(c.xml);
    Doc doc(c.xml);
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(outcome(readAtomPerson(doc.root())), c.expected);
  }
}

// ---------------------------------------------------------------------------
// Links, categories, images, generators: readers that never fail.

template <typename T>
std::string dumpOptional(const std::optional<T>& value) {
  // "nothing" means that the reader dropped the element, for example a link without `href`. The
  // caller then has nothing to add to its list, which differs from a value whose fields are empty.
  return value ? dump(*value) : std::string("nothing");
}

TEST(AtomLink, HrefResolutionAndAttributes) {
  // All the optional attributes at once, so that a mix-up between two of them shows in the dump.
  // The relative `a.mp3` is resolved against `site`.
  model::Link full = link("http://example.com/a.mp3", "enclosure");
  full.mediaType = "audio/mpeg";
  full.title = "Episode";
  full.hrefLang = "en";
  full.length = 12;
  // Three expectations for the same link that differ only in `length`. An unusable length removes
  // that field alone; the link itself is kept, because `href` is the only attribute it cannot do
  // without.
  model::Link withLength = link("x", "alternate");
  withLength.length = 12;
  model::Link noLength = link("x", "alternate");
  model::Link big = link("x", "alternate");
  // The largest value of an unsigned 64-bit integer, 2^64 - 1. The table pairs it with the same
  // number plus one, ending in 616, which must be dropped and not wrap round to 0.
  big.length = 18446744073709551615u;

  const std::string_view site = "http://example.com/";
  const ConstructCase cases[] = {
      {"<link href=\" /a \"/>", dump(link("http://example.com/a", "alternate")),
       site},
      {"<link href=\" /a \"/>", dump(link("/a", "alternate"))},
      {"<link href=\"HTTP://Example.COM:80/x/../y\"/>",
       dump(link("http://example.com/y", "alternate"))},
      // Not a URL and not relative: used as written, trimmed.
      {"<link href=\" http://[::1/ \"/>",
       dump(link("http://[::1/", "alternate")), site},
      {"<link href=\"\"/>", dump(link("http://example.com/", "alternate")),
       site},
      {"<link rel=\"enclosure\" type=\"audio/mpeg\" title=\"Episode\" "
       "hreflang=\"en\" length=\"12\" href=\"a.mp3\"/>",
       dump(full), site},
      {"<link href=\"x\" rel=\"\"/>", dump(link("x", ""))},
      {"<link href=\"x\" length=\"+12\"/>", dump(withLength)},
      {"<link href=\"x\" length=\"12a\"/>", dump(noLength)},
      {"<link href=\"x\" length=\" 12\"/>", dump(noLength)},
      {"<link href=\"x\" length=\"-1\"/>", dump(noLength)},
      {"<link href=\"x\" length=\"\"/>", dump(noLength)},
      {"<link href=\"x\" length=\"18446744073709551615\"/>", dump(big)},
      {"<link href=\"x\" length=\"18446744073709551616\"/>", dump(noLength)},
      // Attribute names are exact: no prefix, no case folding.
      {"<link atom:href=\"x\" xmlns:atom=\"http://www.w3.org/2005/Atom\"/>",
       "nothing"},
      {"<link HREF=\"x\"/>", "nothing"},
      {"<link rel=\"self\"/>", "nothing"},
  };
  for (const ConstructCase& c : cases) {
    SCOPED_TRACE(c.xml);
    Doc doc(c.xml, c.source);
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(dumpOptional(readAtomLink(doc.root())), c.expected);
  }
}

TEST(AtomCategory, TermTrimmedOthersAsWritten) {
  // The braces list term, scheme and label in that order, which differs from the attribute order
  // in some rows. `term=""` is present and gives a category with an empty term, whereas a category
  // without the attribute is dropped even when it has a label and text.
  const ConstructCase cases[] = {
      {"<category term=\" news \" label=\" News \"/>",
       dump(model::Category{"news", std::nullopt, " News "})},
      {"<category scheme=\" http://s.example/ \" term=\"a\"/>",
       dump(model::Category{"a", " http://s.example/ ", std::nullopt})},
      {"<category term=\"\"/>", dump(model::Category{"", {}, {}})},
      {"<category label=\"L\">text</category>", "nothing"},
  };
  for (const ConstructCase& c : cases) {
    SCOPED_TRACE(c.xml);
    Doc doc(c.xml);
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(dumpOptional(readAtomCategory(doc.root())), c.expected);
  }
}

TEST(AtomImage, UriResolution) {
  // Returns the dump and not the image, so that the result fits the `expected` column beside the
  // literal "nothing".
  auto image = [](std::string uri) {
    model::Image i;
    i.uri = std::move(uri);
    return dump(i);
  };
  const std::string_view base = "http://example.com/feed/";
  const ConstructCase cases[] = {
      {"<icon>favicon.ico</icon>", image("favicon.ico")},
      {"<icon>favicon.ico</icon>", image("http://example.com/feed/favicon.ico"),
       base},
      {"<logo>/logo.png</logo>", image("http://example.com/logo.png"), base},
      {"<logo>HTTPS://Example.com/l.png</logo>",
       image("https://example.com/l.png")},
      // Unlike links, an image URI that stays as written is not trimmed.
      {"<icon> a.png </icon>", image(" a.png ")},
      {"<icon>http://[bad/</icon>", image("http://[bad/"), base},
      {"<icon></icon>", "nothing"},
      {"<icon><x>a.png</x></icon>", "nothing"},
  };
  for (const ConstructCase& c : cases) {
    SCOPED_TRACE(c.xml);
    Doc doc(c.xml, c.source);
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(dumpOptional(readAtomImage(doc.root())), c.expected);
  }
}

TEST(AtomGenerator, TextAndAttributes) {
  // The text is the generator's name and is trimmed, while the attributes stay as written, so the
  // version " 2 " keeps its spaces. Without text there is no generator, even if a `uri` is given.
  // The braces list name, uri and version.
  const ConstructCase cases[] = {
      {"<generator uri=\"u\" version=\"1.0\"> Gen </generator>",
       dump(model::Generator{"Gen", "u", "1.0"})},
      {"<generator version=\" 2 \">G</generator>",
       dump(model::Generator{"G", std::nullopt, " 2 "})},
      {"<generator uri=\"u\"/>", "nothing"},
  };
  for (const ConstructCase& c : cases) {
    SCOPED_TRACE(c.xml);
    Doc doc(c.xml);
    ASSERT_TRUE(doc.ok());
    EXPECT_EQ(dumpOptional(readAtomGenerator(doc.root())), c.expected);
  }
}

// The version argument decides which names are recognised. It defaults to Atom 1.0, so a caller
// reading 0.3 has to pass it or the address is silently left out.
TEST(Atom03Constructs, UrlNamesThePersonAndGeneratorAddress) {
  Doc author(
      "<author><name>A</name><url>http://a.example/</url>"
      "<email>a@example.com</email></author>");
  ASSERT_TRUE(author.ok());
  // The 0.3 `url` lands in the same `uri` field that Atom 1.0 fills, so users of the model need
  // not know which version was read.
  EXPECT_EQ(outcome(readAtomPerson(author.root(), AtomVersion::Atom03)),
            dump(person("A", "http://a.example/", "a@example.com")));
  // Atom 1.0 has no `url` child.
  Doc author10("<author><name>A</name><url>http://a.example/</url></author>");
  ASSERT_TRUE(author10.ok());
  // The `url` child is skipped like an unknown element and does not fail the person: the name
  // survives and `uri` stays unset.
  EXPECT_EQ(outcome(readAtomPerson(author10.root())), dump(person("A")));

  Doc generator(
      "<generator url=\"http://g.example/\" version=\"2\">G</generator>");
  ASSERT_TRUE(generator.ok());
  // Here the address is an attribute, `url` in place of `uri`, and it is stored in the generator's
  // second field.
  EXPECT_EQ(
      dumpOptional(readAtomGenerator(generator.root(), AtomVersion::Atom03)),
      dump(model::Generator{"G", "http://g.example/", "2"}));
}

// ---------------------------------------------------------------------------
// Whole feeds

constexpr std::string_view kBlogFeed = R"(<?xml version="1.0" encoding="utf-8"?>
<feed xmlns="http://www.w3.org/2005/Atom" xml:lang="en">
  <title type="text">dive into mark</title>
  <subtitle type="html">A &lt;em&gt;lot&lt;/em&gt; of effort
    went into making this effortless</subtitle>
  <updated>2005-07-31T12:29:29Z</updated>
  <id>tag:example.org,2003:3</id>
  <link rel="alternate" type="text/html" hreflang="en" href="/"/>
  <link rel="self" type="application/atom+xml"
        href="http://example.org/feed.atom"/>
  <rights>Copyright (c) 2003, Mark Pilgrim</rights>
  <generator uri="http://www.example.com/" version="1.0">
    Example Toolkit
  </generator>
  <icon>/favicon.ico</icon>
  <logo>logo.png</logo>
  <category term="tech" scheme="http://example.org/cats" label="Technology"/>
  <author><name>Mark Pilgrim</name><uri>http://example.org/</uri>
    <email>f8dy@example.com</email></author>
  <contributor><name>Sam Ruby</name></contributor>
  <entry>
    <title>Atom draft-07 snapshot</title>
    <link rel="alternate" type="text/html"
          href="/2005/04/02/atom"/>
    <link rel="enclosure" type="audio/mpeg" length="1337"
          href="http://example.org/audio/ph34r_my_podcast.mp3"/>
    <id>tag:example.org,2003:3.2397</id>
    <updated>2005-07-31T12:29:29Z</updated>
    <published>2003-12-13T18:30:02Z</published>
    <author>
      <name>Mark Pilgrim</name>
    </author>
    <contributor><name>Joe Gregorio</name></contributor>
    <category term="atom"/>
    <summary>Snapshot</summary>
    <content type="xhtml" xml:lang="en"
             xml:base="http://diveintomark.org/">
      <div xmlns="http://www.w3.org/1999/xhtml"><p><i>[Update: The Atom draft is finished.]</i></p></div>
    </content>
    <rights type="html">&amp;copy; 2005</rights>
    <source><id>ignored</id><title>Ignored</title></source>
  </entry>
  <entry>
    <id>  tag:example.org,2003:3.2398  </id>
    <title type="html">Second &lt;b&gt;post&lt;/b&gt;</title>
    <link href="second"/>
    <pubDate>2003-12-13T18:30:02Z</pubDate>
    <content type="text/html" src="/2005/second.html"/>
  </entry>
</feed>
)";

TEST(AtomFeed, BlogFeedFieldByField) {
  // The feed's own URL serves as the base. The document uses `/`, `/favicon.ico`, `logo.png` and
  // `second`, so the absolute addresses expected below come from this argument.
  auto result = readDocument(kBlogFeed, "http://example.org/feed.atom");
  // The value may be read only after success, so this check has to stop the test. Streaming the
  // error works because the message is evaluated only when the assertion fails.
  ASSERT_TRUE(result) << result.error().message();
  const model::Feed& feed = result.value();

  // The expected feed is built from scratch and compared as a whole. A field that is not set here
  // is thereby asserted to be unset as well, for instance when a new element starts to be read.
  model::Feed expected(model::FeedType::Atom);
  expected.id = "tag:example.org,2003:3";
  expected.title = plain("dive into mark");
  // Only the ends are trimmed. The line break and the four spaces of indentation inside the
  // subtitle belong to the text and must survive, which makes this value depend on the layout of
  // the raw string above.
  expected.description =
      html("A <em>lot</em> of effort\n    went into making this effortless");
  // Seconds since 1970 in UTC: 2005-07-31 is day 12995, and 12995 * 86400 + 44969 (12:29:29) =
  // 1122812969.
  expected.updated = model::Timestamp{1122812969, 0};
  model::Link alternate = link("http://example.org/", "alternate");
  alternate.mediaType = "text/html";
  alternate.hrefLang = "en";
  model::Link self = link("http://example.org/feed.atom", "self");
  self.mediaType = "application/atom+xml";
  // Document order, not grouped by rel. Swapping the two would change the dump.
  expected.links = {alternate, self};
  expected.rights = plain("Copyright (c) 2003, Mark Pilgrim");
  // The name stands on a line of its own in the document; the surrounding line breaks and
  // indentation are trimmed away.
  expected.generator =
      model::Generator{"Example Toolkit", "http://www.example.com/", "1.0"};
  // The optional needs a value before its `uri` can be assigned through `->`; the same goes for
  // the logo below.
  expected.icon = model::Image{};
  expected.icon->uri = "http://example.org/favicon.ico";
  expected.logo = model::Image{};
  expected.logo->uri = "http://example.org/logo.png";
  expected.categories = {
      model::Category{"tech", "http://example.org/cats", "Technology"}};
  expected.authors = {
      person("Mark Pilgrim", "http://example.org/", "f8dy@example.com")};
  expected.contributors = {person("Sam Ruby")};

  model::Entry first;
  // The entry also holds a `source` element with its own `id` and `title`, placed after the real
  // ones. If its children were read as the entry's, the later "ignored" would replace this id.
  first.id = "tag:example.org,2003:3.2397";
  first.title = plain("Atom draft-07 snapshot");
  model::Link entryAlternate =
      link("http://example.org/2005/04/02/atom", "alternate");
  entryAlternate.mediaType = "text/html";
  model::Link enclosure =
      link("http://example.org/audio/ph34r_my_podcast.mp3", "enclosure");
  enclosure.mediaType = "audio/mpeg";
  enclosure.length = 1337;
  first.links = {entryAlternate, enclosure};
  first.updated = model::Timestamp{1122812969, 0};
  // 2003-12-13T18:30:02Z: day 12399 * 86400 + 66602 seconds = 1071340202.
  first.published = model::Timestamp{1071340202, 0};
  first.authors = {person("Mark Pilgrim")};
  first.contributors = {person("Joe Gregorio")};
  first.categories = {model::Category{"atom", std::nullopt, std::nullopt}};
  first.summary = plain("Snapshot");
  // The white space around the `div` is dropped, and the type becomes `text/html` although the
  // document says `xhtml`. The `xml:base` on the element leaves the markup unchanged.
  first.content = content(
      "<div xmlns=\"http://www.w3.org/1999/xhtml\"><p><i>[Update: The Atom "
      "draft is finished.]</i></p></div>",
      "text/html");
  // The document has `&amp;copy;`. XML decoding yields `&copy;`, and the HTML entity is left for
  // whoever renders the text.
  first.rights = html("&copy; 2005");

  model::Entry second;
  // Identifiers are kept exactly as written, including the spaces at both ends, unlike the titles
  // and summaries that go through the text reader.
  second.id = "  tag:example.org,2003:3.2398  ";
  second.title = html("Second <b>post</b>");
  second.links = {link("http://example.org/second", "alternate")};
  // This date comes from a `pubDate` element, which is not an Atom name but is accepted within an
  // entry as the publication date.
  second.published = model::Timestamp{1071340202, 0};
  // The element is empty and has a `src`, so the body is absent and not "". The address is
  // resolved against the feed's URL.
  second.content =
      content(std::nullopt, "text/html", "http://example.org/2005/second.html");
  expected.entries = {first, second};

  // Comparing dumps gives a readable difference by field when something is off, rather than just a
  // statement that two feeds differ.
  EXPECT_EQ(dump(feed), dump(expected));
}

// A channel feed with a foreign vocabulary: `yt:` elements stand between the Atom ones and are to
// be skipped, and the media data sits in a single group. The prefix test cuts this string at every
// length, so additions to it are exercised there too.
constexpr std::string_view kVideoChannel =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<feed xmlns:yt="http://www.youtube.com/xml/schemas/2015"
      xmlns:media="http://search.yahoo.com/mrss/"
      xmlns="http://www.w3.org/2005/Atom">
 <link rel="self" href="http://www.example.com/feeds/videos.xml?channel_id=UC1"/>
 <id>yt:channel:UC1</id>
 <yt:channelId>UC1</yt:channelId>
 <title>Channel</title>
 <link rel="alternate" href="https://www.example.com/channel/UC1"/>
 <author>
  <name>Channel</name>
  <uri>https://www.example.com/channel/UC1</uri>
 </author>
 <published>2015-01-01T00:00:00+00:00</published>
 <entry>
  <id>yt:video:v1</id>
  <yt:videoId>v1</yt:videoId>
  <title>First video</title>
  <link rel="alternate" href="https://www.example.com/watch?v=v1"/>
  <author><name>Channel</name></author>
  <published>2024-03-01T10:00:00+00:00</published>
  <media:group>
   <media:title>First video</media:title>
   <media:content url="https://www.example.com/v/v1?version=3"
                  type="application/x-shockwave-flash" width="640" height="390"/>
   <media:thumbnail url="https://i.example.com/vi/v1/hqdefault.jpg"
                    width="480" height="360"/>
   <media:description>About the
first video.</media:description>
   <media:community>
    <media:starRating count="25" average="4.80" min="1" max="5"/>
    <media:statistics views="1234"/>
   </media:community>
  </media:group>
 </entry>
</feed>
)";

TEST(AtomFeed, VideoChannelWithMediaGroup) {
  // No source is given, because every address in the document is already absolute.
  auto result = readDocument(kVideoChannel);
  ASSERT_TRUE(result) << result.error().message();

  model::Feed expected(model::FeedType::Atom);
  expected.id = "yt:channel:UC1";
  expected.title = plain("Channel");
  // The `self` link comes first in the document, with an id and a title between it and the second
  // one. Links are collected in that order wherever they stand among the other children.
  expected.links = {
      link("http://www.example.com/feeds/videos.xml?channel_id=UC1", "self"),
      link("https://www.example.com/channel/UC1", "alternate")};
  expected.authors = {person("Channel", "https://www.example.com/channel/UC1")};
  // A feed-level `published` is not an Atom feed element: not read.

  model::Entry entry;
  entry.id = "yt:video:v1";
  entry.title = plain("First video");
  entry.links = {link("https://www.example.com/watch?v=v1", "alternate")};
  entry.authors = {person("Channel")};
  // 2024-03-01T10:00:00 with the offset `+00:00`, which means the same instant as `Z`: day 19783 *
  // 86400 + 36000 = 1709287200.
  entry.published = model::Timestamp{1709287200, 0};
  // The group's children fill one media object: the content and the thumbnail go into lists, while
  // title, description and community are single fields.
  model::MediaObject group;
  group.title = plain("First video");
  model::MediaContent video;
  video.url = "https://www.example.com/v/v1?version=3";
  video.contentType =
      *platform::mediatype::parse("application/x-shockwave-flash");
  video.width = 640;
  video.height = 390;
  group.content = {video};
  model::MediaThumbnail thumbnail;
  thumbnail.image.uri = "https://i.example.com/vi/v1/hqdefault.jpg";
  thumbnail.image.width = 480;
  thumbnail.image.height = 360;
  group.thumbnails = {thumbnail};
  group.description = plain("About the\nfirst video.");
  model::MediaCommunity community;
  // Written "4.80" in the document. It is read as a number, so the trailing zero makes no
  // difference to the dump.
  community.starsAvg = 4.8;
  community.starsCount = 25;
  community.starsMin = 1;
  community.starsMax = 5;
  community.statsViews = 1234;
  group.community = community;
  // The group is the only object. No `media:content` stands directly in the entry, so no
  // additional entry-level object is appended after it.
  entry.media = {group};
  expected.entries = {entry};

  EXPECT_EQ(dump(result.value()), dump(expected));
}

// Repeated elements: single fields take the last, lists keep all, and an
// element that yields nothing clears (icon, logo, generator, bad dates) or
// keeps (id and dates without text) as the rules say.
TEST(AtomFeed, RepeatedElements) {
  // Each line of the document tests one rule. `<id/>` and `<updated/>` have no text and leave the
  // earlier value alone, but the empty icon and the generator without a name wipe out theirs.
  // Links without `href` and categories without `term` add nothing, the repeated category is not
  // merged, and the empty author still counts as a person.
  auto result = readDocument(R"(<feed>
    <id>first</id><id>second</id><id/>
    <title>One</title><title type="html">Two</title>
    <updated>2005-07-31T12:29:29Z</updated><updated/>
    <icon>a.ico</icon><icon></icon>
    <logo>a.png</logo><logo>b.png</logo>
    <generator>G</generator><generator uri="u"/>
    <link href="a"/><link rel="x"/><link href="b"/>
    <category term="t"/><category/><category term="t"/>
    <author/><author><name>B</name></author>
  </feed>)");
  ASSERT_TRUE(result) << result.error().message();
  // `icon` and `generator` are left unset on purpose: both had a valid first value that the second
  // element cleared.
  model::Feed expected(model::FeedType::Atom);
  expected.id = "second";
  expected.title = html("Two");
  expected.updated = model::Timestamp{1122812969, 0};
  expected.logo = model::Image{};
  expected.logo->uri = "b.png";
  expected.links = {link("a", "alternate"), link("b", "alternate")};
  expected.categories = {model::Category{"t", {}, {}},
                         model::Category{"t", {}, {}}};
  expected.authors = {person("unknown"), person("B")};
  EXPECT_EQ(dump(result.value()), dump(expected));

  // The counterpart of the `<updated/>` above: text that is present but is no date clears the
  // earlier date, whereas an element without text keeps it.
  auto cleared = readDocument(
      "<feed><updated>2005-07-31T12:29:29Z</updated>"
      "<updated>yesterday</updated></feed>");
  ASSERT_TRUE(cleared);
  EXPECT_FALSE(cleared.value().updated.has_value());
}

// The entries of one feed are read one after the other with the same
// lists: each keeps only its own categories and media.
TEST(AtomFeed, EntriesKeepTheirOwnLists) {
  // The first entry has the longest lists and the second has none, so anything left over from the
  // first would appear in the second. The third checks that the lists still fill correctly after
  // an entry that left them empty.
  auto result =
      readDocument(R"(<feed xmlns:media="http://search.yahoo.com/mrss/">
    <entry><category term="a"/><category term="b"/><category term="c"/>
      <media:content url="http://m.example/1"/>
      <media:thumbnail url="t.jpg"/></entry>
    <entry><media:thumbnail url="t.jpg"/></entry>
    <entry><category term="d"/>
      <media:group><media:content url="http://m.example/2"/></media:group>
    </entry>
  </feed>)");
  ASSERT_TRUE(result) << result.error().message();
  const std::vector<model::Entry>& entries = result.value().entries;
  // The loop below indexes two arrays of three by entry number, so a different count must stop the
  // test here.
  ASSERT_EQ(entries.size(), 3u);
  auto category = [](std::string term) {
    return model::Category{std::move(term), {}, {}};
  };
  // Hides the namespace-level `content` helper within this test. This one builds a whole media
  // object holding a single content with just a URL.
  auto content = [](std::string url) {
    model::MediaObject object;
    object.content.emplace_back().url = std::move(url);
    return object;
  };
  model::MediaObject first = content("http://m.example/1");
  // The thumbnail joins the first entry's object because that entry also has a `media:content`.
  // With no source given, `t.jpg` stays relative.
  first.thumbnails.emplace_back().image.uri = "t.jpg";
  const std::vector<model::Category> categories[] = {
      {category("a"), category("b"), category("c")}, {}, {category("d")}};
  // The second entry is expected to have no media at all: its lone thumbnail does not make an
  // object, nor may it be attached to the object of a neighbouring entry.
  const std::vector<model::MediaObject> media[] = {
      {first}, {}, {content("http://m.example/2")}};
  // Comparing list by list, with the index as trace, points to the entry that picked up foreign
  // items; a dump of the whole feed would bury it.
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(dump(entries[i].categories), dump(categories[i]));
    EXPECT_EQ(dump(entries[i].media), dump(media[i]));
  }
}

TEST(AtomFeed, Namespaces) {
  // No namespace declaration at all: unbound elements take the default.
  auto bare = readDocument("<feed><title>T</title><entry/></feed>");
  ASSERT_TRUE(bare);
  EXPECT_EQ(dump(bare.value().title), dump(plain("T")));
  // An empty `entry` still counts as an entry, and none of its missing children is an error.
  EXPECT_EQ(bare.value().entries.size(), 1u);

  // A prefixed Atom root and children.
  auto prefixed = readDocument(
      "<a:feed xmlns:a=\"http://www.w3.org/2005/Atom\"><a:title>T</a:title>"
      "<title>unbound</title></a:feed>");
  ASSERT_TRUE(prefixed);
  // The unprefixed `title` has no namespace declared for it, so it takes the reader's default and
  // counts as Atom alongside `a:title`. Both set the same field and the later one wins, so "T" is
  // replaced.
  EXPECT_EQ(dump(prefixed.value().title), dump(plain("unbound")));

  // readAtomFeed reads Atom 1.0 only: in an Atom 0.3 document (which the
  // driver gives to readAtom03Feed) every child is in another namespace.
  auto old = readDocument(
      "<feed xmlns=\"http://purl.org/atom/ns#\"><title>T</title><entry>"
      "<title>E</title></entry></feed>");
  ASSERT_TRUE(old);
  // A document in a foreign namespace is no failure: each child is skipped and an empty Atom feed
  // is left. A caller that picks the wrong reader therefore gets no error to notice it by.
  EXPECT_EQ(dump(old.value()), dump(model::Feed(model::FeedType::Atom)));

  // Extension elements are skipped with their content, even when they hold
  // Atom elements.
  auto ext = readDocument(
      "<feed xmlns:x=\"urn:x\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
      "<x:wrap><title>inner</title></x:wrap><dc:title>DC</dc:title>"
      "<language>en</language></feed>");
  ASSERT_TRUE(ext);
  // The `title` inside `x:wrap` would be Atom by its namespace, but it goes with its skipped
  // parent. `language` has no prefix and so counts as Atom, yet it is not a name the feed reader
  // knows.
  EXPECT_EQ(dump(ext.value()), dump(model::Feed(model::FeedType::Atom)));
}

TEST(AtomEntry, MediaObjects) {
  // A lone thumbnail or title outside a group does not make an object.
  auto lone = readDocument(
      "<entry xmlns:media=\"http://search.yahoo.com/mrss/\">"
      "<media:thumbnail url=\"t.jpg\"/><media:title>T</media:title></entry>");
  ASSERT_TRUE(lone);
  // An entry root is returned as a feed, so the entry has to be taken from the list, and its
  // presence checked before indexing.
  ASSERT_EQ(lone.value().entries.size(), 1u);
  EXPECT_TRUE(lone.value().entries[0].media.empty());

  // Groups come first, in order; the entry-level object last, whatever the
  // document order.
  auto mixed = readDocument(
      "<entry xmlns:media=\"http://search.yahoo.com/mrss/\">"
      "<media:content url=\"http://example.com/top.mp4\"/>"
      "<media:thumbnail url=\"t.jpg\"/>"
      "<media:group><media:content url=\"http://example.com/g1.mp4\"/>"
      "</media:group><media:group/></entry>");
  ASSERT_TRUE(mixed) << mixed.error().message();
  const auto& media = mixed.value().entries[0].media;
  // Three objects: the filled group, the empty group and the entry-level object. The size is
  // asserted first because the lines below index into the list.
  ASSERT_EQ(media.size(), 3u);
  ASSERT_EQ(media[0].content.size(), 1u);
  EXPECT_EQ(media[0].content[0].url, "http://example.com/g1.mp4");
  // A group makes an object even when it is empty. The condition that there be at least one
  // content applies only to the elements outside groups.
  EXPECT_EQ(dump(media[1]), dump(model::MediaObject{}));
  ASSERT_EQ(media[2].content.size(), 1u);
  EXPECT_EQ(media[2].content[0].url, "http://example.com/top.mp4");
  // The thumbnail stands directly in the entry and belongs to the entry-level object, not to the
  // group that follows it.
  ASSERT_EQ(media[2].thumbnails.size(), 1u);
  EXPECT_EQ(media[2].thumbnails[0].image.uri, "t.jpg");
}

TEST(AtomEntry, DatesAndIgnoredChildren) {
  // `published` and `pubDate` write to the same field, so the later element wins whichever name it
  // has. The unreadable `updated` leaves that date unset without failing the entry. The children
  // of `source` and the `x:title` must leave no trace.
  auto result = readDocument(R"(<entry>
    <published>2005-07-31T12:29:29Z</published>
    <pubDate>2003-12-13T18:30:02Z</pubDate>
    <updated>not a date</updated>
    <source><id>s</id><title>S</title><link href="s"/></source>
    <x:title xmlns:x="urn:x">X</x:title>
  </entry>)");
  ASSERT_TRUE(result) << result.error().message();
  model::Feed expected(model::FeedType::Atom);
  model::Entry entry;
  // The date of `pubDate` (2003), not that of `published` (2005), because it comes second in the
  // document.
  entry.published = model::Timestamp{1071340202, 0};
  expected.entries = {entry};
  EXPECT_EQ(dump(result.value()), dump(expected));
}

TEST(AtomEntryDocument, OneEntryAndNothingElse) {
  auto result = readDocument(
      "<entry xmlns=\"http://www.w3.org/2005/Atom\"><id>e1</id>"
      "<title>Entry</title><link href=\"/e1\"/></entry>",
      "http://example.com/entries/e1.atom");
  ASSERT_TRUE(result) << result.error().message();
  // Nothing from the entry is copied up to the feed: its title and id appear in the entry alone,
  // and the feed has only its type and the list.
  model::Feed expected(model::FeedType::Atom);
  model::Entry entry;
  entry.id = "e1";
  entry.title = plain("Entry");
  entry.links = {link("http://example.com/e1", "alternate")};
  expected.entries = {entry};
  EXPECT_EQ(dump(result.value()), dump(expected));

  // The smallest possible document. It gives a feed with one entry whose fields are all unset; no
  // id, title or date is made up for it.
  auto empty = readDocument("<entry/>");
  ASSERT_TRUE(empty);
  ASSERT_EQ(empty.value().entries.size(), 1u);
  EXPECT_EQ(dump(empty.value().entries[0]), dump(model::Entry{}));
}

// The first failure anywhere ends the read with its own message.
TEST(AtomFeed, FailuresPropagate) {
  // The failures start at different depths, from the feed's own title to a name inside an entry's
  // author, and reach the caller with the same wording. An unsupported type fails even on an empty
  // element, as with `Html`. In the truncated row `title` is closed while `feed` and `entry` are
  // still open, hence depth 2.
  const ConstructCase cases[] = {
      {"<feed><title type=\"TEXT\">x</title></feed>",
       "error: unable to parse feed: unsupported content type TEXT"},
      {"<feed><entry><summary type=\"Html\"/></entry></feed>",
       "error: unable to parse feed: unsupported content type Html"},
      {"<entry><content type=\"x y\">a</content></entry>",
       "error: unable to parse feed: unsupported content type x y"},
      {"<entry xmlns:media=\"http://search.yahoo.com/mrss/\"><media:group>"
       "<media:title type=\"text\">t</media:title></media:group></entry>",
       "error: unable to parse feed: unsupported content type text"},
      {"<entry xmlns:media=\"http://search.yahoo.com/mrss/\">"
       "<media:description type=\"xhtml\">t</media:description></entry>",
       "error: unable to parse feed: unsupported content type xhtml"},
      {"<feed><entry><author><name>x</author></entry></feed>",
       "error: unable to parse XML: Parser error: Expecting </name> found "
       "</author>"},
      {"<feed><entry><title>t</title>",
       "error: unable to parse XML: Parser error: Unexpected EOF during "
       "reading documented terminated at depth 2"},
      // An invalid absolute xml:base inside the document is an error.
      {"<feed><entry xml:base=\"http://exa mple.com/\"/></feed>",
       "error: unable to parse XML: Url error: invalid domain character"},
      // Skipped content is still checked by the element reader.
      {"<feed><x:y xmlns:x=\"urn:x\"><a></b></x:y></feed>",
       "error: unable to parse XML: Parser error: Expecting </a> found </b>"},
  };
  for (const ConstructCase& c : cases) {
    SCOPED_TRACE(c.xml);
    // Goes through `readDocument`, because the table mixes `feed` and `entry` roots.
    EXPECT_EQ(outcome(readDocument(c.xml)), c.expected);
  }
}

// Message prefixes the readers may fail with.
bool isKnownFailure(const std::string& message) {
  for (std::string_view prefix :
       {"unable to parse XML: Parser error: ",
        "unable to parse XML: Url error: ",
        "unable to parse feed: unsupported content type ",
        "unable to parse feed: missing content element "}) {
    // Compares only the first `prefix.size()` characters. A message shorter than the prefix simply
    // compares unequal, so no length check is needed beforehand.
    if (message.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

// Every prefix of a valid document reads to a feed or to a clean failure.
TEST(AtomFeed, EveryPrefixFailsCleanly) {
  for (std::string_view document : {kBlogFeed, kVideoChannel}) {
    // `<=` is deliberate: the range runs from the empty string to the complete document, both
    // included.
    for (size_t length = 0; length <= document.size(); ++length) {
      // A very short prefix ends before the root's start tag is complete. The flag tells the
      // helper that this can happen here, and the check below then passes over such lengths.
      Doc doc(document.substr(0, length), std::nullopt, xml::XmlNs::Atom,
              /*mayLackRoot=*/true);
      if (!doc.ok()) continue;  // no root yet: the driver's concern
      // Called directly and not through `readDocument`, since both documents have a `feed` root
      // and the `Doc` was opened with the special flag.
      auto result = readAtomFeed(doc.root());
      // Success is accepted without looking at the value, because a prefix that lacks only the
      // line break after `</feed>` is still a complete document. The length in the message tells
      // where to cut to repeat a failure.
      if (!result) {
        EXPECT_TRUE(isKnownFailure(result.error().message()))
            << length << ": " << result.error().message();
      }
    }
  }
}

// The Atom documents of the shared corpus: each reads to a feed or fails
// with one of the system's messages.
TEST(AtomCorpus, EveryAtomDocumentReadsOrFailsCleanly) {
  // The macro is joined to the path by literal concatenation, so it has to expand to a string
  // literal.
  const std::string root = FEED_SHARED_DIR "/corpus/";
  std::ifstream index(root + "index.tsv");
  if (!index) FEED_SKIP_WITHOUT_CORPUS("no corpus at " << root);
  // Outcomes by label. The map is ordered, so the summary printed at the end has the same order on
  // every run.
  std::map<std::string, int> counts;
  std::string line;
  while (std::getline(index, line)) {
    std::vector<std::string> columns;
    std::stringstream row(line);
    for (std::string column; std::getline(row, column, '\t');) {
      columns.push_back(column);
    }
    // The index has tab-separated columns: the first is the file's path below the corpus
    // directory, the third its format. Rows with fewer than three columns are passed over before
    // the third is touched.
    if (columns.size() < 3 || columns[2] != "atom") continue;
    // Binary mode keeps the bytes as they are. Translating line ends would change the input that
    // the reader is to be tested on.
    std::ifstream file(root + columns[0], std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    // A named string declared before the source, so it outlives the source that is opened on it.
    const std::string input = bytes.str();
    auto opened = xml::ElementSource::open(input, std::nullopt);
    ASSERT_TRUE(opened);
    auto rootElement = opened.value()->root();
    // Two separate cases: reading up to the root can fail, or it can succeed with a null pointer.
    // Both are counted and neither fails the test, as no Atom reader has been involved yet.
    if (!rootElement || !rootElement.value()) {
      ++counts["no root element"];
      continue;
    }
    xml::Element& element = *rootElement.value();
    // Has to happen before the children are read, because unprefixed elements of a document
    // without declarations would otherwise not count as Atom and would be skipped.
    opened.value()->setDefaultNamespace(xml::XmlNs::Atom);
    // Chosen by the root's local name alone, so a root in another Atom namespace also goes to the
    // 1.0 readers. The last branch wraps its error in a full `Result` because the branches of a
    // conditional expression need a common type.
    platform::Result<model::Feed, FeedError> result =
        element.name == "feed"    ? readAtomFeed(element)
        : element.name == "entry" ? readAtomEntryDocument(element)
                                  : platform::Result<model::Feed, FeedError>(
                                        platform::Err(FeedError::noFeedRoot()));
    if (result) {
      ++counts["read"];
      continue;
    }
    const std::string message = result.error().message();
    // Set apart before the check below, since this message is not among the known prefixes and
    // would be reported as a failure although it was produced by the selection above.
    if (message == FeedError::noFeedRoot().message()) {
      ++counts["other root"];
      continue;
    }
    EXPECT_TRUE(isKnownFailure(message)) << columns[0] << ": " << message;
    // Groups messages by kind. Position 22 lies beyond the first colon, which is at 19 after
    // "unable to parse XML" and at 20 after "unable to parse feed". For a parser error the next
    // colon ends the label at "unable to parse XML: Parser error". Where no further colon exists,
    // `find` returns `npos` and the entire message becomes the label.
    ++counts[message.substr(0, message.find(':', 22))];
  }
  for (const auto& [what, count] : counts) {
    std::cout << "  " << what << ": " << count << "\n";
  }
  // Guards against a corpus in which every file fails in a known way, which the loop alone would
  // accept. Indexing creates a zero if nothing was read, so the check fails in the ordinary
  // manner, and the summary has already been printed by then.
  EXPECT_GT(counts["read"], 0);
}

}  // namespace
}  // namespace feed::parser::atom
