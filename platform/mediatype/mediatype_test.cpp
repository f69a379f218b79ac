// Tests for media-type parsing, the text form and its pieces.
#include "platform/mediatype/mediatype.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using platform::mediatype::fromKnown;
using platform::mediatype::MediaType;
using platform::mediatype::parse;

// The result can outlive the heap copy because MediaType owns its text as a std::string; nothing
// returned here points into the vector.
std::optional<MediaType> parseCopy(std::string_view text) {
  // Exact-size heap copy, so ASan catches any read past the end.
  std::vector<char> copy(text.begin(), text.end());
  return parse(std::string_view(copy.data(), copy.size()));
}

// One row of the acceptance table: the input, then the expected text form and the pieces cut from
// it. The pieces are expected in lower case because the methods return views into the text form,
// not into the input. An empty suffix means the subtype has no '+'.
struct Accepted {
  std::string_view input;
  std::string_view text;
  std::string_view type;
  std::string_view subtype;
  std::string_view suffix;
  std::string_view essence;
};

// Rows of both kinds go through parse: "audio/MPEG" is read by the one-pass check, while
// "text/html ;charset=UTF-8" has a space before ';', so that check declines it and the grammar
// walk reads it. In "application/+xml" the last '+' is the first byte after the slash, which
// leaves an empty subtype and the suffix "xml".
TEST(MediaTypeParse, AcceptedWithTextFormAndPieces) {
  const Accepted cases[] = {
      {"text/html", "text/html", "text", "html", "", "text/html"},
      {"audio/MPEG", "audio/mpeg", "audio", "mpeg", "", "audio/mpeg"},
      {"TEXT/Plain", "text/plain", "text", "plain", "", "text/plain"},
      {"image/svg+xml", "image/svg+xml", "image", "svg", "xml",
       "image/svg+xml"},
      {"Application/ATOM+XML", "application/atom+xml", "application", "atom",
       "xml", "application/atom+xml"},
      // The suffix is what follows the last '+'.
      {"application/vnd.a+b+json", "application/vnd.a+b+json", "application",
       "vnd.a+b", "json", "application/vnd.a+b+json"},
      {"application/+xml", "application/+xml", "application", "", "xml",
       "application/+xml"},
      {"x-my/x.y-z_w!#$%&'*^`|~", "x-my/x.y-z_w!#$%&'*^`|~", "x-my",
       "x.y-z_w!#$%&'*^`|~", "", "x-my/x.y-z_w!#$%&'*^`|~"},
      {"*/*", "*/*", "*", "*", "", "*/*"},
      // Parameter names and charset values are lower-cased, other values
      // keep their case.
      {"text/html;charset=UTF-8", "text/html;charset=utf-8", "text", "html", "",
       "text/html"},
      {"Text/HTML; Charset=ISO-8859-1", "text/html; charset=iso-8859-1", "text",
       "html", "", "text/html"},
      {"text/plain; FORMAT=Flowed; DelSp=Yes",
       "text/plain; format=Flowed; delsp=Yes", "text", "plain", "",
       "text/plain"},
      {"multipart/mixed; boundary=ABC", "multipart/mixed; boundary=ABC",
       "multipart", "mixed", "", "multipart/mixed"},
      // White space around ';' is kept as written.
      {"text/html ;charset=UTF-8", "text/html ;charset=utf-8", "text", "html",
       "", "text/html"},
      {"text/html\t;\t a=B ; c=D", "text/html\t;\t a=B ; c=D", "text", "html",
       "", "text/html"},
      // Quoted values, with quoted pairs and obs-text; a quoted charset value
      // is lower-cased inside its quotes.
      {"text/plain; charset=\"UTF-8\"", "text/plain; charset=\"utf-8\"", "text",
       "plain", "", "text/plain"},
      {"a/b; t=\"Hello, World; (x)=y\"", "a/b; t=\"Hello, World; (x)=y\"", "a",
       "b", "", "a/b"},
      {"a/b; q=\"A \\\"B\\\" \\\\ C\"", "a/b; q=\"A \\\"B\\\" \\\\ C\"", "a",
       "b", "", "a/b"},
      {"a/b; q=\"\"", "a/b; q=\"\"", "a", "b", "", "a/b"},
      {"a/b; q=\"\tX\xC3\xA9\"", "a/b; q=\"\tX\xC3\xA9\"", "a", "b", "", "a/b"},
      {"a/b; q=\"\\\xC3\"", "a/b; q=\"\\\xC3\"", "a", "b", "", "a/b"},
      // Empty parameters are allowed by RFC 9110's grammar.
      {"text/html;", "text/html;", "text", "html", "", "text/html"},
      {"text/html; ", "text/html; ", "text", "html", "", "text/html"},
      {"text/html ;", "text/html ;", "text", "html", "", "text/html"},
      {"a/b;;C=D", "a/b;;c=D", "a", "b", "", "a/b"},
      {"a/b; ; C=D ;", "a/b; ; c=D ;", "a", "b", "", "a/b"},
      // Repeated parameters are not the parser's business.
      {"a/b;x=1;x=2", "a/b;x=1;x=2", "a", "b", "", "a/b"},
  };
  for (const Accepted& c : cases) {
    SCOPED_TRACE(std::string(c.input));
    std::optional<MediaType> parsed = parseCopy(c.input);
    // A fatal check, since the lines below dereference the optional; a row that fails here also
    // ends the test for the rows after it.
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->text, c.text);
    EXPECT_EQ(parsed->type(), c.type);
    EXPECT_EQ(parsed->subtype(), c.subtype);
    EXPECT_EQ(parsed->suffix(), c.suffix);
    EXPECT_EQ(parsed->essence(), c.essence);
    // The text form is a fixed point.
    EXPECT_EQ(parseCopy(parsed->text), parsed);
  }
}

