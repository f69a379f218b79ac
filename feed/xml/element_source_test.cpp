// Tests of the streaming element reader: events, namespaces, text, inner
// markup, xml:base, depth errors and the encoding of string input.
#include "feed/xml/element_source.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace feed::xml {
namespace {

// A document in an exact-size heap copy (so that ASan sees over-reads) and
// the source opened over it.
struct Doc {
  std::unique_ptr<char[]> bytes;
  std::unique_ptr<ElementSource> source;
};

Doc openDoc(std::string_view text,
            std::optional<std::string_view> uri = std::nullopt,
            bool recover = false) {
  Doc doc;
  doc.bytes.reset(new char[text.size()]);
  std::copy(text.begin(), text.end(), doc.bytes.get());
  auto source =
      ElementSource::open(std::string_view(doc.bytes.get(), text.size()), uri,
                          false, nullptr, recover);
  EXPECT_TRUE(source.ok()) << source.error().message();
  if (source.ok()) doc.source = std::move(source).value();
  return doc;
}

std::string_view nsName(XmlNs ns) {
  switch (ns) {
    case XmlNs::Atom:
      return "atom";
    case XmlNs::Rss10:
      return "rss10";
    case XmlNs::Other:
      return "other";
    case XmlNs::ContentModule:
      return "content";
    case XmlNs::DublinCore:
      return "dc";
    case XmlNs::MediaRss:
      return "media";
    case XmlNs::ITunes:
      return "itunes";
    case XmlNs::Rss20:
      return "rss20";
    case XmlNs::Atom03:
      return "atom03";
    case XmlNs::Rss090:
      return "rss090";
  }
  return "?";
}

// Renders every element below the root as name@ns[attr=value ...](children)
// using child iteration only (no text), or "ERR:" and the error's display
// text. `defaultNs` is set right after the root is read, as a driver does.
std::string walk(std::string_view text, XmlNs defaultNs = XmlNs::Other,
                 bool recover = false) {
  Doc doc = openDoc(text, std::nullopt, recover);
  if (!doc.source) return "open failed";
  auto root = doc.source->root();
  if (!root) return "ERR:" + root.error().message();
  if (!*root) return "no root";
  doc.source->setDefaultNamespace(defaultNs);
  std::string out;
  std::vector<ChildIterator> stack;
  auto open = [&](Element& element) {
    out += element.name;
    out += '@';
    out += nsName(element.ns);
    if (!element.attributes.empty()) {
      out += '[';
      for (size_t i = 0; i < element.attributes.size(); ++i) {
        if (i > 0) out += ' ';
        out += std::string(element.attributes[i].name) + "=" +
               std::string(element.attributes[i].value);
      }
      out += ']';
    }
    out += '(';
    stack.push_back(element.children());
  };
  open(**root);
  while (!stack.empty()) {
    auto child = stack.back().next();
    if (!child) return out + " ERR:" + child.error().message();
    if (!*child) {
      stack.pop_back();
      out += ')';
      continue;
    }
    if (out.back() != '(') out += ' ';
    open(**child);
  }
  // After the root, only the end of the document (or an error) follows.
  auto after = doc.source->root();
  if (!after) return out + " ERR:" + after.error().message();
  if (*after) out += " +" + std::string((*after)->name);
  return out;
}

struct Case {
  std::string_view doc;
  std::string_view expected;
};

TEST(ElementSource, Structure) {
  const Case cases[] = {
      {"<a/>", "a@other()"},
      {"<a></a>", "a@other()"},
      {"<?xml version=\"1.0\"?>\n<!-- c -->\n<!DOCTYPE a>\nx<a/>\n",
       "a@other()"},
      {"<a><b x=\"1\"/><c><d/></c>text<e/></a>",
       "a@other(b@other[x=1]() c@other(d@other()) e@other())"},
      {"<a><b x=\"&lt;&#65;\" x=\"dup\" y/></a>", "a@other(b@other[x=<A]())"},
      // A bad entity in an attribute is no error: the value is as written.
      {"<a><link href=\"a&nbsp;b\"/></a>",
       "a@other(link@other[href=a&nbsp;b]())"},
      {"<p:a xmlns:p=\"http://www.w3.org/2005/Atom\"><p:b/></p:a>",
       "a@atom[xmlns:p=http://www.w3.org/2005/Atom](b@atom())"},
      // A second root after the first is left alone.
      {"<a/><b/>", "a@other() +b"},
  };
  for (const Case& c : cases) EXPECT_EQ(walk(c.doc), c.expected) << c.doc;
}

TEST(ElementSource, NamespaceClasses) {
  const Case cases[] = {
      {"<r xmlns=\"http://www.w3.org/2005/Atom\"/>",
       "r@atom[xmlns=http://www.w3.org/2005/Atom]()"},
      {"<r xmlns=\"http://purl.org/rss/1.0/\"/>",
       "r@rss10[xmlns=http://purl.org/rss/1.0/]()"},
      {"<r xmlns=\"http://purl.org/rss/1.0/modules/content/\"/>",
       "r@content[xmlns=http://purl.org/rss/1.0/modules/content/]()"},
      {"<r xmlns=\"http://purl.org/dc/elements/1.1/\"/>",
       "r@dc[xmlns=http://purl.org/dc/elements/1.1/]()"},
      {"<r xmlns=\"http://search.yahoo.com/mrss/\"/>",
       "r@media[xmlns=http://search.yahoo.com/mrss/]()"},
      {"<r xmlns=\"http://www.itunes.com/dtds/podcast-1.0.dtd\"/>",
       "r@itunes[xmlns=http://www.itunes.com/dtds/podcast-1.0.dtd]()"},
      // The variant spellings that real feeds write.
      {"<r xmlns=\"http://purl.org/rss/1.0/modules/content\"/>",
       "r@content[xmlns=http://purl.org/rss/1.0/modules/content]()"},
      {"<r xmlns=\"http://purl.org/dc/elements/1.1\"/>",
       "r@dc[xmlns=http://purl.org/dc/elements/1.1]()"},
      {"<r xmlns=\"http://search.yahoo.com/mrss\"/>",
       "r@media[xmlns=http://search.yahoo.com/mrss]()"},
      {"<r xmlns=\"http://www.itunes.com/DTDs/Podcast-1.0.dtd\"/>",
       "r@itunes[xmlns=http://www.itunes.com/DTDs/Podcast-1.0.dtd]()"},
      {"<r xmlns=\"HTTP://WWW.ITUNES.COM/DTDS/PODCAST-1.0.DTD\"/>",
       "r@itunes[xmlns=HTTP://WWW.ITUNES.COM/DTDS/PODCAST-1.0.DTD]()"},
      // Only those: two slashes, a second letter case elsewhere, the iTunes
      // URI with its slash or one byte off stay other.
      {"<r xmlns=\"http://search.yahoo.com/mrss//\"/>",
       "r@other[xmlns=http://search.yahoo.com/mrss//]()"},
      {"<r xmlns=\"http://purl.org/DC/elements/1.1/\"/>",
       "r@other[xmlns=http://purl.org/DC/elements/1.1/]()"},
      {"<r xmlns=\"http://www.itunes.com/dtds/podcast-1.0.dtd/\"/>",
       "r@other[xmlns=http://www.itunes.com/dtds/podcast-1.0.dtd/]()"},
      {"<r xmlns=\"http://www.itunes.com/dtds/podcast-1_0.dtd\"/>",
       "r@other[xmlns=http://www.itunes.com/dtds/podcast-1_0.dtd]()"},
      {"<r xmlns=\"http://purl.org/rss/1.0/modules/content/x\"/>",
       "r@other[xmlns=http://purl.org/rss/1.0/modules/content/x]()"},
      // Atom and RSS 1.0 are compared exactly: a trailing slash, another
      // scheme or case differ.
      {"<r xmlns=\"http://www.w3.org/2005/Atom/\"/>",
       "r@other[xmlns=http://www.w3.org/2005/Atom/]()"},
      {"<r xmlns=\"https://www.w3.org/2005/Atom\"/>",
       "r@other[xmlns=https://www.w3.org/2005/Atom]()"},
      {"<r xmlns=\"http://purl.org/rss/1.0\"/>",
       "r@other[xmlns=http://purl.org/rss/1.0]()"},
      {"<r xmlns=\"HTTP://search.yahoo.com/mrss/\"/>",
       "r@other[xmlns=HTTP://search.yahoo.com/mrss/]()"},
      {"<r xmlns=\"http://purl.org/atom/ns#\"/>",
       "r@atom03[xmlns=http://purl.org/atom/ns#]()"},
      {"<r xmlns=\"http://backend.userland.com/rss2\"/>",
       "r@rss20[xmlns=http://backend.userland.com/rss2]()"},
      {"<r xmlns=\"http://blogs.law.harvard.edu/tech/rss\"/>",
       "r@rss20[xmlns=http://blogs.law.harvard.edu/tech/rss]()"},
      {"<r xmlns=\"http://backend.userland.com/rss2/\"/>",
       "r@other[xmlns=http://backend.userland.com/rss2/]()"},
  };
  for (const Case& c : cases) EXPECT_EQ(walk(c.doc), c.expected) << c.doc;
}

TEST(ElementSource, DefaultNamespace) {
  struct Row {
    std::string_view doc;
    XmlNs defaultNs;
    std::string_view expected;
  };
  const Row rows[] = {
      // The first child is already in the lookahead when the default is
      // set; it takes the default whatever the white space.
      {"<feed><title/></feed>", XmlNs::Atom, "feed@other(title@atom())"},
      {"<feed>\n<title/></feed>", XmlNs::Atom, "feed@other(title@atom())"},
      {"<rss><channel><item><foo:bar/></item></channel></rss>", XmlNs::Rss10,
       "rss@other(channel@rss10(item@rss10(bar@rss10())))"},
      // Bound namespaces keep their class; xmlns="" and a prefix bound to ""
      // take the default.
      {"<rss xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><dc:date/>"
       "<x xmlns=\"\"/><p:y xmlns:p=\"\"/><z xmlns=\"urn:z\"/></rss>",
       XmlNs::Rss10,
       "rss@other[xmlns:dc=http://purl.org/dc/elements/1.1/](date@dc() "
       "x@rss10[xmlns=]() y@rss10[xmlns:p=]() z@other[xmlns=urn:z]())"},
      // A root in the Atom namespace with a trailing slash: all Other.
      {"<feed xmlns=\"http://www.w3.org/2005/Atom/\"><title/></feed>",
       XmlNs::Other,
       "feed@other[xmlns=http://www.w3.org/2005/Atom/](title@other())"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(walk(row.doc, row.defaultNs), row.expected) << row.doc;
  }
}

TEST(ElementSource, DefaultNamespaceDoesNotChangeTheRoot) {
  Doc doc = openDoc("<feed><entry/></feed>");
  auto root = doc.source->root();
  ASSERT_TRUE(root.ok() && *root);
  EXPECT_EQ(doc.source->defaultNamespace(), XmlNs::Other);
  doc.source->setDefaultNamespace(XmlNs::Atom);
  EXPECT_EQ(doc.source->defaultNamespace(), XmlNs::Atom);
  EXPECT_EQ((*root)->ns, XmlNs::Other);
  EXPECT_EQ((*root)->depth, 1u);
  auto entry = (*root)->children().next();
  ASSERT_TRUE(entry.ok() && *entry);
  EXPECT_EQ((*entry)->ns, XmlNs::Atom);
  EXPECT_EQ((*entry)->depth, 2u);
}

TEST(ElementSource, AttributeLookupIsByQualifiedName) {
  Doc doc = openDoc(
      "<r xmlns:atom=\"http://www.w3.org/2005/Atom\" atom:href=\"p\" "
      "Href=\"c\" href=\"h\" version=\"2.0 \"/>");
  auto root = doc.source->root();
  ASSERT_TRUE(root.ok() && *root);
  const Element& element = **root;
  EXPECT_EQ(element.attribute("href"), "h");
  EXPECT_EQ(element.attribute("atom:href"), "p");
  EXPECT_EQ(element.attribute("Href"), "c");
  EXPECT_EQ(element.attribute("version"), "2.0 ");
  EXPECT_EQ(element.attribute("xmlns:atom"), "http://www.w3.org/2005/Atom");
  EXPECT_EQ(element.attribute("hre"), std::nullopt);
}

// Renders `element` and its descendants as name[attr=value ...](children),
// each element's attributes read only after all of its children were: a
// list must survive the reading of its descendants and be its own element's
// alone, whatever its siblings and cousins held.
std::string attributesAfterChildren(Element& element) {
  std::string children;
  ChildIterator iterator = element.children();
  for (;;) {
    auto next = iterator.next();
    if (!next) return "ERR:" + next.error().message();
    if (!*next) break;
    if (!children.empty()) children += ' ';
    children += attributesAfterChildren(**next);
  }
  std::string out(element.name);
  out += '[';
  for (size_t i = 0; i < element.attributes.size(); ++i) {
    if (i > 0) out += ' ';
    out += std::string(element.attributes[i].name) + "=" +
           std::string(element.attributes[i].value);
  }
  return out + "](" + children + ")";
}

TEST(ElementSource, AttributesSurviveTheirDescendants) {
  struct Row {
    std::string_view doc;
    bool recover;
    std::string_view expected;
  };
  const Row rows[] = {
      {"<r a=\"1\" b=\"2\"><x c=\"3\" d=\"4\" e=\"5\"/><y f=\"6\"/><z/></r>",
       false, "r[a=1 b=2](x[c=3 d=4 e=5]() y[f=6]() z[]())"},
      // A sibling with fewer attributes, and cousins at the same depth.
      {"<r><p k=\"1\"><q k=\"2\" l=\"3\"><s m=\"4\"/></q><q/></p>"
       "<p/><p k=\"5\"><q n=\"6\"/></p></r>",
       false, "r[](p[k=1](q[k=2 l=3](s[m=4]()) q[]()) p[]() p[k=5](q[n=6]()))"},
      // Decoded values are kept apart from one another.
      {"<r v=\"&lt;0\"><x v=\"&amp;1\"/><x v=\"&gt;2\" w=\"&#65;\"/></r>",
       false, "r[v=<0](x[v=&1]() x[v=>2 w=A]())"},
      // Children skipped unread (inside text-only fields) have attributes
      // too.
      {"<r a=\"1\"><x b=\"2\"><i c=\"3\"/><i d=\"4\"/></x></r>", false,
       "r[a=1](x[b=2](i[c=3]() i[d=4]()))"},
      {"<r a=x><x b=\"&nbsp;\" c='3'><y d=4/></x></r>", true,
       "r[a=x](x[b=\xC2\xA0 c=3](y[d=4]()))"},
  };
  for (const Row& row : rows) {
    Doc doc = openDoc(row.doc, std::nullopt, row.recover);
    auto root = doc.source->root();
    ASSERT_TRUE(root.ok() && *root) << row.doc;
    EXPECT_EQ(attributesAfterChildren(**root), row.expected) << row.doc;
  }
}

// An element may have any number of attributes; the ones after it reuse
// the storage without keeping any of them.
TEST(ElementSource, ManyAttributes) {
  constexpr int kCount = 100000;
  std::string text = "<r><e";
  for (int i = 0; i < kCount; ++i) {
    text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  }
  text += "/><e last=\"1\"/></r>";
  Doc doc = openDoc(text);
  auto root = doc.source->root();
  ASSERT_TRUE(root.ok() && *root);
  ChildIterator children = (*root)->children();
  auto many = children.next();
  ASSERT_TRUE(many.ok() && *many);
  ASSERT_EQ((*many)->attributes.size(), size_t{kCount});
  EXPECT_EQ((*many)->attributes.front().name, "a0");
  EXPECT_EQ((*many)->attributes.back().value, std::to_string(kCount - 1));
  EXPECT_EQ((*many)->attribute("a54321"), "54321");
  auto one = children.next();
  ASSERT_TRUE(one.ok() && *one);
  ASSERT_EQ((*one)->attributes.size(), size_t{1});
  EXPECT_EQ((*one)->attributes[0].name, "last");
}

// Opens `text`, hands the root's first child to `consume` (which renders
// what it read, or an error starting "ERR:"), then renders the names of the
// root's remaining children: what `consume` left behind is skipped.
template <typename Consume>
std::string firstChildThenRest(std::string_view text, Consume&& consume) {
  Doc doc = openDoc(text);
  auto root = doc.source->root();
  if (!root) return "ERR:" + root.error().message();
  if (!*root) return "no root";
  ChildIterator children = (*root)->children();
  auto first = children.next();
  if (!first) return "ERR:" + first.error().message();
  if (!*first) return "no child";
  std::string out = consume(**first);
  if (out.rfind("ERR:", 0) == 0) return out;
  for (;;) {
    auto next = children.next();
    if (!next) return out + " ERR:" + next.error().message();
    if (!*next) return out;
    out += " " + std::string((*next)->name);
  }
}

// The first child's text in brackets, or "none".
std::string firstChildText(std::string_view text) {
  return firstChildThenRest(text, [](Element& child) {
    auto value = child.text();
    return value ? "[" + std::string(*value) + "]" : std::string("none");
  });
}

TEST(ElementSource, Text) {
  const Case cases[] = {
      {"<r><t>  A &amp; B </t></r>", "[  A & B ]"},
      {"<r><t></t></r>", "none"},
      {"<r><t/><n/></r>", "none n"},
      // Text, CDATA sections and comments up to a child or the end tag are
      // one text; white space beside CDATA only lays it out.
      {"<r><t>x<![CDATA[y]]></t><n/></r>", "[xy] n"},
      {"<r><t>He<![CDATA[llo]]> <!-- c --> world</t></r>", "[Hello  world]"},
      {"<r><t>\n <![CDATA[Wheat]]>\n</t></r>", "[Wheat]"},
      {"<r><t> <![CDATA[ a ]]> <![CDATA[b]]> </t></r>", "[ a  b]"},
      {"<r><t><![CDATA[a]]> <!-- c -->\n<![CDATA[b]]></t></r>", "[a \nb]"},
      {"<r><t> <![CDATA[ ]]> </t></r>", "[ ]"},
      {"<r><t>a <!-- c --> b</t></r>", "[a  b]"},
      {"<r><t> <!-- c --> </t></r>", "[  ]"},
      {"<r><t>a &amp; <![CDATA[&amp;]]>b</t></r>", "[a & &amp;b]"},
      {"<r><t>x<![CDATA[y]]><b>z</b>w</t><n/></r>", "[xy] n"},
      {"<r><t>x<![CDATA[y]]>&bad;</t></r>",
       "[xy] ERR:Parser error: Error while escaping character at range "
       "1..4: Unrecognized escape symbol: \"bad\""},
      {"<r><t><![CDATA[a &amp; b]]></t></r>", "[a &amp; b]"},
      {"<r><t><![CDATA[]]>x</t></r>", "[x]"},
      {"<r><t><!-- c -->x</t></r>", "[x]"},
      {"<r><t><b>x</b>y</t><n/></r>", "none n"},
      {"<r><t>a &lt;b&gt; &#x41;&#66;</t></r>", "[a <b> AB]"},
      {"<r><t>line\r\nbreak</t></r>", "[line\r\nbreak]"},
      {"<r><t>caf\xC3\xA9</t></r>", "[caf\xC3\xA9]"},
      {"<r><t>a&nbsp;b</t></r>",
       "none ERR:Parser error: Error while escaping character at range 2..6: "
       "Unrecognized escape symbol: \"nbsp\""},
      // A pull-reader error in the lookahead stays there for the next step.
      {"<r><t></x></r>", "none ERR:Parser error: Expecting </t> found </x>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(firstChildText(c.doc), c.expected) << c.doc;
  }
}

TEST(ElementSource, TextViewOutlivesTheNextLookahead) {
  // The lookahead after the text is another text that needs a buffer of
  // its own; the first view must survive it.
  Doc doc = openDoc("<r><t>a&amp;b<![CDATA[c&amp;d]]>e&lt;f</t></r>");
  auto root = doc.source->root();
  auto t = (*root)->children().next();
  auto value = (*t)->text();
  ASSERT_TRUE(value);
  EXPECT_EQ(*value, "a&bc&amp;de<f");
}

// The first child's inner markup in brackets.
std::string firstChildMarkup(std::string_view text, MarkupMode mode) {
  return firstChildThenRest(text, [mode](Element& child) {
    auto markup = child.innerMarkup(mode);
    if (!markup) return "ERR:" + markup.error().message();
    return "[" + *markup + "]";
  });
}

constexpr MarkupMode kModes[] = {MarkupMode::Text, MarkupMode::Html,
                                 MarkupMode::Xml};

std::string_view modeName(MarkupMode mode) {
  switch (mode) {
    case MarkupMode::Text:
      return "text";
    case MarkupMode::Html:
      return "html";
    case MarkupMode::Xml:
      return "xml";
  }
  return "?";
}

// Structure, errors and a document that stops early come out the same in
// every mode.
TEST(ElementSource, InnerMarkup) {
  const Case cases[] = {
      {"<r><c></c><n/></r>", "[] n"},
      {"<r><c/><n/></r>", "[] n"},
      {"<r><c><c><c/></c></c><n/></r>", "[<c><c></c></c>] n"},
      {"<r><c>a &amp;lt; b &lt;b&gt;x&lt;/b&gt;</c></r>",
       "[a &lt; b <b>x</b>]"},
      {"<r><c>x<!-- gone --><?pi gone?><![CDATA[<raw>&amp;]]>y</c></r>",
       "[x<raw>&amp;y]"},
      {"<r><c><p/><p></p><script src=\"s.js\"/><brr/><b/></c></r>",
       "[<p></p><p></p><script src=\"s.js\"></script><brr></brr><b></b>]"},
      {"<r><c>a&nbsp;</c></r>",
       "ERR:Parser error: Error while escaping character at range 2..6: "
       "Unrecognized escape symbol: \"nbsp\""},
      {"<r><c><b></c></r>", "ERR:Parser error: Expecting </b> found </c>"},
      // The document stops inside the element: the markup so far, then the
      // premature end from the parent's iteration.
      {"<r><c><b>x",
       "[<b>x] ERR:Parser error: Unexpected EOF during reading documented "
       "terminated at depth 2"},
  };
  for (const Case& c : cases) {
    for (MarkupMode mode : kModes) {
      EXPECT_EQ(firstChildMarkup(c.doc, mode), c.expected)
          << c.doc << " as " << modeName(mode);
    }
  }
}

// An input and its inner markup for a plain-text, an HTML and an XML field.
struct ModeCase {
  std::string_view doc;
  std::string_view text;
  std::string_view html;
  std::string_view xml;
};

void expectModes(std::span<const ModeCase> cases) {
  for (const ModeCase& c : cases) {
    const std::string_view expected[] = {c.text, c.html, c.xml};
    for (size_t i = 0; i < std::size(kModes); ++i) {
      EXPECT_EQ(firstChildMarkup(c.doc, kModes[i]), expected[i])
          << c.doc << " as " << modeName(kModes[i]);
    }
  }
}

// Text and attribute values of child elements: as read in a plain-text
// field, escaped again where the markup is parsed again, so that they keep
// their meaning.
TEST(ElementSource, InnerMarkupEscaping) {
  const ModeCase cases[] = {
      {"<r><c>Tom <b>&amp;</b> Jerry</c></r>", "[Tom <b>&</b> Jerry]",
       "[Tom <b>&amp;</b> Jerry]", "[Tom <b>&amp;</b> Jerry]"},
      {"<r><c><p>Use &lt;script&gt; &amp; 1 &gt; 0 \"q\" 'a'</p></c></r>",
       "[<p>Use <script> & 1 > 0 \"q\" 'a'</p>]",
       "[<p>Use &lt;script&gt; &amp; 1 &gt; 0 \"q\" 'a'</p>]",
       "[<p>Use &lt;script&gt; &amp; 1 &gt; 0 \"q\" 'a'</p>]"},
      // CDATA inside a child is text inside a child.
      {"<r><c><p><![CDATA[<b>a & b</b>]]></p></c></r>", "[<p><b>a & b</b></p>]",
       "[<p>&lt;b&gt;a &amp; b&lt;/b&gt;</p>]",
       "[<p>&lt;b&gt;a &amp; b&lt;/b&gt;</p>]"},
      {"<r><c>top &amp;<i>in &amp;</i> top &amp;</c></r>",
       "[top &<i>in &</i> top &]", "[top &<i>in &amp;</i> top &]",
       "[top &<i>in &amp;</i> top &]"},
      {"<r><c><a href=\"?a=1&amp;b=&lt;2&gt;\" t='say \"hi\" &apos;x&apos;'>"
       "l</a></c></r>",
       "[<a href=\"?a=1&b=<2>\" t=\"say \"hi\" 'x'\">l</a>]",
       "[<a href=\"?a=1&amp;b=&lt;2>\" t=\"say &quot;hi&quot; 'x'\">l</a>]",
       "[<a href=\"?a=1&amp;b=&lt;2>\" t=\"say &quot;hi&quot; 'x'\">l</a>]"},
      {"<r><c><xhtml:p xmlns:xhtml=\"http://www.w3.org/1999/xhtml\" "
       "class='x&quot;'>t</xhtml:p></c></r>",
       "[<p xmlns:xhtml=\"http://www.w3.org/1999/xhtml\" class=\"x\"\">t</p>]",
       "[<p xmlns:xhtml=\"http://www.w3.org/1999/xhtml\" "
       "class=\"x&quot;\">t</p>]",
       "[<p xmlns:xhtml=\"http://www.w3.org/1999/xhtml\" "
       "class=\"x&quot;\">t</p>]"},
      {"<r><c><content type=\"xhtml\"><div "
       "xmlns=\"http://www.w3.org/1999/xhtml\"><p title=\"a &quot;q&quot;\">"
       "Use &lt;script&gt; tags<br/>x</p></div></content></c></r>",
       "[<content type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">"
       "<p title=\"a \"q\"\">Use <script> tags<br></br>x</p></div>"
       "</content>]",
       "[<content type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">"
       "<p title=\"a &quot;q&quot;\">Use &lt;script&gt; tags<br/>x</p></div>"
       "</content>]",
       "[<content type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">"
       "<p title=\"a &quot;q&quot;\">Use &lt;script&gt; tags<br/>x</p></div>"
       "</content>]"},
  };
  expectModes(cases);
}

// HTML void elements: one tag in HTML, never an end tag, whatever content
// they hold; in XML one tag when empty, else the pair; in plain text every
// element is a pair.
TEST(ElementSource, InnerMarkupVoidElements) {
  const ModeCase cases[] = {
      {"<r><c><div><p>Hi</p><br/></div></c><n/></r>",
       "[<div><p>Hi</p><br></br></div>] n", "[<div><p>Hi</p><br/></div>] n",
       "[<div><p>Hi</p><br/></div>] n"},
      {"<r><c><br/><hr></hr><wbr/></c></r>", "[<br></br><hr></hr><wbr></wbr>]",
       "[<br/><hr/><wbr/>]", "[<br/><hr/><wbr/>]"},
      {"<r><c><area/><base/><col/><embed/><input/><link/><meta/><source/>"
       "<track/></c></r>",
       "[<area></area><base></base><col></col><embed></embed><input></input>"
       "<link></link><meta></meta><source></source><track></track>]",
       "[<area/><base/><col/><embed/><input/><link/><meta/><source/>"
       "<track/>]",
       "[<area/><base/><col/><embed/><input/><link/><meta/><source/>"
       "<track/>]"},
      {"<r><c><img src=\"a.png\" alt='&lt;x&gt;'/>t</c></r>",
       "[<img src=\"a.png\" alt=\"<x>\"></img>t]",
       "[<img src=\"a.png\" alt=\"&lt;x>\"/>t]",
       "[<img src=\"a.png\" alt=\"&lt;x>\"/>t]"},
      {"<r><c><h:br xmlns:h=\"http://www.w3.org/1999/xhtml\"/></c></r>",
       "[<br xmlns:h=\"http://www.w3.org/1999/xhtml\"></br>]",
       "[<br xmlns:h=\"http://www.w3.org/1999/xhtml\"/>]",
       "[<br xmlns:h=\"http://www.w3.org/1999/xhtml\"/>]"},
      // HTML ignores the case of element names.
      {"<r><c><BR/><Img src=\"a\"/></c></r>",
       "[<BR></BR><Img src=\"a\"></Img>]", "[<BR/><Img src=\"a\"/>]",
       "[<BR/><Img src=\"a\"/>]"},
      // Comments vanish, so the end tag follows the start tag directly.
      {"<r><c><br><!-- c --></br></c></r>", "[<br></br>]", "[<br/>]",
       "[<br/>]"},
      // A void element with content: HTML reads the content as what follows.
      {"<r><c><br>x</br><br> </br></c></r>", "[<br>x</br><br> </br>]",
       "[<br/>x<br/> ]", "[<br>x</br><br> </br>]"},
      {"<r><c><img><b/></img></c></r>", "[<img><b></b></img>]",
       "[<img/><b></b>]", "[<img><b></b></img>]"},
      {"<r><c><br><hr/>x</br></c></r>", "[<br><hr></hr>x</br>]",
       "[<br/><hr/>x]", "[<br><hr/>x</br>]"},
      // The void element closes right before the element's own end tag.
      {"<r><c>x<br/></c><n/></r>", "[x<br></br>] n", "[x<br/>] n",
       "[x<br/>] n"},
      {"<r><c><p><br/></p><br/></c><n/></r>", "[<p><br></br></p><br></br>] n",
       "[<p><br/></p><br/>] n", "[<p><br/></p><br/>] n"},
      {"<r><c><br/>",
       "[<br></br>] ERR:Parser error: Unexpected EOF during "
       "reading documented terminated at depth 2",
       "[<br/>] ERR:Parser error: Unexpected EOF during "
       "reading documented terminated at depth 2",
       "[<br/>] ERR:Parser error: Unexpected EOF during "
       "reading documented terminated at depth 2"},
      {"<r><c><br>",
       "[<br>] ERR:Parser error: Unexpected EOF during reading "
       "documented terminated at depth 2",
       "[<br/>] ERR:Parser error: Unexpected EOF during reading "
       "documented terminated at depth 2",
       "[<br>] ERR:Parser error: Unexpected EOF during reading "
       "documented terminated at depth 2"},
  };
  expectModes(cases);
}

TEST(ElementSource, Errors) {
  const Case cases[] = {
      {"<a></b>", "a@other( ERR:Parser error: Expecting </a> found </b>"},
      {"<a><x:b></x:c></a>",
       "a@other(b@other( ERR:Parser error: Expecting </x:b> found </x:c>"},
      {"<rss><channel><title>x</title>",
       "rss@other(channel@other(title@other() ERR:Parser error: Unexpected "
       "EOF during reading documented terminated at depth 2"},
      {"<rss>",
       "rss@other( ERR:Parser error: Unexpected EOF during reading "
       "documented terminated at depth 1"},
      {"<a><b><c><d>",
       "a@other(b@other(c@other(d@other( ERR:Parser error: Unexpected EOF "
       "during reading documented terminated at depth 4"},
      // Errors below a skipped element still end the walk.
      {"<a><b>x&bogus;</b></a>",
       "a@other(b@other( ERR:Parser error: Error while escaping character at "
       "range 2..7: Unrecognized escape symbol: \"bogus\""},
      {"<a><b x=\"1\"",
       "a@other( ERR:Parser error: Unexpected EOF during reading tag"},
      {"<a><!x></a>",
       "a@other( ERR:Parser error: Only Comment (`--`), CDATA (`[CDATA[`) "
       "and DOCTYPE (`DOCTYPE`) nodes can start with a '!', but symbol `x` "
       "found"},
      {"<a>\xC3(</a>",
       "a@other( ERR:Parser error: Malformed input, decoding impossible"},
      {"<a><b><![CDATA[\xFF]]></b></a>",
       "a@other(b@other( ERR:Parser error: Malformed input, decoding "
       "impossible"},
      {"", "no root"},
      {"just text", "no root"},
      {"<!-- only a comment -->", "no root"},
      {"</a>",
       "ERR:Parser error: Unexpected closing tag </a> with no open "
       "element"},
  };
  for (const Case& c : cases) EXPECT_EQ(walk(c.doc), c.expected) << c.doc;
}

// Walks the whole document and gives the byte offset its error names, as
// "@N", "@none" for an error with no place, or "ok".
std::string errorPlace(std::string_view text) {
  Doc doc = openDoc(text);
  if (!doc.source) return "open failed";
  auto place = [](const XmlError& error) {
    return error.offset() ? "@" + std::to_string(*error.offset())
                          : std::string("@none");
  };
  auto root = doc.source->root();
  if (!root) return place(root.error());
  if (!*root) return "no root";
  std::vector<ChildIterator> stack{(*root)->children()};
  while (!stack.empty()) {
    auto child = stack.back().next();
    if (!child) return place(child.error());
    if (!*child) {
      stack.pop_back();
    } else {
      stack.push_back((*child)->children());
    }
  }
  return "ok";
}

TEST(ElementSource, ErrorsNameTheirPlace) {
  const Case cases[] = {
      // A tag that does not close or match: its '<'.
      {"<a>\n <b></c></a>", "@8"},
      {"<a><b x=\"1\"", "@3"},
      {"<a><!x></a>", "@3"},
      // A bad reference: its '&', wherever the text chunk starts.
      {"<a><b>xy&bogus;</b></a>", "@8"},
      {"<a>&#0;</a>", "@3"},
      {"<a>ab&#xZZ;</a>", "@5"},
      {"<a>abc&amp</a>", "@6"},
      // Text that is not UTF-8: the chunk.
      {"<a>ok<b>\xC3(</b></a>", "@8"},
      // A cut-off document: its end.
      {"<rss><channel><title>x</title>", "@30"},
      // An absolute but invalid xml:base: the element's start tag.
      {"<a><b xml:base=\"http://[x\"/></a>", "@3"},
      {"<a><b/></a>", "ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(errorPlace(c.doc), c.expected) << c.doc;

  // Elements know where their start tags are.
  Doc doc = openDoc("<r>\n  <a/><b x=\"&amp;\">t</b></r>");
  auto root = doc.source->root();
  ASSERT_TRUE(root.ok() && *root);
  EXPECT_EQ((*root)->offset, 0u);
  ChildIterator children = (*root)->children();
  std::vector<uint64_t> offsets;
  for (auto child = children.next(); child.ok() && *child;
       child = children.next()) {
    offsets.push_back((*child)->offset);
  }
  EXPECT_EQ(offsets, (std::vector<uint64_t>{6, 10}));
}

// The documents the strict reading refuses, read as a forgiving reader
// reads them.
TEST(ElementSource, RecoveringReadsIllFormedDocuments) {
  const Case cases[] = {
      {"<a></b>", "a@other()"},
      {"<rss><channel><title>x</title>",
       "rss@other(channel@other(title@other()))"},
      {"<a><b x=\"1\"", "a@other()"},
      {"<a><!x></a>", "a@other()"},
      {"</a><a/>", "a@other()"},
      {"junk &nbsp; x < y <a><b/></a>", "a@other(b@other())"},
      {"<a><dc:b/></a>", "a@other(b@dc())"},
      {"<a><link href=\"a&nbsp;b&c\" x=&amp;\x01 y/></a>",
       "a@other(link@other[href=a\xC2\xA0"
       "b&c x=&\xEF\xBF\xBD y=]())"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(walk(c.doc, XmlNs::Other, true), c.expected) << c.doc;
  }
}

TEST(ElementSource, RecoveringDecodesTextAndNotesRepairs) {
  const std::string_view text =
      "\xEF\xBB\xBFWarning: x\n<?xml version='1.0'?><r>"
      "<t>a&nbsp;b & c < d\x02&#0;</t><u>\xC3(</u></r>";
  Doc doc = openDoc(text, std::nullopt, true);
  ASSERT_TRUE(doc.source);
  auto root = doc.source->root();
  ASSERT_TRUE(root.ok() && *root);
  (*root)->noteRepair(3);
  EXPECT_EQ(doc.source->readerRepairs()[3].offset, text.find("<r>") + 1);
  ChildIterator children = (*root)->children();
  std::vector<std::string> texts;
  for (;;) {
    auto child = children.next();
    ASSERT_TRUE(child.ok()) << child.error().message();
    if (!*child) break;
    auto value = (*child)->text();
    texts.push_back(value ? std::string(*value) : "none");
  }
  EXPECT_EQ(texts,
            (std::vector<std::string>{"a\xC2\xA0"
                                      "b & c < d\xEF\xBF\xBD\xEF\xBF\xBD",
                                      "\xEF\xBF\xBD("}));
  const platform::xml::RepairLog& log = doc.source->repairs();
  using platform::xml::Repair;
  // The byte-order mark of a string is skipped, the text after it is not.
  EXPECT_EQ(log[Repair::TextBeforeRoot].count, 1u);
  EXPECT_EQ(log[Repair::TextBeforeRoot].offset, 3u);
  EXPECT_EQ(log[Repair::UndefinedReference].count, 1u);
  EXPECT_EQ(log[Repair::UndefinedReference].offset, text.find("&nbsp;"));
  EXPECT_EQ(log[Repair::BareAmpersand].count, 1u);
  EXPECT_EQ(log[Repair::StrayLessThan].count, 1u);
  EXPECT_EQ(log[Repair::InvalidCharacter].count, 3u);
  EXPECT_EQ(log[Repair::InvalidCharacter].offset, text.find('\x02'));
}

// Well-formed UTF-8 whose character references stand for characters XML
// forbids: the decoded text is searched for them, not only the input.
TEST(ElementSource, RecoveringReplacesWhatReferencesStandFor) {
  const std::string_view text =
      "<r><v>x&#1;y&amp;&#65;</v><w>&#x1F;</w><x>&#9;&#xFFFE;</x></r>";
  Doc doc = openDoc(text, std::nullopt, true);
  ASSERT_TRUE(doc.source);
  auto root = doc.source->root();
  ASSERT_TRUE(root.ok() && *root);
  ChildIterator children = (*root)->children();
  std::vector<std::string> texts;
  for (auto child = children.next(); child.ok() && *child;
       child = children.next()) {
    auto value = (*child)->text();
    texts.push_back(value ? std::string(*value) : "none");
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"x\xEF\xBF\xBDy&A", "\xEF\xBF\xBD",
                                             "\t\xEF\xBF\xBD"}));
  EXPECT_EQ(
      doc.source->repairs()[platform::xml::Repair::InvalidCharacter].count, 3u);
  EXPECT_EQ(walk("<r><w a=\"&#1;b&#x41;\"/></r>", XmlNs::Other, true),
            "r@other(w@other[a=\xEF\xBF\xBD"
            "bA]())");
}

TEST(ElementSource, UndecodableNamesAndAttributes) {
  // A name that is not UTF-8 becomes empty; such an attribute is dropped.
  EXPECT_EQ(walk("<a><b\xFF x=\"1\" y\xFF=\"2\" z=\"\xFF\"></b\xFF></a>"),
            "a@other(@other[x=1]())");
  // An undecodable namespace URI falls back to the default namespace.
  EXPECT_EQ(walk("<a><b xmlns=\"urn:\xFF\"/></a>", XmlNs::Rss10),
            "a@other(b@rss10())");
}

// A string input is already decoded: whatever encoding its declaration
// names, its UTF-8 bytes are read as UTF-8 and never decoded again.
TEST(ElementSource, DeclaredEncodingDoesNotReDecodeStrings) {
  const std::string_view labels[] = {"ISO-8859-1", "windows-1252", "UTF-16",
                                     "UTF-8",      "koi8-r",       "bogus"};
  for (std::string_view label : labels) {
    std::string text = "<?xml version=\"1.0\" encoding=\"" +
                       std::string(label) +
                       "\"?><r><title a=\"\xC3\xA9\">caf\xC3\xA9</title></r>";
    EXPECT_EQ(firstChildText(text), "[caf\xC3\xA9]") << label;
    EXPECT_EQ(walk(text), "r@other(title@other[a=\xC3\xA9]())") << label;
  }
  // A byte-order mark is skipped.
  EXPECT_EQ(firstChildText("\xEF\xBB\xBF<r><t>x</t></r>"), "[x]");
  // Latin-1 bytes in a string are not UTF-8, whatever the declaration.
  EXPECT_EQ(firstChildText("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"
                           "<r><t>caf\xE9</t></r>"),
            "none ERR:Parser error: Malformed input, decoding impossible");
}

TEST(ElementSource, OpenWithBadSource) {
  auto source = ElementSource::open("<a/>", std::string_view("feeds/a.xml"));
  ASSERT_FALSE(source.ok());
  EXPECT_EQ(source.error().kind(), XmlError::Url);
  EXPECT_EQ(source.error().message(), "Url error: relative URL without a base");
  auto empty = ElementSource::open("<a/>", std::string_view(""));
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error().message(), "Url error: relative URL without a base");
}

TEST(ElementSource, ErrorInFirstEventSurfacesFromRoot) {
  Doc doc = openDoc("<!bad>");
  auto root = doc.source->root();
  ASSERT_FALSE(root.ok());
  EXPECT_EQ(root.error().kind(), XmlError::Parser);
}

// The base URL of each element, by name, walking the whole tree.
std::string bases(std::string_view text,
                  std::optional<std::string_view> uri = std::nullopt) {
  Doc doc = openDoc(text, uri);
  if (!doc.source) return "open failed";
  auto root = doc.source->root();
  if (!root) return "ERR:" + root.error().message();
  std::string out;
  std::vector<ChildIterator> stack;
  auto visit = [&](Element& element) {
    if (!out.empty()) out += ' ';
    out += std::string(element.name) + "=" +
           (element.baseUri ? element.baseUri->href() : std::string("-"));
    stack.push_back(element.children());
  };
  visit(**root);
  while (!stack.empty()) {
    auto child = stack.back().next();
    if (!child) return out + " ERR:" + child.error().message();
    if (!*child) {
      stack.pop_back();
      continue;
    }
    visit(**child);
  }
  return out;
}

TEST(ElementSource, XmlBase) {
  struct Row {
    std::string_view doc;
    std::optional<std::string_view> source;
    std::string_view expected;
  };
  const Row rows[] = {
      {"<r><a/></r>", std::nullopt, "r=- a=-"},
      {"<r><a/></r>", "http://s.example/feed.xml",
       "r=http://s.example/feed.xml a=http://s.example/feed.xml"},
      // Relative against the top entry; a sibling sees the outer base again.
      {"<r xml:base=\"http://b.example/x/\"><a xml:base=\"y/\"><c/></a>"
       "<d/></r>",
       std::nullopt,
       "r=http://b.example/x/ a=http://b.example/x/y/ c=http://b.example/x/y/ "
       "d=http://b.example/x/"},
      {"<r><a xml:base=\"y/\"/></r>", "http://s.example/f/",
       "r=http://s.example/f/ a=http://s.example/f/y/"},
      // Relative with nothing to resolve against: ignored.
      {"<r xml:base=\"y/\"><a/></r>", std::nullopt, "r=- a=-"},
      // Only the first xml:base counts (a duplicate is dropped anyway), and
      // a prefixed lookalike is not xml:base.
      {"<r xml:base=\"http://one.example/\" xml:base=\"http://two.example/\" "
       "p:base=\"http://three.example/\"/>",
       std::nullopt, "r=http://one.example/"},
      // Entities in the value are expanded first.
      {"<r xml:base=\"http://b.example/?a&amp;b\"/>", std::nullopt,
       "r=http://b.example/?a&b"},
      {"<r xml:base=\"http://[::1\"/>", std::nullopt,
       "ERR:Url error: invalid IPv6 address"},
      {"<r><a><b xml:base=\"http://[::1\"/></a></r>", std::nullopt,
       "r=- a=- ERR:Url error: invalid IPv6 address"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(bases(row.doc, row.source), row.expected) << row.doc;
  }
}

TEST(ElementSource, XmlBaseOfSkippedSubtreesIsPoppedInStep) {
  Doc doc = openDoc(
      "<r xml:base=\"http://b.example/\">"
      "<skip xml:base=\"s/\"><deep xml:base=\"http://d.example/\"><e/></deep>"
      "<bad xml:base=\"t/\"/></skip>"
      "<text xml:base=\"t/\">x</text><markup xml:base=\"m/\"><i "
      "xml:base=\"i/\"/></markup><after/></r>");
  auto root = doc.source->root();
  ASSERT_TRUE(root.ok() && *root);
  ChildIterator children = (*root)->children();
  std::vector<std::string> seen;
  for (;;) {
    auto child = children.next();
    ASSERT_TRUE(child.ok()) << child.error().message();
    if (!*child) break;
    Element& element = **child;
    seen.push_back(std::string(element.name) + "=" + element.baseUri->href());
    if (element.name == "text") {
      EXPECT_EQ(element.text(), "x");
    }
    if (element.name == "markup") {
      auto markup = element.innerMarkup(MarkupMode::Text);
      ASSERT_TRUE(markup.ok());
      EXPECT_EQ(*markup, "<i xml:base=\"i/\"></i>");
    }
  }
  const std::vector<std::string> expected = {
      "skip=http://b.example/s/", "text=http://b.example/t/",
      "markup=http://b.example/m/", "after=http://b.example/"};
  EXPECT_EQ(seen, expected);
}

TEST(ElementSource, InvalidXmlBaseInsideSkippedContentFails) {
  Doc doc = openDoc("<r><a><b><c xml:base=\"http://[::1\"/></b></a></r>");
  auto root = doc.source->root();
  ASSERT_TRUE(root.ok() && *root);
  auto children = (*root)->children();
  auto a = children.next();
  ASSERT_TRUE(a.ok() && *a);
  auto next = children.next();  // skips the content of a
  ASSERT_FALSE(next.ok());
  EXPECT_EQ(next.error().kind(), XmlError::Url);
  EXPECT_EQ(next.error().message(), "Url error: invalid IPv6 address");
}

TEST(ElementSource, EveryPrefixEndsCleanly) {
  const std::string doc =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
      "<rss version=\"2.0\" xmlns:atom=\"http://www.w3.org/2005/Atom\">"
      "<channel><title>A &amp; B</title><atom:link href=\"x\"/>"
      "<item><description><![CDATA[<p>x</p>]]> &lt;b&gt;</description>"
      "<content><p>y<br/></p></content></item></channel></rss>\n";
  ASSERT_EQ(
      walk(doc),
      "rss@other[version=2.0 "
      "xmlns:atom=http://www.w3.org/2005/Atom](channel@other(title@other() "
      "link@atom[href=x]() item@other(description@other() "
      "content@other(p@other(br@other())))))");
  for (size_t len = 0; len <= doc.size(); ++len) {
    std::string prefix = doc.substr(0, len);
    std::string result = walk(prefix);
    EXPECT_FALSE(result.empty()) << len;
    // Also read texts and markup along the way.
    firstChildText(prefix);
    for (MarkupMode mode : kModes) firstChildMarkup(prefix, mode);
  }
}

TEST(ElementSource, DeepNestingIsWalkedIteratively) {
  constexpr int kDepth = 100000;
  std::string doc = "<r>";
  for (int i = 0; i < kDepth; ++i) doc += "<e a=\"v\">";
  doc += std::string(1 << 20, 't');
  for (int i = 0; i < kDepth; ++i) doc += "</e>";
  doc += "<last/></r>";
  Doc opened = openDoc(doc);
  auto root = opened.source->root();
  ASSERT_TRUE(root.ok() && *root);
  auto children = (*root)->children();
  auto first = children.next();
  ASSERT_TRUE(first.ok() && *first);
  auto last = children.next();  // skips 100k levels below the first child
  ASSERT_TRUE(last.ok() && *last) << (last.ok() ? "" : last.error().message());
  EXPECT_EQ((*last)->name, "last");
  auto end = children.next();
  ASSERT_TRUE(end.ok());
  EXPECT_FALSE(*end);
}

// After the end an iteration keeps ending; after an error it keeps
// reporting that error.
TEST(ElementSource, StepsAfterTheEndAreDefined) {
  Doc doc = openDoc("<r><a/></r>");
  auto root = doc.source->root();
  ASSERT_TRUE(root.ok() && *root);
  ChildIterator children = (*root)->children();
  auto a = children.next();
  ASSERT_TRUE(a.ok() && *a);
  for (int i = 0; i < 3; ++i) {
    auto end = children.next();
    ASSERT_TRUE(end.ok());
    EXPECT_FALSE(*end);
  }

  Doc cut = openDoc("<r><a>");
  auto cutRoot = cut.source->root();
  ASSERT_TRUE(cutRoot.ok() && *cutRoot);
  ChildIterator cutChildren = (*cutRoot)->children();
  ASSERT_TRUE(cutChildren.next().ok());
  for (int i = 0; i < 2; ++i) {
    auto failed = cutChildren.next();
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message(),
              "Parser error: Unexpected EOF during reading documented "
              "terminated at depth 2");
  }
}

#if !defined(NDEBUG) || defined(FEED_ASSERTIONS)
// Every use of an element or an iteration after the cursor has moved past
// it stops a checked build. Each row opens "<r><a>A<x>X</x></a><b>B</b></r>",
// yields a and then misuses the cursor.
TEST(ElementSourceDeathTest, OutOfOrderUseIsCaught) {
  struct Row {
    const char* why;
    void (*misuse)(Element& root, ChildIterator& children, Element& a);
  };
  const Row rows[] = {
      {"text of an element after its sibling was yielded",
       [](Element&, ChildIterator& children, Element& a) {
         (void)children.next();
         (void)a.text();
       }},
      {"inner markup of an element after its sibling was yielded",
       [](Element&, ChildIterator& children, Element& a) {
         (void)children.next();
         (void)a.innerMarkup(MarkupMode::Html);
       }},
      {"children of an element after its sibling was yielded",
       [](Element&, ChildIterator& children, Element& a) {
         (void)children.next();
         (void)a.children();
       }},
      {"children after the element's text was read",
       [](Element&, ChildIterator&, Element& a) {
         (void)a.text();
         (void)a.children();
       }},
      {"text twice",
       [](Element&, ChildIterator&, Element& a) {
         (void)a.text();
         (void)a.text();
       }},
      {"an iteration stepped after its parent's moved on",
       [](Element&, ChildIterator& children, Element& a) {
         ChildIterator inner = a.children();
         (void)children.next();
         (void)inner.next();
       }},
      {"an iteration stepped after the whole document was read",
       [](Element&, ChildIterator& children, Element& a) {
         ChildIterator inner = a.children();
         while (true) {
           auto next = children.next();
           if (!next.ok() || !*next) break;
         }
         (void)inner.next();
       }},
      {"the root's text after its children were read",
       [](Element& root, ChildIterator&, Element&) { (void)root.text(); }},
      {"an attribute of an element after its sibling was yielded",
       [](Element&, ChildIterator& children, Element& a) {
         (void)children.next();
         (void)a.attribute("k");
       }},
      {"an attribute of an element after its parent's sibling was yielded",
       [](Element&, ChildIterator& children, Element& a) {
         auto x = a.children().next();
         (void)children.next();
         (void)(**x).attribute("k");
       }},
  };
  for (const Row& row : rows) {
    EXPECT_DEATH(
        {
          Doc doc = openDoc("<r><a>A<x>X</x></a><b>B</b></r>");
          auto root = doc.source->root();
          ChildIterator children = (**root).children();
          auto a = children.next();
          row.misuse(**root, children, **a);
        },
        "element reader used out of order")
        << row.why;
  }
}
#endif

// The same uses in document order pass.
TEST(ElementSource, InOrderUseIsAllowed) {
  Doc doc = openDoc("<r><a>A<x>X</x></a><b>B</b></r>");
  auto root = doc.source->root();
  ASSERT_TRUE(root.ok() && *root);
  ChildIterator children = (**root).children();
  auto a = children.next();
  ASSERT_TRUE(a.ok() && *a);
  // An element's attributes while its children are read; text that finds
  // nothing consumes nothing.
  ChildIterator inner = (**a).children();
  auto x = inner.next();
  ASSERT_TRUE(x.ok() && *x);
  EXPECT_EQ((**x).text(), "X");
  EXPECT_EQ((**a).attribute("k"), std::nullopt);
  // The parent moves on while an inner iteration is unfinished.
  auto b = children.next();
  ASSERT_TRUE(b.ok() && *b);
  EXPECT_EQ((**b).text(), "B");
  auto end = children.next();
  ASSERT_TRUE(end.ok());
  EXPECT_FALSE(*end);
}

// Relative xml:base nested deeply builds a longer base at every level; the
// parse stops cleanly once they pass the budget of its input.
TEST(ElementSource, NestedRelativeBasesStopAtTheBudget) {
  constexpr int kDepth = 20000;
  std::string text = "<r xml:base=\"http://example.org/\">";
  for (int i = 0; i < kDepth; ++i) text += "<a xml:base=\"a/\">";
  for (int i = 0; i < kDepth; ++i) text += "</a>";
  text += "</r>";
  std::string result = bases(text);
  const uint64_t budget = ElementSource::kTextBudgetPerInputByte * text.size() +
                          ElementSource::kTextBudgetBytes;
  const std::string expected = " ERR:it would build more than " +
                               std::to_string(budget) + " bytes of text from " +
                               std::to_string(text.size()) + " bytes of input";
  ASSERT_GE(result.size(), expected.size());
  EXPECT_EQ(result.substr(result.size() - expected.size()), expected);
}

}  // namespace
}  // namespace feed::xml
