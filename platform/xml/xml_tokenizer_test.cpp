// Tests of the XML pull tokenizer, the decoders and entity expansion.
#include "platform/xml/xml_tokenizer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/xml/find_byte.h"
#include "platform/xml/xml_text.h"

namespace platform::xml {
namespace {

// Appends the parts one by one (GCC 12 misreads a long operator+ chain at
// -O3 as an overlapping copy).
void append(std::string& out, std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts) out.append(part);
}

// Walks `doc` (from an exact-size heap copy, so that ASan sees over-reads)
// and renders every token; an error ends the trace with "ERR:" and its text.
// With `withNs` each start tag shows its namespace resolution.
std::string trace(std::string_view doc, bool withNs = false) {
  std::unique_ptr<char[]> copy(new char[doc.size()]);
  std::copy(doc.begin(), doc.end(), copy.get());
  Tokenizer tokenizer(std::string_view(copy.get(), doc.size()));
  std::string out;
  for (int guard = 0; guard < 10000; ++guard) {
    auto token = tokenizer.next();
    if (!out.empty()) out += ' ';
    if (!token) {
      append(out, {"ERR:", token.error().message()});
      // Errors are sticky.
      auto again = tokenizer.next();
      EXPECT_FALSE(again.ok());
      if (!again.ok()) {
        EXPECT_EQ(again.error().message(), token.error().message());
      }
      return out;
    }
    const Token& t = *token;
    switch (t.kind) {
      case TokenKind::StartTag:
        append(out, {"<", t.name});
        for (const RawAttribute& a : tokenizer.attributes()) {
          append(out, {" ", a.name, "=", a.value});
          if (a.malformed) out += "!";
        }
        if (withNs) {
          if (t.ns == NsResolution::Bound) {
            append(out, {" {", t.nsUri, "}"});
          } else {
            out +=
                t.ns == NsResolution::Unbound ? " {unbound}" : " {undeclared}";
          }
        }
        out += ">";
        break;
      case TokenKind::EndTag:
        append(out, {"</", t.name, ">"});
        break;
      case TokenKind::Text:
        append(out, {"T[", t.content, "]"});
        break;
      case TokenKind::CData:
        append(out, {"C[", t.content, "]"});
        break;
      case TokenKind::Comment:
        append(out, {"#[", t.content, "]"});
        break;
      case TokenKind::Declaration:
        append(out, {"?xml[", t.content, "]"});
        break;
      case TokenKind::ProcessingInstruction:
        append(out, {"?[", t.content, "]"});
        break;
      case TokenKind::DocType:
        append(out, {"D[", t.content, "]"});
        break;
      case TokenKind::End:
        out += "END";
        EXPECT_EQ(tokenizer.next()->kind, TokenKind::End);
        return out;
    }
  }
  ADD_FAILURE() << "no end of input";
  return out;
}

struct Case {
  std::string_view doc;
  std::string_view expected;
};

void checkAll(const std::vector<Case>& cases, bool withNs = false) {
  for (const Case& c : cases) {
    EXPECT_EQ(trace(c.doc, withNs), c.expected) << "document: " << c.doc;
  }
}

TEST(XmlTokenizer, Tokens) {
  checkAll({
      {"", "END"},
      {"<a/>", "<a> </a> END"},
      {"<a></a>", "<a> </a> END"},
      {"<a>  x y \n</a>", "<a> T[  x y \n] </a> END"},
      {"  <a>b</a>  ", "T[  ] <a> T[b] </a> T[  ] END"},
      {"<a><b/><c>t</c></a>", "<a> <b> </b> <c> T[t] </c> </a> END"},
      {"<a>x<![CDATA[y<&]]>z</a>", "<a> T[x] C[y<&] T[z] </a> END"},
      {"<a><![CDATA[]]></a>", "<a> C[] </a> END"},
      {"<a><!-- a -- b --></a>", "<a> #[ a -- b ] </a> END"},
      {"<a><!----></a>", "<a> #[] </a> END"},
      {"<?xml version=\"1.0\"?><a/>", "?xml[xml version=\"1.0\"] <a> </a> END"},
      {"<a><?php echo 1 ?></a>", "<a> ?[php echo 1 ] </a> END"},
      {"<a>x > y</a>", "<a> T[x > y] </a> END"},
      {"<a >t</a >", "<a> T[t] </a> END"},
      {"<a>t</a \t\r\n>", "<a> T[t] </a> END"},
      {"<p:a></p:a>", "<p:a> </p:a> END"},
      {"\xEF\xBB\xBF<a/>", "<a> </a> END"},
      // A declaration after a byte-order mark is still the declaration.
      {"\xEF\xBB\xBF<?xml version='1.0'?><a/>",
       "?xml[xml version='1.0'] <a> </a> END"},
      // Only the first construct can be the declaration.
      {"<a/><?xml x?>", "<a> </a> ?[xml x] END"},
      {"<?xml-stylesheet href='s'?><a/>",
       "?[xml-stylesheet href='s'] <a> </a> END"},
      // Two roots are tokens like any others; the reader above decides.
      {"<a/><b/>", "<a> </a> <b> </b> END"},
  });
}

TEST(XmlTokenizer, Attributes) {
  checkAll({
      {"<a x=\"1\" y='2'/>", "<a x=1 y=2> </a> END"},
      {"<a x = \"1\"\ny\t=\t'2'>", "<a x=1 y=2> END"},
      {"<a x=\"a>b\" y='\"'>", "<a x=a>b y=\"> END"},
      {"<a x=\"&amp;&nbsp;\"/>", "<a x=&amp;&nbsp;> </a> END"},
      {"<a x=\"\"/>", "<a x=> </a> END"},
      // A duplicate is reported on the later attribute only.
      {"<a x=\"1\" y=\"2\" x=\"3\"/>", "<a x=1 y=2 x=3!> </a> END"},
      {"<a x=\"1\" x=\"2\" x=\"3\"/>", "<a x=1 x=2! x=3!> </a> END"},
      // Names differing by prefix are different attributes.
      {"<a p:x=\"1\" x=\"2\"/>", "<a p:x=1 x=2> </a> END"},
      {"<a x y=\"1\"/>", "<a x=! y=1> </a> END"},
      {"<a x=1 y=\"2\"/>", "<a x=1! y=2> </a> END"},
      {"<a x=\"1\"y=\"2\"/>", "<a x=1 y=2> </a> END"},
  });
}

// Duplicates on tags with more attributes than are compared one by one,
// where the names go through a hash set: the same outcome as on short tags.
TEST(XmlTokenizer, DuplicatesAmongManyAttributes) {
  // A start tag with these attribute names and its expected trace, where
  // every name seen before on the tag is marked malformed.
  auto tag = [](const std::vector<std::string>& names) {
    std::string doc = "<e";
    std::string expected = "<e";
    std::vector<std::string> seen;
    for (const std::string& name : names) {
      append(doc, {" ", name, "=\"v\""});
      bool repeated = false;
      for (const std::string& earlier : seen) repeated |= earlier == name;
      append(expected, {" ", name, "=v", repeated ? "!" : ""});
      seen.push_back(name);
    }
    append(doc, {"/>"});
    append(expected, {"> </e> END"});
    return std::pair(doc, expected);
  };
  struct Row {
    const char* why;
    std::vector<std::string> names;
  };
  std::vector<std::string> distinct;
  for (int i = 0; i < 40; ++i) distinct.push_back("a" + std::to_string(i));
  std::vector<Row> rows = {
      {"all distinct", distinct},
      {"a repeat of the first, past the short scan", distinct},
      {"a repeat within the short scan and one past it", distinct},
      {"a repeat of a name first seen past the short scan", distinct},
      {"the ninth attribute repeats the eighth", distinct},
  };
  rows[1].names.push_back("a0");
  rows[2].names[3] = "a1";
  rows[2].names.push_back("a1");
  rows[3].names.push_back("a30");
  rows[3].names.push_back("a30");
  rows[4].names[8] = "a7";
  for (const Row& row : rows) {
    auto [doc, expected] = tag(row.names);
    EXPECT_EQ(trace(doc), expected) << row.why;
  }
  // A malformed attribute is not remembered as a name: a later well-formed
  // one of the same name is the first and stays.
  std::string doc = "<e";
  std::string expected = "<e";
  for (int i = 0; i < 20; ++i) {
    append(doc, {" b", std::to_string(i), "=1"});
    append(expected, {" b", std::to_string(i), "=1!"});
  }
  append(doc, {" b3=\"2\" b3=\"3\"/>"});
  append(expected, {" b3=2 b3=3!> </e> END"});
  EXPECT_EQ(trace(doc), expected);
}

// 20,000 attributes, or as many namespace declarations, on one tag: each
// duplicate check is one hash lookup (quadratic comparison took seconds).
TEST(XmlTokenizer, ManyAttributesOnOneTag) {
  constexpr int kCount = 20000;
  std::string doc = "<e";
  for (int i = 0; i < kCount; ++i) {
    append(doc, {" xmlns:p", std::to_string(i), "=\"u\" a", std::to_string(i),
                 "=\"v\""});
  }
  append(doc, {" a7=\"again\"><p19999:x/></e>"});
  Tokenizer tokenizer(doc);
  auto start = tokenizer.next();
  ASSERT_TRUE(start.ok());
  std::span<const RawAttribute> attributes = tokenizer.attributes();
  ASSERT_EQ(attributes.size(), size_t{2 * kCount + 1});
  size_t malformed = 0;
  for (const RawAttribute& a : attributes) malformed += a.malformed ? 1 : 0;
  EXPECT_EQ(malformed, 1u);
  EXPECT_TRUE(attributes.back().malformed);
  auto child = tokenizer.next();
  ASSERT_TRUE(child.ok());
  EXPECT_EQ(child->ns, NsResolution::Bound);
  EXPECT_EQ(child->nsUri, "u");
}

TEST(XmlTokenizer, Doctype) {
  checkAll({
      {"<!DOCTYPE rss><rss/>", "D[ rss] <rss> </rss> END"},
      {"<!doctype html><a/>", "D[ html] <a> </a> END"},
      {"<!DOCTYPE rss PUBLIC \"-//x>\" 'y>'><a/>",
       "D[ rss PUBLIC \"-//x>\" 'y>'] <a> </a> END"},
      {"<!DOCTYPE a [<!ENTITY e \"v>\"> <!-- ' > ] --> <?p > ?>"
       "<![INCLUDE[ <!ELEMENT a ANY> ]]>]><a>&amp;</a>",
       "D[ a [<!ENTITY e \"v>\"> <!-- ' > ] --> <?p > ?>"
       "<![INCLUDE[ <!ELEMENT a ANY> ]]>]] <a> T[&amp;] </a> END"},
  });
}

TEST(XmlTokenizer, Errors) {
  checkAll({
      {"<a></b>", "<a> ERR:Expecting </a> found </b>"},
      {"<p:a></a>", "<p:a> ERR:Expecting </p:a> found </a>"},
      {"<a><b></a></b>", "<a> <b> ERR:Expecting </b> found </a>"},
      {"</a>", "ERR:Unexpected closing tag </a> with no open element"},
      {"<a/></a>",
       "<a> </a> ERR:Unexpected closing tag </a> with no open element"},
      {"<a>x</a", "<a> T[x] ERR:Unexpected EOF during reading tag"},
      {"<a", "ERR:Unexpected EOF during reading tag"},
      {"<", "ERR:Unexpected EOF during reading tag"},
      {"<a x=\"1>", "ERR:Unexpected EOF during reading tag"},
      {"<a><!-- x --", "<a> ERR:Unexpected EOF during reading comment"},
      {"<a><!-", "<a> ERR:Unexpected EOF during reading comment"},
      {"<a><![CDATA[x]]",
       "<a> ERR:Unexpected EOF during reading CDATA section"},
      {"<a><![CDA", "<a> ERR:Unexpected EOF during reading CDATA section"},
      {"<!DOCTYPE a [ <!ENTITY x '>]>' ",
       "ERR:Unexpected EOF during reading DOCTYPE"},
      {"<!DOC", "ERR:Unexpected EOF during reading DOCTYPE"},
      {"<!", "ERR:Unexpected EOF during reading declaration"},
      {"<?xml version='1.0'",
       "ERR:Unexpected EOF during reading XML declaration"},
      {"<a><?pi",
       "<a> ERR:Unexpected EOF during reading processing instruction"},
      {"<a><!ELEMENT a>",
       "<a> ERR:Only Comment (`--`), CDATA (`[CDATA[`) and DOCTYPE "
       "(`DOCTYPE`) nodes can start with a '!', but symbol `E` found"},
      {"<!-x>",
       "ERR:Only Comment (`--`), CDATA (`[CDATA[`) and DOCTYPE "
       "(`DOCTYPE`) nodes can start with a '!', but symbol `-` found"},
      {"<!\xC3\xA9>",
       "ERR:Only Comment (`--`), CDATA (`[CDATA[`) and DOCTYPE "
       "(`DOCTYPE`) nodes can start with a '!', but symbol `\xC3\xA9` found"},
  });
}

TEST(XmlTokenizer, Namespaces) {
  checkAll(
      {
          {"<a/>", "<a {unbound}> </a> END"},
          {"<a xmlns=\"u\"><b/></a>", "<a xmlns=u {u}> <b {u}> </b> </a> END"},
          // An empty default declaration unbinds the default namespace.
          {"<a xmlns=\"u\"><b xmlns=\"\"><c/></b><d/></a>",
           "<a xmlns=u {u}> <b xmlns= {unbound}> <c {unbound}> </c> </b> "
           "<d {u}> </d> </a> END"},
          // A declaration applies to its own tag, wherever it is written.
          {"<p:a x=\"1\" xmlns:p=\"u\"/>",
           "<p:a x=1 xmlns:p=u {u}> </p:a> END"},
          {"<p:a/>", "<p:a {undeclared}> </p:a> END"},
          {"<p:a xmlns:p=\"\"/>", "<p:a xmlns:p= {undeclared}> </p:a> END"},
          // Inner declarations shadow outer ones and end with their element.
          {"<p:a xmlns:p=\"u\"><p:b xmlns:p=\"v\"/><p:c/></p:a>",
           "<p:a xmlns:p=u {u}> <p:b xmlns:p=v {v}> </p:b> <p:c {u}> </p:c> "
           "</p:a> END"},
          // Scope ends with the element; a sibling does not see it.
          {"<r><a xmlns:p=\"u\"/><p:b/></r>",
           "<r {unbound}> <a xmlns:p=u {unbound}> </a> <p:b {undeclared}> "
           "</p:b> </r> END"},
          {"<xml:a/>",
           "<xml:a {http://www.w3.org/XML/1998/namespace}> "
           "</xml:a> END"},
          // Declarations with entity references bind the expanded URI.
          {"<a xmlns=\"http://x/?a&amp;b\"/>",
           "<a xmlns=http://x/?a&amp;b {http://x/?a&b}> </a> END"},
          // A duplicated declaration binds its first value only.
          {"<a xmlns=\"u\" xmlns=\"v\"/>", "<a xmlns=u xmlns=v! {u}> </a> END"},
          // A trailing slash is part of the URI.
          {"<a xmlns=\"http://www.w3.org/2005/Atom/\"/>",
           "<a xmlns=http://www.w3.org/2005/Atom/ "
           "{http://www.w3.org/2005/Atom/}> </a> END"},
          {"<a xmlnsx=\"u\" xmlns:=\"v\"/>",
           "<a xmlnsx=u xmlns:=v {unbound}> </a> END"},
      },
      true);
}

TEST(XmlTokenizer, DeepNestingWithoutRecursion) {
  constexpr int kDepth = 100000;
  std::string doc;
  for (int i = 0; i < kDepth; ++i) doc += "<e xmlns:p=\"u\">";
  doc += std::string(1000000, 'x');
  for (int i = 0; i < kDepth; ++i) doc += "</e>";
  Tokenizer tokenizer(doc);
  size_t starts = 0;
  size_t ends = 0;
  size_t maxOpen = 0;
  for (;;) {
    auto token = tokenizer.next();
    ASSERT_TRUE(token.ok()) << token.error().message();
    if (token->kind == TokenKind::End) break;
    if (token->kind == TokenKind::StartTag) ++starts;
    if (token->kind == TokenKind::EndTag) ++ends;
    maxOpen = std::max(maxOpen, tokenizer.openElementCount());
  }
  EXPECT_EQ(starts, static_cast<size_t>(kDepth));
  EXPECT_EQ(ends, static_cast<size_t>(kDepth));
  EXPECT_EQ(maxOpen, static_cast<size_t>(kDepth));
  EXPECT_EQ(tokenizer.openElementCount(), 0u);
}

TEST(XmlTokenizer, EveryPrefixEndsCleanly) {
  const std::string doc =
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<!DOCTYPE rss [<!ENTITY x \"y\">]>\n"
      "<rss xmlns:a=\"http://www.w3.org/2005/Atom\" version=\"2.0\">"
      "<channel><title>A &amp; B</title><!-- c --><a:link href=\"x\"/>"
      "<description><![CDATA[<p>x</p>]]></description><?pi x?>"
      "</channel></rss>\n";
  ASSERT_EQ(trace(doc).substr(trace(doc).size() - 3), "END");
  for (size_t len = 0; len <= doc.size(); ++len) {
    std::string result = trace(doc.substr(0, len));
    EXPECT_TRUE(result.ends_with("END") ||
                result.find("ERR:") != std::string::npos)
        << len;
  }
}

TEST(XmlEncoding, Utf8Validation) {
  struct Row {
    std::string_view bytes;
    bool valid;
  };
  const Row rows[] = {
      {"", true},
      {"plain ascii text, long enough for the word loop", true},
      {"caf\xC3\xA9", true},
      {"\xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", true},
      {"\xC3", false},              // cut-off sequence
      {"abcdefgh\xC3(", false},     // bad continuation
      {"\xC0\xAF", false},          // overlong '/'
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},      // surrogate U+D800
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xFF", false},
      {"\x80", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(isValidUtf8(row.bytes), row.valid) << row.bytes;
  }
}

// Every place of the byte, before, inside and past the first block of
// sixteen, from every starting point.
TEST(XmlFindByte, FindsTheFirstFromTheStart) {
  for (size_t size = 0; size <= 40; ++size) {
    for (size_t at = 0; at <= size; ++at) {
      std::string text(size, 'a');
      if (at < size) text[at] = '<';
      if (at + 3 < size) text[at + 3] = '<';  // a later one is not reported
      for (size_t from = 0; from <= size + 1; ++from) {
        size_t expected = std::string_view::npos;
        for (size_t i = from; i < size; ++i) {
          if (text[i] == '<') {
            expected = i;
            break;
          }
        }
        EXPECT_EQ(platform::xml::findByte(text, '<', from), expected)
            << size << " " << at << " " << from;
      }
    }
  }
}

TEST(XmlFindByte, FindsTheFirstOfThree) {
  for (size_t size = 0; size <= 40; ++size) {
    for (size_t at = 0; at <= size; ++at) {
      for (const char c : {'>', '"', '\''}) {
        std::string text(size, 'a');
        if (at < size) text[at] = c;
        if (at + 2 < size) text[at + 2] = '>';
        for (size_t from = 0; from <= size; ++from) {
          size_t expected = std::string_view::npos;
          for (size_t i = from; i < size; ++i) {
            if (text[i] == '>' || text[i] == '"' || text[i] == '\'') {
              expected = i;
              break;
            }
          }
          EXPECT_EQ(platform::xml::findAnyOf3(text, from, '>', '"', '\''),
                    expected)
              << size << " " << at << " " << from;
        }
      }
    }
  }
}

TEST(XmlUnescape, Expansions) {
  struct Row {
    std::string_view text;
    std::string_view expected;
  };
  const Row rows[] = {
      {"plain", "plain"},
      {"", ""},
      {"&lt;&gt;&amp;&apos;&quot;", "<>&'\""},
      {"a &amp;lt; b", "a &lt; b"},
      {"&#65;&#x42;&#x43;&#0000068;", "ABCD"},
      {"&#xE9;&#233;", "\xC3\xA9\xC3\xA9"},
      {"&#x1F600;", "\xF0\x9F\x98\x80"},
      {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
      {"x&amp;", "x&"},
      // Runs longer than the short scan between references.
      {"&lt;p&gt;a run of more than sixteen bytes&lt;/p&gt; and a tail",
       "<p>a run of more than sixteen bytes</p> and a tail"},
  };
  // A buffer reused from text to text, longer or shorter than the next one,
  // gives the same results as a fresh one.
  std::string shared = "left over from before";
  for (int pass = 0; pass < 2; ++pass) {
    for (const Row& row : rows) {
      std::string fresh;
      auto result = unescape(row.text, pass == 0 ? fresh : shared);
      ASSERT_TRUE(result.ok()) << row.text << ": " << result.error().message();
      EXPECT_EQ(*result, row.expected) << row.text;
    }
  }
}

TEST(XmlUnescape, Errors) {
  struct Row {
    std::string_view text;
    std::string_view message;
  };
  const Row rows[] = {
      {"a&nbsp;b",
       "Error while escaping character at range 2..6: Unrecognized escape "
       "symbol: \"nbsp\""},
      {"&;",
       "Error while escaping character at range 1..1: Unrecognized "
       "escape symbol: \"\""},
      {"ab&amp",
       "Error while escaping character at range 2..6: Cannot find ';' after "
       "'&'"},
      {"a & b",
       "Error while escaping character at range 2..5: Cannot find "
       "';' after '&'"},
      {"&#0;",
       "Error while escaping character at range 1..3: Null character "
       "entity not allowed"},
      {"&#x0;",
       "Error while escaping character at range 1..4: Null "
       "character entity not allowed"},
      {"&#;",
       "Error while escaping character at range 1..2: Unrecognized "
       "escape symbol: \"#\""},
      {"&#x;",
       "Error while escaping character at range 1..3: Unrecognized "
       "escape symbol: \"#x\""},
      {"&#xZZ;", "'Z' is not a valid hexadecimal character"},
      {"&#1a;", "'a' is not a valid decimal character"},
      {"&#X41;", "'X' is not a valid decimal character"},
      {"&#-1;", "'-' is not a valid decimal character"},
      {"&#\xC3\xA9;", "'\xC3\xA9' is not a valid decimal character"},
      {"&#x123456789;", "Cannot convert hexadecimal to utf8"},
      {"&#99999999999;", "Cannot convert decimal to utf8"},
      {"&#x110000;", "'1114112' is not a valid codepoint"},
      {"&#xD800;", "'55296' is not a valid codepoint"},
      {"&#57343;", "'57343' is not a valid codepoint"},
  };
  for (const Row& row : rows) {
    std::string scratch;
    auto result = unescape(row.text, scratch);
    ASSERT_FALSE(result.ok()) << row.text;
    EXPECT_EQ(result.error().message(), row.message) << row.text;
    EXPECT_EQ(result.error().kind(), PullErrorKind::Escape);
  }
}

TEST(XmlTokenizer, StopsWithinTheIntervalOnceCancelled) {
  std::string doc = "<a>";
  for (int i = 0; i < 20000; ++i) doc += "<b>text</b>";
  doc += "</a>";
  CancelFlag flag{false};
  Tokenizer tokenizer(doc, &flag);
  size_t setAt = 0;
  size_t lastEnd = 0;  // where the last token ended, as far as seen
  for (int i = 0; i < 1000000; ++i) {
    auto token = tokenizer.next();
    if (!token) {
      EXPECT_EQ(token.error().kind(), PullErrorKind::Cancelled);
      EXPECT_EQ(token.error().message(), "the parse was cancelled");
      // Errors are sticky.
      auto again = tokenizer.next();
      ASSERT_FALSE(again.ok());
      EXPECT_EQ(again.error().kind(), PullErrorKind::Cancelled);
      ASSERT_GT(setAt, 0u);
      EXPECT_LE(lastEnd - setAt, CancelCheck::kIntervalBytes + 16);
      return;
    }
    ASSERT_NE(token->kind, TokenKind::End) << "read to the end";
    std::string_view seen =
        token->kind == TokenKind::Text ? token->content : token->name;
    lastEnd = static_cast<size_t>(seen.data() + seen.size() - doc.data());
    if (i == 100) {
      flag.store(true);
      setAt = lastEnd;
    }
  }
  FAIL() << "never stopped";
}

}  // namespace
}  // namespace platform::xml