TEST(MediaTypeParse, Rejected) {
  // The last row gives its length, 10, because a view built from the literal alone would end at
  // the NUL and become the valid "text/html". Rows such as "text/html " fail because scan, once it
  // has skipped white space after a subtype or a value, requires a ';'.
  const std::string_view cases[] = {
      "",
      "text",
      "text/",
      "/html",
      "/",
      "text//html",
      "text/html/x",
      "te xt/html",
      "text /html",
      "text/ html",
      "text/ht ml",
      " text/html",
      "text/html ",
      "text/html\t",
      "text/html; charset=utf-8 ",
      "text/html charset=utf-8",
      "text/html,text/plain",
      "text/html;charset",
      "text/html;charset=",
      "text/html;=utf-8",
      "text/html;charset =utf-8",
      "text/html;charset= utf-8",
      "text/html;charset=utf 8",
      "text/html;charset=utf-8;x",
      "text/html;a=b=c",
      "text/h\xC3\xA9ml",
      "text/(html)",
      "text/html\r\n",
      "text/html\n;a=b",
      "text/html;a=\"unterminated",
      "text/html;a=\"x\"y",
      "text/html;a=\"x\" y",
      "text/html;a=\"x\\",
      "text/html;a=\"x\x01\"",
      "text/html;a=\"x\x7F\"",
      "text/html;a=\"\\\x01\"",
      "text/html;a=x\"y\"",
      std::string_view("text/html\0", 10),
  };
  for (std::string_view input : cases) {
    // PrintToString escapes control and non-ASCII bytes, so a failing row with a NUL or a line
    // break stays readable in the trace.
    SCOPED_TRACE(testing::PrintToString(std::string(input)));
    EXPECT_EQ(parseCopy(input), std::nullopt);
  }
}

TEST(MediaTypeParse, EveryPrefixParsesOrFailsCleanly) {
  const std::string_view full =
      "Application/RSS+XML ; Charset=\"UTF-8\";\tq=\"a\\\"b\" ;x=Y";
  // The bound is inclusive, so both the empty prefix and the whole text are tried.
  for (size_t n = 0; n <= full.size(); ++n) {
    std::optional<MediaType> parsed = parseCopy(full.substr(0, n));
    // A rejected prefix is a valid outcome: "Application/" has no subtype yet, and a prefix ending
    // inside a quoted value has no closing quote. "Application/R" is already a complete media
    // type.
    if (parsed) {
      // Lower-casing replaces bytes in place and removes nothing, so the text form is as long as
      // the prefix.
      EXPECT_EQ(parsed->text.size(), n);
      EXPECT_EQ(parsed->type(), "application");
      // For n = 13 the expected essence is "application/r"; from n = 19 on, substr stops at the
      // end of the 19-byte essence, so parameters don't change it.
      EXPECT_EQ(parsed->essence(),
                std::string_view("application/rss+xml").substr(0, n));
    }
  }
  // The loop would also pass if every prefix were rejected, so the whole text is required to parse
  // here.
  ASSERT_TRUE(parseCopy(full).has_value());
  EXPECT_EQ(parseCopy(full)->text,
            "application/rss+xml ; charset=\"utf-8\";\tq=\"a\\\"b\" ;x=Y");
}

// Turns a result into a string so that a rejection and a text form can be compared and printed
// alike. The added quotes keep a parsed text distinct from the bare word for a rejection.
std::string textOf(const std::optional<MediaType>& type) {
  return type ? "\"" + type->text + "\"" : "nothing";
}

