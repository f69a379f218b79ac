// Tests of the XML pull tokenizer, the decoders and entity expansion.
#include "platform/xml/xml_tokenizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/unicode/unicode.h"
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
// With `log`, the recovering tokenizer reads and notes its repairs there.
template <bool Recover = false>
std::string trace(std::string_view doc, bool withNs = false,
                  RepairLog* log = nullptr) {
  std::unique_ptr<char[]> copy(new char[doc.size()]);
  std::copy(doc.begin(), doc.end(), copy.get());
  BasicTokenizer<Recover> tokenizer(std::string_view(copy.get(), doc.size()),
                                    nullptr, log);
  std::string out;
  for (int guard = 0; guard < 10000; ++guard) {
    auto token = tokenizer.next();
    // Dropped markup shows as nothing.
    if (token && token->kind == TokenKind::Skipped) continue;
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
      case TokenKind::Skipped:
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

// The repairs of a log as "Kind*count@offset" in the order of the kinds.
std::string repairsOf(const RepairLog& log) {
  constexpr std::string_view kNames[kRepairKinds] = {
      "UndefinedReference", "BareAmpersand",    "InvalidCharacter",
      "StrayLessThan",      "MisnestedEndTag",  "StrayEndTag",
      "UnclosedElement",    "TruncatedMarkup",  "RepeatedAttribute",
      "UnquotedAttribute",  "UndeclaredPrefix", "TextBeforeRoot"};
  std::string out;
  for (size_t i = 0; i < kRepairKinds; ++i) {
    const RepairNote& note = log[static_cast<Repair>(i)];
    if (note.count == 0) continue;
    if (!out.empty()) out += ' ';
    append(out, {kNames[i], "*", std::to_string(note.count), "@",
                 std::to_string(note.offset)});
  }
  return out;
}

// Start tags a little off the usual form (name="value" ..., then '>' or
// "/>"), which the one-pass reading hands to the general one: they read as
// they always did, in both modes.
TEST(XmlTokenizer, StartTagsOffTheUsualForm) {
  struct Row {
    std::string_view doc;
    std::string_view strict;
    std::string_view recovering;
    std::string_view repairs;
  };
  const Row rows[] = {
      {"<a\tx\n=\r'1'\ny=\"2\"\n/>", "<a x=1 y=2> </a> END",
       "<a x=1 y=2> </a> END", ""},
      {"<a x='1\"2' y=\"3'4\">", "<a x=1\"2 y=3'4> END",
       "<a x=1\"2 y=3'4> </a> END", "UnclosedElement*1@19"},
      {"<a/b x=\"1\">", "<a/b x=1> END", "<a/b x=1> </a/b> END",
       "UnclosedElement*1@11"},
      {"<a= x=\"1\">", "<a= x=1> END", "<a= x=1> </a=> END",
       "UnclosedElement*1@10"},
      {"<a\"b\">", "<a\"b\"> END", "<a\"b\"> </a\"b\"> END",
       "UnclosedElement*1@6"},
      {"<a x=\"1\" / >", "<a x=1 /=!> END", "<a x=1 /=> </a> END",
       "UnclosedElement*1@12 UnquotedAttribute*1@9"},
      {"<a x=\"1\"/ >", "<a x=1 /=!> END", "<a x=1 /=> </a> END",
       "UnclosedElement*1@11 UnquotedAttribute*1@8"},
      {"<a b\"c\"=\"1\">", "<a b\"c\"=1> END", "<a b\"c\"=1> </a> END",
       "UnclosedElement*1@12"},
      {"<a =x>", "<a =x!> END", "<a =x> </a> END",
       "UnclosedElement*1@6 UnquotedAttribute*1@3"},
      {"<a x=\"1\"z/>", "<a x=1 z=!> </a> END", "<a x=1 z=> </a> END",
       "UnquotedAttribute*1@8"},
      {"<a x=\"1\" x='2' y=\"3\"/>", "<a x=1 x=2! y=3> </a> END",
       "<a x=1 x=2! y=3> </a> END", "RepeatedAttribute*1@9"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(trace(row.doc), row.strict) << "document: " << row.doc;
    RepairLog log;
    EXPECT_EQ(trace<true>(row.doc, false, &log), row.recovering)
        << "document: " << row.doc;
    EXPECT_EQ(repairsOf(log), row.repairs) << "document: " << row.doc;
  }
}

TEST(XmlTokenizer, RecoveringReadsIllFormedDocuments) {
  struct RecoverCase {
    std::string_view doc;
    std::string_view expected;
    std::string_view repairs;
  };
  const RecoverCase cases[] = {
      // Well-formed input reads as strictly, with nothing repaired.
      {"<a x='1'><b>t</b><![CDATA[c]]><!--k--></a>",
       "<a x=1> <b> T[t] </b> C[c] #[k] </a> END", ""},
      // A '<' that starts no markup is text, joined with what follows.
      {"<a>1 < 2 <= 3</a>", "<a> T[1 < 2 <= 3] </a> END", "StrayLessThan*2@5"},
      {"<a><</a>", "<a> T[<] </a> END", "StrayLessThan*1@3"},
      {"<a></ b><!x></a>", "<a> T[</ b><!x>] </a> END", "StrayLessThan*2@3"},
      {"<a>x<", "<a> T[x<] </a> END", "StrayLessThan*1@4 UnclosedElement*1@5"},
      // Right after a tag too, whatever byte follows the '<'.
      {"<a><!-x><!d><b/></ /></a>",
       "<a> T[<!-x><!d>] <b> </b> T[</ />] </a> END", "StrayLessThan*3@3"},
      // An end tag closes what was opened after its element.
      {"<a><b><c>t</a>", "<a> <b> <c> T[t] </c> </b> </a> END",
       "MisnestedEndTag*1@10"},
      {"<a><b></c></b></a>", "<a> <b> </b> </a> END", "StrayEndTag*1@6"},
      {"</x><a/></y>", "<a> </a> END", "StrayEndTag*2@0"},
      {"<a><b><a></b>t</a></a>", "<a> <b> <a> </a> </b> T[t] </a> END",
       "MisnestedEndTag*1@9 StrayEndTag*1@18"},
      // After one mismatch, elements opened since, closed since, or opened
      // in the place of a closed one are told apart at the next.
      {"<a><b></x><c></b></a>", "<a> <b> <c> </c> </b> </a> END",
       "MisnestedEndTag*1@13 StrayEndTag*1@6"},
      {"<a><b></x></b><c></b></a>", "<a> <b> </b> <c> </c> </a> END",
       "MisnestedEndTag*1@21 StrayEndTag*2@6"},
      {"<b><a><b></x></b></b></a>", "<b> <a> <b> </b> </a> </b> END",
       "MisnestedEndTag*1@17 StrayEndTag*2@9"},
      // The end of the input closes every open element.
      {"<a><b>t", "<a> <b> T[t] </b> </a> END", "UnclosedElement*2@7"},
      {"<a><b", "<a> </a> END", "UnclosedElement*1@5 TruncatedMarkup*1@3"},
      {"<a></b", "<a> </a> END", "UnclosedElement*1@6 TruncatedMarkup*1@3"},
      {"<a><!-- x", "<a> </a> END", "UnclosedElement*1@9 TruncatedMarkup*1@3"},
      {"<a><!-", "<a> </a> END", "UnclosedElement*1@6 TruncatedMarkup*1@3"},
      {"<a><!", "<a> </a> END", "UnclosedElement*1@5 TruncatedMarkup*1@3"},
      {"<a><!doctype", "<a> </a> END",
       "UnclosedElement*1@12 TruncatedMarkup*1@3"},
      {"<a><![CDATA[x<y", "<a> C[x<y] </a> END",
       "UnclosedElement*1@15 TruncatedMarkup*1@3"},
      {"<a><?pi x", "<a> </a> END", "UnclosedElement*1@9 TruncatedMarkup*1@3"},
      {"<!DOCTYPE a [", "END", "TruncatedMarkup*1@0"},
      // A quote that nothing closes opens no value.
      {"<a href=\"x>t</a>", "<a href=x> T[t] </a> END",
       "UnquotedAttribute*1@3"},
      // Attributes: unquoted and valueless ones are kept, a repeat dropped.
      {"<a x=1 y z=\"3\" x='4'/>", "<a x=1 y= z=3 x=4!> </a> END",
       "RepeatedAttribute*1@15 UnquotedAttribute*2@3"},
      {"<a y y/>", "<a y= y=!> </a> END",
       "RepeatedAttribute*1@5 UnquotedAttribute*2@3"},
  };
  for (const RecoverCase& c : cases) {
    RepairLog log;
    EXPECT_EQ(trace<true>(c.doc, false, &log), c.expected)
        << "document: " << c.doc;
    EXPECT_EQ(repairsOf(log), c.repairs) << "document: " << c.doc;
  }
}

// A value a recovering read makes up is an empty view of the input, never
// a null one that a reader would pass on to memchr.
TEST(XmlTokenizer, RecoveringValuelessAttributeViewsTheInput) {
  const std::string_view doc = "<a xml:base b=\"\"/>";
  RepairLog log;
  RecoveringTokenizer tokenizer(doc, nullptr, &log);
  ASSERT_EQ(tokenizer.next()->kind, TokenKind::StartTag);
  ASSERT_EQ(tokenizer.attributes().size(), 2u);
  for (const RawAttribute& attr : tokenizer.attributes()) {
    EXPECT_TRUE(attr.value.empty());
    EXPECT_FALSE(attr.malformed);
    EXPECT_GE(attr.value.data(), doc.data());
    EXPECT_LE(attr.value.data(), doc.data() + doc.size());
  }
}

TEST(XmlTokenizer, RecoveringBindsWellKnownPrefixes) {
  RepairLog log;
  EXPECT_EQ(
      trace<true>("<rss><dc:creator/><media:title/><x:y/>"
                  "<a xmlns:dc='urn:d'><dc:b/></a></rss>",
                  true, &log),
      "<rss {unbound}> <dc:creator {http://purl.org/dc/elements/1.1/}> "
      "</dc:creator> <media:title {http://search.yahoo.com/mrss/}> "
      "</media:title> <x:y {undeclared}> </x:y> <a xmlns:dc=urn:d {unbound}> "
      "<dc:b {urn:d}> </dc:b> </a> </rss> END");
  EXPECT_EQ(repairsOf(log), "UndeclaredPrefix*2@6");
}

// A start tag says where its name's local part starts, in both readings,
// bound or not: after the last colon.
TEST(XmlTokenizer, StartTagsGiveTheirLocalPart) {
  const struct {
    std::string_view doc;
    std::string_view local;
  } kCases[] = {
      {"<a/>", "a"},
      {"<p:a xmlns:p='u'/>", "a"},
      {"<p:a/>", "a"},
      {"<xml:a/>", "a"},
      {"<dc:creator/>", "creator"},
      {"<a:b:c/>", "c"},
      {"<long-name attr='1'/>", "long-name"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.doc);
    Tokenizer strict(c.doc, nullptr);
    RepairLog log;
    RecoveringTokenizer recovering(c.doc, nullptr, &log);
    auto a = strict.next();
    auto b = recovering.next();
    ASSERT_TRUE(a.ok() && b.ok());
    for (const Token& t : {*a, *b}) {
      ASSERT_EQ(t.kind, TokenKind::StartTag);
      EXPECT_EQ(t.name.substr(t.localStart), c.local);
    }
  }
}

// Every prefix of a document reads without an error in recovering mode,
// and each one that holds an element's end tag gives that element whole.
TEST(XmlTokenizer, RecoveringEveryPrefixReads) {
  const std::string_view doc =
      "<?xml version='1.0'?><!DOCTYPE r><r a='1' b=\"2\"><!-- c -->"
      "<i>x &amp; y</i><![CDATA[z]]><?p q?><j/></r>";
  for (size_t n = 0; n <= doc.size(); ++n) {
    RepairLog log;
    std::string out = trace<true>(doc.substr(0, n), false, &log);
    EXPECT_EQ(out.find("ERR:"), std::string::npos) << n;
    if (n >= doc.find("</i>") + 4) {
      EXPECT_NE(out.find("<i> T[x &amp; y] </i>"), std::string::npos) << n;
    }
  }
}

TEST(XmlTokenizer, RecoveringStaysLinearOnManyMismatches) {
  // Deep nesting then many end tags that match nothing: each is looked up
  // once, not against every open element.
  std::string doc;
  for (int i = 0; i < 20000; ++i) doc += "<a>";
  for (int i = 0; i < 20000; ++i) doc += "</b>";
  RepairLog log;
  RecoveringTokenizer tokenizer(doc, nullptr, &log);
  size_t tokens = 0;
  size_t skipped = 0;
  for (TokenKind kind; (kind = tokenizer.next()->kind) != TokenKind::End;) {
    ++(kind == TokenKind::Skipped ? skipped : tokens);
  }
  EXPECT_EQ(tokens, 40000u);
  EXPECT_EQ(skipped, 20000u);
  EXPECT_EQ(log[Repair::StrayEndTag].count, 20000u);
  EXPECT_EQ(log[Repair::UnclosedElement].count, 20000u);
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
  // The same inside a long ASCII text (as a whole document is checked), at
  // every place around the wide steps, a sequence cut by the end included.
  for (const Row& row : rows) {
    for (size_t at = 0; at <= 200; ++at) {
      std::string text(at, 'a');
      text += row.bytes;
      const bool cut = row.bytes == "\xC3";
      if (!cut) text.append(300 - at, 'b');
      EXPECT_EQ(isValidUtf8(text), row.valid) << row.bytes << " at " << at;
      if (!row.valid || row.bytes.empty()) continue;
      // A second character further on, past a block of ASCII.
      text += std::string(70, 'c') + std::string(row.bytes);
      EXPECT_TRUE(isValidUtf8(text)) << row.bytes << " twice at " << at;
    }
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

// Only a character reference to a character XML forbids is reported (or,
// by unescapeLegal, refused): the text is then searched for what it
// decoded to, any other is not.
TEST(XmlUnescape, SaysOrRefusesForbiddenReference) {
  struct Row {
    std::string_view text;
    std::string_view expected;
    bool forbidden;
  };
  const Row rows[] = {
      {"plain", "plain", false},
      {"&lt;&amp;&#65;&#x42;", "<&AB", false},
      {"&#9;&#xA;&#13;&#x20;&#xFFFD;", "\t\n\r \xEF\xBF\xBD", false},
      {"a&#1;b",
       "a\x01"
       "b",
       true},
      {"&#x1F;", "\x1F", true},
      {"&#xFFFE;", "\xEF\xBF\xBE", true},
      {"&#65535;&#65;",
       "\xEF\xBF\xBF"
       "A",
       true},
  };
  for (const Row& row : rows) {
    std::string scratch;
    bool forbidden = false;
    auto result = unescape(row.text, scratch, forbidden);
    ASSERT_TRUE(result.ok()) << row.text << ": " << result.error().message();
    EXPECT_EQ(*result, row.expected) << row.text;
    EXPECT_EQ(forbidden, row.forbidden) << row.text;
    auto legal = unescapeLegal(row.text, scratch);
    EXPECT_EQ(legal.ok(), !row.forbidden) << row.text;
    if (legal) {
      EXPECT_EQ(*legal, row.expected) << row.text;
    }
  }
  std::string scratch;
  auto refused = unescapeLegal("ab&#x1F;", scratch);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message(), "'31' is not a character XML allows");
  EXPECT_EQ(refused.error().offset(), 2u);
  // A flag already set stays set.
  bool forbidden = true;
  ASSERT_TRUE(unescape("&#65;", scratch, forbidden).ok());
  EXPECT_TRUE(forbidden);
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

// Both readings stop once the flag is set, the recovering one also in text
// with a '<' that starts no markup.
template <bool Recover>
void expectStopsOnceCancelled(std::string_view item) {
  std::string doc = "<a>";
  for (int i = 0; i < 20000; ++i) doc += item;
  doc += "</a>";
  CancelFlag flag{false};
  RepairLog log;
  BasicTokenizer<Recover> tokenizer(doc, &flag, &log);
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

TEST(XmlTokenizer, StopsWithinTheIntervalOnceCancelled) {
  expectStopsOnceCancelled<false>("<b>text</b>");
  expectStopsOnceCancelled<true>("<b>text</b>");
  expectStopsOnceCancelled<true>("<b>1 < 2</b>");
}

TEST(XmlUnescape, ForgivingReading) {
  struct Row {
    std::string_view text;
    bool inAttribute;
    std::string_view expected;
    std::string_view repairs;  // offsets from 100, the text's place
  };
  const Row rows[] = {
      {"a &lt; &#65;&#x42;", false, "a < AB", ""},
      {"a&nbsp;b &eacute;&hellip;&mdash;", false,
       "a\xC2\xA0"
       "b \xC3\xA9\xE2\x80\xA6\xE2\x80\x94",
       "UndefinedReference*4@101"},
      // Legacy names read without ';', in text always, in an attribute
      // value not before '=' or an alphanumeric.
      {"x &amp y &copy2", false,
       "x & y \xC2\xA9"
       "2",
       "UndefinedReference*2@102"},
      {"?a=1&copy=2&amp;b", true, "?a=1&copy=2&b", "BareAmpersand*1@104"},
      {"?a=1&copy 2", true, "?a=1\xC2\xA9 2", "UndefinedReference*1@104"},
      {"AT&T & co;&;&#;&#x;&zzz;", false, "AT&T & co;&;&#;&#x;&zzz;",
       "BareAmpersand*6@102"},
      {"&#38 &#x41", false, "& A", "UndefinedReference*2@100"},
      {"&#X41;", false, "A", "UndefinedReference*1@100"},
      // Code points XML forbids become U+FFFD.
      {"&#0;&#xD800;&#x110000;&#99999999999;&#1;", false,
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD",
       "InvalidCharacter*5@100"},
      {"&#9;&#xA;&#xFFFD;", false, "\t\n\xEF\xBF\xBD", ""},
  };
  for (const Row& row : rows) {
    RepairLog log;
    std::string scratch = "left over";
    EXPECT_EQ(unescapeForgiving(row.text, scratch, row.inAttribute, log, 100),
              row.expected)
        << row.text;
    EXPECT_EQ(repairsOf(log), row.repairs) << row.text;
  }
}

// The whole-document scan finds each forbidden character wherever it falls
// in its blocks of sixty-four bytes, a U+FFFE across two of them included,
// among tabs, line feeds, carriage returns and text beyond ASCII, and stops
// at its limit.
TEST(XmlText, ForbiddenCharactersAnywhereInADocument) {
  std::string lines(200, 'x');
  for (size_t i = 0; i < lines.size(); i += 7) lines[i] = "\t\n\r"[i % 3];
  lines.replace(100, 3, "\xEF\xBF\xBD");  // U+FFFD is allowed
  lines.replace(120, 4, "\xF0\x9F\x98\x80");
  lines.replace(140, 2, "\xC3\xA9");
  // The offsets, then SIZE_MAX when incomplete; the same whether the UTF-8
  // is checked or known.
  auto offsets = [](std::string_view text, size_t limit = 8) {
    const ForbiddenCharacters found =
        findForbiddenCharacters(text, true, limit);
    const ForbiddenCharacters checked =
        findForbiddenCharacters(text, false, limit);
    EXPECT_TRUE(checked.utf8);
    EXPECT_EQ(checked.offsets, found.offsets);
    EXPECT_EQ(checked.complete, found.complete);
    std::vector<size_t> out = found.offsets;
    if (!found.complete) out.push_back(SIZE_MAX);
    return out;
  };
  EXPECT_EQ(offsets(""), std::vector<size_t>());
  EXPECT_EQ(offsets(lines), std::vector<size_t>());
  for (size_t at : {0u, 15u, 16u, 62u, 63u, 64u, 127u, 190u, 197u, 199u}) {
    std::string doc = lines;
    doc[at] = '\x01';
    EXPECT_EQ(offsets(doc), std::vector<size_t>({at})) << at;
    doc[at] = '\x1F';
    EXPECT_EQ(offsets(doc), std::vector<size_t>({at})) << at;
    if (at + 3 <= doc.size()) {
      doc = lines;
      doc.replace(at, 3, "\xEF\xBF\xBF");
      EXPECT_EQ(offsets(doc), std::vector<size_t>({at})) << at;
    }
  }
  std::string many = lines;
  for (size_t at : {3u, 70u, 71u, 150u}) many[at] = '\x0B';
  EXPECT_EQ(offsets(many), std::vector<size_t>({3, 70, 71, 150}));
  EXPECT_EQ(offsets(many, 2), std::vector<size_t>({3, 70, SIZE_MAX}));
  // Ill-formed UTF-8 anywhere, past the limit too, is seen when checked.
  for (size_t at : {0u, 64u, 160u, 199u}) {
    for (std::string_view bad : {"\xFF", "\xC3(", "\xED\xA0\x80"}) {
      std::string doc = many;
      doc.replace(at, bad.size(), bad);
      EXPECT_FALSE(findForbiddenCharacters(doc, false, 8).utf8) << at;
      EXPECT_FALSE(findForbiddenCharacters(doc, false, 1).utf8) << at;
    }
  }
}

// Each way of scanning for forbidden characters, word, SSE2 and AVX2, finds
// the same first one wherever it falls against its steps of eight, sixteen,
// thirty-two, sixty-four or a hundred and twenty-eight bytes: the faults a
// wider step brings are a character missed at a lane or block edge, one
// read past the end, and U+FFFE split across two steps.
TEST(XmlText, ForbiddenCharacterScansAgreeAtEveryPlace) {
  using detail::ForbiddenScan;
  constexpr size_t kNone = std::string_view::npos;
  struct Row {
    std::string text;
    size_t from;
    size_t expected;
  };
  // Allowed bytes of every kind the scans tell apart: tab, line feed,
  // carriage return, DEL, C1 controls (U+0080, U+009F), characters led by
  // 0xEF that are allowed (U+FFFD, U+FEFF, U+FF0C), other text beyond ASCII.
  const std::string filler =
      "a\tb\nc\rd\x7F"
      "\xC2\x80\xC2\x9F"
      "\xEF\xBF\xBD\xEF\xBB\xBF\xEF\xBC\x8C"
      "\xC3\xA9\xE2\x80\x94\xF0\x9F\x98\x80"
      "xyz";
  auto filled = [&](size_t size) {
    std::string text;
    while (text.size() < size) text += filler;
    // Cut at a character's start, so that no ill-formed tail looks like
    // anything.
    size_t cut = size;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
      --cut;
    }
    text.resize(cut);
    text.resize(size, 'z');
    return text;
  };
  std::vector<Row> rows = {
      {"", 0, kNone},
      {filled(200), 0, kNone},
      {"\x01", 0, 0},
      {"\x01\x02", 1, 1},
      {"\x01"
       "abc\x1F",
       1, 4},
      {"abc\x01", 4, kNone},
      // A lead byte of U+FFFE cut off by the end of the text is not one.
      {"\xEF", 0, kNone},
      {"\xEF\xBF", 0, kNone},
      {std::string(63, 'a') + "\xEF\xBF", 0, kNone},
      {"\xEF\xBF\xBE", 0, 0},
      {"\xEF\xBF\xBF", 0, 0},
      {"\xEF\xBF\xBC\xEF\xBF\xBE", 0, 3},
  };
  // Every control, in the middle of a text as long as one step of each
  // scan and past it.
  for (int c = 0; c < 0x20; ++c) {
    const bool allowed = c == '\t' || c == '\n' || c == '\r';
    for (size_t size : {24u, 40u, 72u}) {
      std::string text = filled(size);
      text[size - 20] = static_cast<char>(c);
      rows.push_back({text, 0, allowed ? kNone : size - 20});
    }
  }
  // A forbidden byte at every place of a text of every length up to past
  // two of the widest steps: each lane of a word (0 to 16 and on), each
  // block edge, the very last byte.
  for (size_t size = 1; size <= 140; ++size) {
    for (size_t at = 0; at < size; ++at) {
      std::string text(size, 'x');
      text[at] = '\x0B';
      rows.push_back({text, 0, at});
      if (at > 0) rows.push_back({text, at, at});
      if (at + 1 < size) rows.push_back({text, at + 1, kNone});
    }
  }
  // U+FFFE and U+FFFF at every place, so across every step's edge, among
  // characters led by 0xEF that are allowed.
  for (size_t at = 0; at + 3 <= 140; ++at) {
    for (std::string_view bad : {"\xEF\xBF\xBE", "\xEF\xBF\xBF"}) {
      std::string text(140, 'x');
      if (at >= 3) text.replace(at - 3, 3, "\xEF\xBF\xBD");
      text.replace(at, 3, bad);
      rows.push_back({text, 0, at});
    }
    std::string allowed(140, 'x');
    allowed.replace(at, 3, "\xEF\xBF\xBD");
    rows.push_back({allowed, 0, kNone});
  }
  // In a text of line-broken layout long enough for the widest step to be
  // taken twice after the first block: a forbidden byte at every place,
  // and one near the end after a character beyond ASCII at every place
  // before it, from which the scan starts again.
  constexpr size_t kLong = 64 + 2 * 128 + 70;
  std::string layout(kLong, 'x');
  for (size_t i = 5; i < kLong; i += 9) layout[i] = i % 2 == 0 ? '\n' : '\t';
  for (size_t at = 0; at < kLong; ++at) {
    std::string text = layout;
    text[at] = '\x0B';
    rows.push_back({text, 0, at});
    if (at + 2 <= kLong - 4) {
      text = layout;
      text.replace(at, 2, "\xC3\xA9");
      text[kLong - 4] = '\x1F';
      rows.push_back({text, 0, kLong - 4});
    }
  }
  for (ForbiddenScan scan :
       {ForbiddenScan::Word, ForbiddenScan::Sse2, ForbiddenScan::Avx2}) {
    if (!detail::canScan(scan)) continue;
    for (const Row& row : rows) {
      // An exact-size copy, so that a read past the end shows under ASan.
      const auto copy = std::make_unique<char[]>(row.text.size() + 1);
      std::memcpy(copy.get(), row.text.data(), row.text.size());
      const std::string_view text(copy.get(), row.text.size());
      EXPECT_EQ(detail::findForbidden(text, row.from, scan), row.expected)
          << static_cast<int>(scan) << " from " << row.from << " in "
          << testing::PrintToString(row.text);
      if (row.from != 0) continue;
      // The whole-document scan finds the same first one, whether it
      // checks the UTF-8 on the way or knows it.
      const bool utf8 = platform::unicode::validUtf8Length(text) == text.size();
      std::vector<size_t> first;
      if (utf8 && row.expected != kNone) first.push_back(row.expected);
      for (bool known : {false, true}) {
        if (known && !utf8) continue;
        const ForbiddenCharacters found =
            detail::findForbiddenCharacters(text, known, 1, scan);
        EXPECT_EQ(found.utf8, utf8) << testing::PrintToString(row.text);
        EXPECT_EQ(found.offsets, first) << testing::PrintToString(row.text);
      }
    }
    // Ill-formed UTF-8 at every place, across each step's edge, is seen
    // by the scan that checks it.
    for (std::string_view bad :
         {"\xFF", "\xC3(", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xEF\xBF"}) {
      for (const std::string& base : {std::string(140, 'x'), layout}) {
        for (size_t at = 0; at + bad.size() <= base.size(); ++at) {
          std::string text = base;
          text.replace(at, bad.size(), bad);
          EXPECT_FALSE(
              detail::findForbiddenCharacters(text, false, 8, scan).utf8)
              << static_cast<int>(scan) << " at " << at << " of "
              << text.size();
        }
      }
    }
  }
}

TEST(XmlText, InvalidCharactersBecomeReplacements) {
  struct Row {
    std::string_view text;
    bool isUtf8;
    std::string_view expected;
    std::string_view repairs;
  };
  const Row rows[] = {
      {"plain text\twith\r\nbreaks, \xC3\xA9", true,
       "plain text\twith\r\nbreaks, \xC3\xA9", ""},
      {"a\x01"
       "b\x1F"
       "c",
       true,
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD"
       "c",
       "InvalidCharacter*2@1"},
      {std::string_view("\0x", 2), true, "\xEF\xBF\xBDx",
       "InvalidCharacter*1@0"},
      {"0123456789abcdef0123\x0B", true, "0123456789abcdef0123\xEF\xBF\xBD",
       "InvalidCharacter*1@20"},
      {"x\xEF\xBF\xBEy\xEF\xBF\xBF\xEF\xBF\xBD", true,
       "x\xEF\xBF\xBDy\xEF\xBF\xBD\xEF\xBF\xBD", "InvalidCharacter*2@1"},
      // Bytes that are not UTF-8: one replacement per maximal subpart.
      {"a\xFF"
       "b\xE2\x82",
       false,
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD",
       "InvalidCharacter*2@1"},
  };
  for (const Row& row : rows) {
    RepairLog log;
    std::string scratch;
    EXPECT_EQ(replaceInvalidCharacters(row.text, scratch, row.isUtf8, log, 0),
              row.expected)
        << row.text;
    EXPECT_EQ(repairsOf(log), row.repairs) << row.text;
  }
}

}  // namespace
}  // namespace platform::xml