// The fast path reads each usual type exactly as the grammar does; with
// any byte of it replaced by one of a set of bytes that matter to the
// grammar (token and non-token characters, separators, quotes, white space,
// upper case, a control and a non-ASCII byte) it reads as the grammar does
// or not at all, and parse reads it as the grammar does.
TEST(MediaTypeParse, UsualFormReadsAsTheGrammar) {
  struct Usual {
    std::string_view input;
    std::string_view text;
  };
  const Usual cases[] = {
      {"audio/mpeg", "audio/mpeg"},
      {"image/JPEG", "image/jpeg"},
      {"Video/MP4", "video/mp4"},
      {"application/rss+xml", "application/rss+xml"},
      {"x/y", "x/y"},
      {"text/html; charset=UTF-8", "text/html; charset=utf-8"},
      {"Text/XML;Charset=ISO-8859-1", "text/xml;charset=iso-8859-1"},
  };
  constexpr std::string_view kBytes = "aZ0/;= \t\"\\+.,()\x7f\x01\xC3";
  for (const Usual& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
    // The unedited inputs must be read by both ways, not just read alike: the expected side is
    // always a quoted text, so a rejection fails here.
    EXPECT_EQ(textOf(platform::mediatype::detail::parseUsualForm(c.input)),
              textOf(fromKnown(c.text)));
    EXPECT_EQ(textOf(platform::mediatype::detail::parseByGrammar(c.input)),
              textOf(fromKnown(c.text)));
    for (size_t i = 0; i < c.input.size(); ++i) {
      for (const char b : kBytes) {
        // A fresh copy for each byte, so an edited text differs from the usual one in one position
        // at most.
        std::string edited(c.input);
        edited[i] = b;
        const std::string expected =
            textOf(platform::mediatype::detail::parseByGrammar(edited));
        const auto got = platform::mediatype::detail::parseUsualForm(edited);
        // Only one direction is required. With the 'c' of "charset" replaced by 'a', "text/html;
        // aharset=UTF-8" is declined by the one-pass check, while the grammar accepts it and keeps
        // the value's upper case.
        EXPECT_TRUE(!got || textOf(got) == expected)
            << edited << " gives " << textOf(got) << ", not " << expected;
        // Here both directions count, because parse falls back to the grammar walk whenever the
        // one-pass check declines.
        EXPECT_EQ(textOf(parseCopy(edited)), expected) << edited;
      }
    }
  }
}

TEST(MediaTypeParse, CharsetIsTheFirstCharsetParameterUnquoted) {
  struct Case {
    std::string_view input;
    // nullopt means no charset parameter, while an empty string means one is present with the
    // value "".
    std::optional<std::string> charset;
  };
  // In the row with "koi8\\-r", the quoted value of a is stepped over whole, so the "charset=x"
  // inside it isn't taken for a parameter; unquoting then drops the backslash and keeps the '-'.
  const Case cases[] = {
      {"text/xml", std::nullopt},
      {"text/xml;", std::nullopt},
      {"text/xml; q=1", std::nullopt},
      {"text/xml; charset=UTF-8", "utf-8"},
      {"text/xml;CHARSET=Windows-1251;charset=utf-8", "windows-1251"},
      {"text/xml; a=\"charset=x\" ;  charset=\"koi8\\-r\"", "koi8-r"},
      {"text/xml; charset=\"\"", ""},
      {"text/xml;;x=y;charset=gbk", "gbk"},
      {"text/xml; charsets=big5", std::nullopt},
  };
  for (const Case& c : cases) {
    auto parsed = parseCopy(c.input);
    ASSERT_TRUE(parsed) << c.input;
    EXPECT_EQ(parsed->charset(), c.charset) << c.input;
  }
  // A default value has empty text, so the parameter loop never starts.
  EXPECT_EQ(MediaType().charset(), std::nullopt);
}

TEST(MediaTypeKnown, KeepsTheTextAndItsPieces) {
  MediaType html = fromKnown("text/html");
  EXPECT_EQ(html.text, "text/html");
  EXPECT_EQ(html.type(), "text");
  EXPECT_EQ(html.subtype(), "html");
  // Equality compares the text form alone, so the case of the parsed input makes no difference.
  EXPECT_EQ(html, *parse("TEXT/HTML"));
  EXPECT_FALSE(html == fromKnown("text/plain"));
}

TEST(MediaTypeKnown, PiecesOfADefaultValueAreEmpty) {
  // Empty text has no slash: subtype and suffix return before they cut anything off, and the
  // essence falls back to a token of length 0.
  MediaType empty;
  EXPECT_EQ(empty.type(), "");
  EXPECT_EQ(empty.subtype(), "");
  EXPECT_EQ(empty.suffix(), "");
  EXPECT_EQ(empty.essence(), "");
}

}  // namespace
