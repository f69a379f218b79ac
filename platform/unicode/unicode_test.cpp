// Tests for the Unicode helpers: UTF-8 checking, decoding and encoding,
// White_Space trimming, default lower-casing and decimal digit values.
#include "platform/unicode/unicode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

using platform::unicode::appendUtf8;
using platform::unicode::asciiLength;
using platform::unicode::decimalDigitValue;
using platform::unicode::decodeUtf8;
using platform::unicode::decodeUtf8Step;
using platform::unicode::isWhiteSpace;
using platform::unicode::kInvalid;
using platform::unicode::textPosition;
using platform::unicode::TextPosition;
using platform::unicode::toLowerDefault;
using platform::unicode::trimWhiteSpace;
using platform::unicode::utf16ToUtf8;
using platform::unicode::utf16ToUtf8CheckingXml;
using platform::unicode::Utf8Step;
using platform::unicode::validUtf8Length;

std::string hexOf(char32_t cp) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
  return buffer;
}

// Each code point decodeUtf8 yields for `bytes`, read to the end.
std::u32string decodeAll(std::string_view bytes) {
  std::u32string out;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t before = pos;
    out.push_back(decodeUtf8(bytes, pos));
    EXPECT_GT(pos, before);
  }
  EXPECT_EQ(pos, bytes.size());
  return out;
}

// Each code point decodeUtf8Step yields for `bytes`, read to the end.
std::u32string stepAll(std::string_view bytes) {
  std::u32string out;
  size_t pos = 0;
  while (pos < bytes.size()) {
    const Utf8Step step = decodeUtf8Step(bytes, pos);
    EXPECT_GE(step.length, 1u);
    EXPECT_LE(step.length, bytes.size() - pos);
    out.push_back(step.codePoint);
    pos += step.length;
  }
  return out;
}

struct DecodeCase {
  std::string bytes;
  // What the strict decoder gives, one kInvalid per refused byte; empty
  // when that is `replaced`, as for well-formed text.
  std::u32string strict;
  // What the WHATWG decoder gives, one U+FFFD per maximal subpart.
  std::u32string replaced;
  // Length of the well-formed prefix.
  size_t valid;
};

TEST(Utf8Decode, StrictReplacingAndValidPrefix) {
  constexpr char32_t X = kInvalid;
  const std::string ascii40(40, 'a');
  const std::u32string a40(40, U'a');
  const DecodeCase cases[] = {
      {"", {}, U"", 0},
      {"A", {}, U"A", 1},
      {"\x7F", {}, U"\x7F", 1},
      {"\xC2\x80", {}, U"\u0080", 2},
      {"\xC2\xA0", {}, U"\u00A0", 2},
      {"\xDF\xBF", {}, U"\u07FF", 2},
      {"\xE0\xA0\x80", {}, U"\u0800", 3},
      {"\xE2\x82\xAC", {}, U"\u20AC", 3},
      {"\xED\x9F\xBF", {}, U"\uD7FF", 3},
      {"\xEE\x80\x80", {}, U"\uE000", 3},
      {"\xEF\xBF\xBD", {}, U"\uFFFD", 3},
      {"\xEF\xBF\xBF", {}, U"\uFFFF", 3},
      {"\xF0\x90\x80\x80", {}, U"\U00010000", 4},
      {"\xF0\x9F\x98\x80", {}, U"\U0001F600", 4},
      {"\xF4\x8F\xBF\xBF", {}, U"\U0010FFFF", 4},
      // ASCII runs longer than one word, before and after other text.
      {ascii40, {}, a40, 40},
      {ascii40 + "\xC3\xA9" + ascii40 + "\xE2\x82\xAC",
       {},
       a40 + U"\u00E9" + a40 + U"\u20AC",
       85},
      {std::string(9, 'x') + "\x80", std::u32string(9, U'x') + X,
       std::u32string(9, U'x') + U"\uFFFD", 9},
      {ascii40 + "\xC3\xA9" + ascii40 + "\xE2\x82",
       a40 + U"\u00E9" + a40 + X + X, a40 + U"\u00E9" + a40 + U"\uFFFD", 82},
      // Stray continuation bytes: one replacement each.
      {"\x80\xBF", {X, X}, U"\uFFFD\uFFFD", 0},
      // Overlong forms: the lead cannot start a well-formed sequence with
      // the byte after it, so every byte is its own maximal subpart.
      {"\xC0\x80", {X, X}, U"\uFFFD\uFFFD", 0},
      {"\xC1\xBF", {X, X}, U"\uFFFD\uFFFD", 0},
      {"\xE0\x9F\xBF", {X, X, X}, U"\uFFFD\uFFFD\uFFFD", 0},
      {"\xF0\x80\x80", {X, X, X}, U"\uFFFD\uFFFD\uFFFD", 0},
      {"\xF0\x8F\xBF\xBF", {X, X, X, X}, U"\uFFFD\uFFFD\uFFFD\uFFFD", 0},
      // Surrogates.
      {"\xED\xA0\x80", {X, X, X}, U"\uFFFD\uFFFD\uFFFD", 0},
      {"\xED\xBF\xBF", {X, X, X}, U"\uFFFD\uFFFD\uFFFD", 0},
      // Above U+10FFFF and bytes that never occur.
      {"\xF4\x90\x80\x80", {X, X, X, X}, U"\uFFFD\uFFFD\uFFFD\uFFFD", 0},
      {"\xF5\x80\x80\x80", {X, X, X, X}, U"\uFFFD\uFFFD\uFFFD\uFFFD", 0},
      {"\xFE\xFF", {X, X}, U"\uFFFD\uFFFD", 0},
      // Cut off by the end: the strict decoder refuses the bytes one by one,
      // the replacing one takes the valid start as one maximal subpart.
      {"\xC2", {X}, U"\uFFFD", 0},
      {"\xE2\x82", {X, X}, U"\uFFFD", 0},
      {"\xF0\x9F\x98", {X, X, X}, U"\uFFFD", 0},
      {"x\xF4\x8F\xBF", {0x78, X, X, X}, U"x\uFFFD", 1},
      // Cut off by a byte that is not a continuation: that byte starts the
      // next character.
      {"\xC2"
       "A",
       {X, 0x41},
       U"\uFFFDA",
       0},
      {"\xE1\x80"
       "A",
       {X, X, 0x41},
       U"\uFFFDA",
       0},
      {"\xE2"
       "\xC2\xA0",
       {X, 0xA0},
       U"\uFFFD\u00A0",
       0},
      {"\xF0\x9F\x98\xF0\x9F\x98\x80",
       {X, X, X, 0x1F600},
       U"\uFFFD\U0001F600",
       0},
      {"\xE2\x28\xA1", {X, 0x28, X}, U"\uFFFD(\uFFFD", 0},
      {"ok\xED\xA0\x80", {0x6F, 0x6B, X, X, X}, U"ok\uFFFD\uFFFD\uFFFD", 2},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    // Exact-size heap copy so a read past the end is caught by ASan.
    std::vector<char> copy(c.bytes.begin(), c.bytes.end());
    const std::string_view bytes(copy.data(), copy.size());
    EXPECT_EQ(decodeAll(bytes), c.strict.empty() ? c.replaced : c.strict);
    EXPECT_EQ(stepAll(bytes), c.replaced);
    EXPECT_EQ(validUtf8Length(bytes), c.valid);
  }
}

TEST(Utf8Decode, AsciiLength) {
  struct Case {
    std::string bytes;
    size_t length;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 3},
      {std::string(8, 'a'), 8},
      {std::string(7, 'a') + "\x80" + std::string(8, 'a'), 7},
      {std::string(8, 'a') + "\xC3\xA9", 8},
      {std::string(17, 'a') + "\xFF", 17},
      {"\xC3\xA9" + std::string(16, 'a'), 0},
      {std::string(1, '\0') + "\x7F", 2},
  };
  for (const Case& c : cases) {
    std::vector<char> copy(c.bytes.begin(), c.bytes.end());
    EXPECT_EQ(asciiLength(std::string_view(copy.data(), copy.size())), c.length)
        << testing::PrintToString(c.bytes);
  }
  // Every position of the first high byte in texts of every length up to a
  // few steps, so each step and each tail finds it exactly.
  for (size_t size = 0; size <= 40; ++size) {
    for (size_t at = 0; at <= size; ++at) {
      std::vector<char> text(size, 'a');
      if (at < size) text[at] = '\x80';
      if (at + 1 < size) text[at + 1] = '\xFF';
      EXPECT_EQ(asciiLength(std::string_view(text.data(), text.size())), at)
          << size << " " << at;
    }
  }
}

TEST(Utf8Encode, RoundTripsEveryScalarValue) {
  std::string buffer;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    buffer.clear();
    appendUtf8(buffer, cp);
    size_t expectedLength = cp < 0x80      ? 1
                            : cp < 0x800   ? 2
                            : cp < 0x10000 ? 3
                                           : 4;
    ASSERT_EQ(buffer.size(), expectedLength) << hexOf(cp);
    size_t pos = 0;
    ASSERT_EQ(decodeUtf8(buffer, pos), cp);
    ASSERT_EQ(pos, buffer.size());
    const Utf8Step step = decodeUtf8Step(buffer, 0);
    ASSERT_EQ(step.codePoint, cp);
    ASSERT_EQ(step.length, buffer.size());
    ASSERT_EQ(validUtf8Length(buffer), buffer.size());
  }
}

TEST(Utf8Encode, ReplacesSurrogatesAndOutOfRange) {
  for (char32_t cp :
       {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}, kInvalid}) {
    std::string out = "x";
    appendUtf8(out, cp);
    EXPECT_EQ(out, "x\xEF\xBF\xBD") << hexOf(cp);
  }
}

std::string fromUtf16(std::u16string_view text) {
  const size_t length = platform::unicode::utf16ToUtf8Length(text);
  std::string out(length + 1, '#');
  const auto written = utf16ToUtf8(text, out.data(), length);
  EXPECT_EQ(written.units, text.size());
  EXPECT_EQ(written.bytes, length);
  EXPECT_EQ(out.back(), '#');  // nothing written past the length
  out.pop_back();
  return out;
}

TEST(Utf16ToUtf8, PairsSurrogatesAndReplacesUnpairedOnes) {
  struct Row {
    std::u16string text;
    std::string utf8;
  };
  const Row rows[] = {
      {u"", ""},
      {u"1234567", "1234567"},  // shorter than one step
      {u"12345678", "12345678"},
      {u"123456789abcdefgh", "123456789abcdefgh"},
      {u"1234567\u00E9", "1234567\xC3\xA9"},  // the step's last unit
      {u"\u00E9t\u00E9 \u20AC 1", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC 1"},
      {u"\U0001F600 ok", "\xF0\x9F\x98\x80 ok"},
      {u"a\xD800", "a\xEF\xBF\xBD"},  // high at the end
      {u"a\xD800"
       u"b",
       "a\xEF\xBF\xBD"
       "b"},  // high before a non-low
      {u"\xDC00"
       u"a",
       "\xEF\xBF\xBD"
       "a"},                   // lone low
      {u"\xD800\xD800\xDC00",  // high, then a pair
       "\xEF\xBF\xBD\xF0\x90\x80\x80"},
      {u"\xDC00\xD800", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // low, then high
      {u"\uFFFF\u0800\u07FF\u0080\u007F",
       "\xEF\xBF\xBF\xE0\xA0\x80\xDF\xBF\xC2\x80\x7F"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(fromUtf16(row.text), row.utf8) << row.utf8;
  }
}

// Written into less room than it needs, the text stops before the first
// code point that does not fit, and the rest continues from there.
TEST(Utf16ToUtf8, StopsAtWholeCodePointsWhenTheRoomRunsOut) {
  const std::u16string text =
      u"0123456789abcdefghij0123456789abcdefghij\u00E9\U0001F600xyz"
      u"0123456789abcdefghij0123456789abcdefghij\u4E2D";
  const std::string whole = fromUtf16(text);
  for (size_t room = 0; room <= whole.size(); ++room) {
    std::string out(whole.size(), '#');
    const auto first = utf16ToUtf8(text, out.data(), room);
    ASSERT_LE(first.bytes, room);
    EXPECT_EQ(out.substr(0, first.bytes), whole.substr(0, first.bytes)) << room;
    // Only a code point that would not fit stops it.
    if (first.units < text.size()) {
      EXPECT_GT(first.bytes + 4, room) << room;
    }
    const auto rest =
        utf16ToUtf8(std::u16string_view(text).substr(first.units),
                    out.data() + first.bytes, whole.size() - first.bytes);
    EXPECT_EQ(first.units + rest.units, text.size()) << room;
    EXPECT_EQ(out, whole) << room;
  }
}

// The conversion that also looks for the characters XML forbids writes
// what utf16ToUtf8 writes, and finds each such unit wherever it falls: at
// the start, in the middle or at the end of texts long enough to reach a
// sixteen-unit step, the word loop and the last units, between printable
// ASCII or between line breaks, tabs and characters beyond ASCII. Converted
// in two parts at every split, the parts gather the same answer.
TEST(Utf16ToUtf8CheckingXml, FindsTheCharactersXmlForbidsAnywhere) {
  struct Row {
    std::u16string unit;
    bool forbidden;
  };
  std::vector<Row> rows;
  for (char16_t c = 0; c < 0x20; ++c) {
    rows.push_back({std::u16string(1, c), c != '\t' && c != '\n' && c != '\r'});
  }
  const Row others[] = {
      {u"\uFFFE", true},
      {u"\uFFFF", true},
      {u" ", false},
      {u"\u007F", false},
      {u"\u0085", false},
      {u"\u00E9", false},
      {u"\u0100", false},  // a unit that narrows to 0xFF
      {u"\u8000", false},  // a unit that narrows to 0x00
      {u"\uFFFD", false},
      {u"\uFFFD\uFFFE", true},
      {u"\xD800", false},  // lone surrogates are written as U+FFFD
      {u"\xDC00", false},
      {u"\xDBFF\xDFFF", false},  // U+10FFFF
      {u"\xD83F\xDFFE", false},  // U+1FFFE: XML allows it
      {u"\U0001F600", false},
      {u"\U0001F600\u0001", true},
  };
  rows.insert(rows.end(), std::begin(others), std::end(others));
  const std::u16string printable = u"abcdefghijklmnopqrstuvwxyz0123456789ABCD";
  const std::u16string layout =
      u"<a>\n\t<b>\u00E9t\u00E9</b>\r\n\u4E2D</a>\n\t\t<c>\r\n  x</c>\n";
  constexpr size_t kBefore[] = {0, 5, 16, 17, 33};
  constexpr size_t kAfter[] = {0, 3, 15, 40};
  for (const Row& row : rows) {
    for (const std::u16string& filler : {printable, layout}) {
      for (size_t before : kBefore) {
        for (size_t after : kAfter) {
          const std::u16string text =
              filler.substr(0, before) + row.unit + filler.substr(0, after);
          const std::string expected = fromUtf16(text);
          std::string out(expected.size() + 16, '#');
          bool forbidden = false;
          const auto written =
              utf16ToUtf8CheckingXml(text, out.data(), out.size(), forbidden);
          const std::string where = std::to_string(row.unit[0]) + " after " +
                                    std::to_string(before) + " units, before " +
                                    std::to_string(after);
          ASSERT_EQ(written.units, text.size()) << where;
          EXPECT_EQ(out.substr(0, written.bytes), expected) << where;
          EXPECT_EQ(forbidden, row.forbidden) << where;
          if (before != 17 || after != 40) continue;
          for (size_t room = 0; room <= expected.size(); ++room) {
            bool inParts = false;
            const auto first =
                utf16ToUtf8CheckingXml(text, out.data(), room, inParts);
            utf16ToUtf8CheckingXml(
                std::u16string_view(text).substr(first.units),
                out.data() + first.bytes, out.size() - first.bytes, inParts);
            EXPECT_EQ(inParts, row.forbidden) << where << " room " << room;
          }
        }
      }
    }
  }
  // A text without any leaves the answer of an earlier part as it was.
  bool forbidden = true;
  char out[32];
  utf16ToUtf8CheckingXml(u"clean text", out, sizeof out, forbidden);
  EXPECT_TRUE(forbidden);
}

TEST(Utf16ToUtf8, AgreesWithTheEncoderOnEveryScalarValue) {
  std::u16string text;
  std::string expected;
  for (char32_t cp = 1; cp <= 0x10FFFF; cp += cp < 0x3000 ? 1 : 97) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    if (cp < 0x10000) {
      text.push_back(static_cast<char16_t>(cp));
    } else {
      text.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
    appendUtf8(expected, cp);
  }
  EXPECT_EQ(fromUtf16(text), expected);
}

TEST(WhiteSpace, MatchesTheWhiteSpaceProperty) {
  const char32_t spaces[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,
                             0x85,   0xA0,   0x1680, 0x2000, 0x2005, 0x200A,
                             0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  for (char32_t cp : spaces) EXPECT_TRUE(isWhiteSpace(cp)) << hexOf(cp);
  // Look-alikes without the property: controls, zero-width space and joiners,
  // the byte order mark, the Mongolian vowel separator (not white space since
  // Unicode 6.3) and the braille blank.
  const char32_t others[] = {0x00,   0x08,   0x0E,     0x1F,    0x21,
                             0x84,   0x86,   0x9F,     0xA1,    0x180E,
                             0x200B, 0x200C, 0x200D,   0x2060,  0xFEFF,
                             0x2800, 0x3001, 0x10FFFF, kInvalid};
  for (char32_t cp : others) EXPECT_FALSE(isWhiteSpace(cp)) << hexOf(cp);
}

TEST(WhiteSpace, TrimmingAgreesWithTheProperty) {
  // Every code point, alone between two spaces and next to a letter.
  std::string text;
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp >= 0xD800 && cp <= 0xDFFF) continue;
    // push_back rather than += "x": g++ 12 at -O3 warns (-Wrestrict) about
    // the inlined memcpy of a one-character append after appendUtf8.
    text.assign(1, ' ');
    appendUtf8(text, cp);
    text.push_back('x');
    appendUtf8(text, cp);
    text.push_back(' ');
    std::string_view expected =
        isWhiteSpace(cp) ? std::string_view("x")
                         : std::string_view(text).substr(1, text.size() - 2);
    ASSERT_EQ(trimWhiteSpace(text), expected) << hexOf(cp);
  }
}

TEST(WhiteSpace, Trims) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  const Case cases[] = {
      {"", ""},
      {"x", "x"},
      {"  a b  ", "a b"},
      {"\t\r\n x \r\n", "x"},
      {"\xC2\xA0x\xC2\xA0", "x"},                     // no-break space
      {"\xE3\x80\x80x\xE3\x80\x80", "x"},             // ideographic space
      {"\xC2\x85x\xE1\x9A\x80", "x"},                 // next line, ogham space
      {" \t\xE2\x80\xA8x y\xE2\x80\xA9\r\n", "x y"},  // line/para separators
      {"\xE2\x80\xAF\xC2\xA0 a \xE3\x80\x80\xE2\x80\x8A", "a"},
      {"\xC2\xA0 \xE3\x80\x80\t", ""},  // nothing but white space
      {"a\xC2\xA0"
       "b",
       "a\xC2\xA0"
       "b"},  // inner white space stays
      {"\xE2\x80\x8Bx\xEF\xBB\xBF", "\xE2\x80\x8Bx\xEF\xBB\xBF"},  // ZWSP, BOM
      // Invalid UTF-8 is not white space and stops the trimming.
      {"\xA0x", "\xA0x"},
      {"x\xC2", "x\xC2"},
      {" \xC2 ", "\xC2"},
      {"\xC2\xA0\xC2", "\xC2"},
      {"\xC2\xC2\xA0", "\xC2"},
      {"\xC0\xA0x", "\xC0\xA0x"},  // overlong space
      {"x\x80\xC2\xA0", "x\x80"},
      {"x\xE3\x80\x80\x80", "x\xE3\x80\x80\x80"},  // stray byte after U+3000
      {"\xF0\x80\x80\xA0", "\xF0\x80\x80\xA0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.in)));
    std::vector<char> copy(c.in.begin(), c.in.end());
    EXPECT_EQ(trimWhiteSpace(std::string_view(copy.data(), copy.size())),
              c.out);
  }
}

TEST(WhiteSpace, TrimReturnsAViewIntoTheInput) {
  std::string text = "\xC2\xA0 abc \xE3\x80\x80";
  std::string_view trimmed = trimWhiteSpace(text);
  EXPECT_EQ(trimmed.data(), text.data() + 3);
  EXPECT_EQ(trimmed.size(), 3u);
}

TEST(LowerCase, DefaultLowerCasing) {
  struct Case {
    std::string_view in;
    std::string_view out;
  };
  // Expected values as String.prototype.toLowerCase gives them.
  const Case cases[] = {
      {"", ""},
      {"HeLLo World 09 @[`{", "hello world 09 @[`{"},
      {"en-US", "en-us"},
      {"\xC3\x80\xC3\x89\xC3\x96\xC3\x9E", "\xC3\xA0\xC3\xA9\xC3\xB6\xC3\xBE"},
      // Greek capital sigma: final form at the end of a word only.
      {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},
      {"\xCE\x9F\xCE\xA3 \xCE\x9F\xCE\xA3",
       "\xCE\xBF\xCF\x82 \xCE\xBF\xCF\x82"},
      {"\xCE\xA3", "\xCF\x83"},                                  // alone
      {"\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},                  // word start
      {"\xCE\x91\xCE\xA3\xCE\x91", "\xCE\xB1\xCF\x83\xCE\xB1"},  // inside
      {"\xCE\xA3\xCE\xA3", "\xCF\x83\xCF\x82"},
      {" \xCE\xA3 ", " \xCF\x83 "},
      {"1\xCE\xA3", "1\xCF\x83"},  // digits are not cased
      {"\xCE\x91\xCE\xA3"
       "1",
       "\xCE\xB1\xCF\x82"
       "1"},
      // Case-ignorable code points are looked through in both directions.
      {"\xCE\x91\xCE\xA3.", "\xCE\xB1\xCF\x82."},
      {"\xCE\x91\xCE\xA3.\xCE\x91", "\xCE\xB1\xCF\x83.\xCE\xB1"},
      {"\xCE\x91'\xCE\xA3", "\xCE\xB1'\xCF\x82"},
      {"\xCE\x91\xCE\xA3\xCC\x81", "\xCE\xB1\xCF\x82\xCC\x81"},  // U+0301
      {"\xCE\x91\xCE\xA3\xCC\x81\xCE\x91", "\xCE\xB1\xCF\x83\xCC\x81\xCE\xB1"},
      {"\xCE\x91\xCA\xB0\xCE\xA3", "\xCE\xB1\xCA\xB0\xCF\x82"},  // U+02B0
      {"'\xCE\xA3", "'\xCF\x83"},
      // U+02B0 and U+0345 are cased and case-ignorable: skipped as ignorable,
      // they never count as the cased letter (as ICU and Node.js do it).
      {"\xCA\xB0\xCE\xA3", "\xCA\xB0\xCF\x83"},
      {"\xCD\x85\xCE\xA3", "\xCD\x85\xCF\x83"},
      {"\xCE\x91\xCE\xA3\xCA\xB0", "\xCE\xB1\xCF\x82\xCA\xB0"},
      {"\xCE\x91\xCE\xA3\xCD\x85\xCE\x91", "\xCE\xB1\xCF\x83\xCD\x85\xCE\xB1"},
      {"A\xE2\x80\x99\xCE\xA3", "a\xE2\x80\x99\xCF\x82"},  // U+2019
      // An invalid byte is neither cased nor case-ignorable.
      {"\xCE\x91\xFF\xCE\xA3", "\xCE\xB1\xFF\xCF\x83"},
      {"\xCE\x91\xCE\xA3\xFF"
       "A",
       "\xCE\xB1\xCF\x82\xFF"
       "a"},
      // Full mappings: U+0130 becomes i and a combining dot above.
      {"\xC4\xB0STANBUL", "i\xCC\x87stanbul"},
      {"I\xCC\x87", "i\xCC\x87"},
      // Sharp s stays; capital sharp s U+1E9E lower-cases to it.
      {"STRASSE \xC3\x9F \xE1\xBA\x9E", "strasse \xC3\x9F \xC3\x9F"},
      // Cherokee: U+13A0 to U+AB70, U+13F0 to U+13F8; small letters stay.
      {"\xE1\x8E\xA0\xE1\x8F\xB0\xEA\xAD\xB0",
       "\xEA\xAD\xB0\xE1\x8F\xB8\xEA\xAD\xB0"},
      // Deseret, outside the BMP: U+10400 to U+10428, U+10427 to U+1044F.
      {"\xF0\x90\x90\x80\xF0\x90\x90\xA7", "\xF0\x90\x90\xA8\xF0\x90\x91\x8F"},
      // Title case and alternating pairs: U+01C4 U+01C5 U+01C6, U+0100..0102.
      {"\xC7\x84\xC7\x85\xC7\x86", "\xC7\x86\xC7\x86\xC7\x86"},
      {"\xC4\x80\xC4\x81\xC4\x82", "\xC4\x81\xC4\x81\xC4\x83"},
      // Kelvin and angstrom signs, fullwidth A, Georgian Mtavruli, U+1F88.
      {"\xE2\x84\xAA\xE2\x84\xAB", "k\xC3\xA5"},
      {"\xEF\xBC\xA1", "\xEF\xBD\x81"},
      {"\xE1\xB2\x90", "\xE1\x83\x90"},
      {"\xE1\xBE\x88", "\xE1\xBE\x80"},
      // Invalid UTF-8 bytes are copied as they are.
      {"A\xC3(B", "a\xC3(b"},
      {"\xE2\x82", "\xE2\x82"},
      {"\xC0\xC1\xF5\xFF", "\xC0\xC1\xF5\xFF"},
      {"\xED\xA0\x80Z", "\xED\xA0\x80z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.in)));
    std::vector<char> copy(c.in.begin(), c.in.end());
    EXPECT_EQ(toLowerDefault(std::string_view(copy.data(), copy.size())),
              c.out);
  }
}

TEST(DecimalDigits, ValuesOfNdCodePoints) {
  struct Case {
    char32_t cp;
    int value;
  };
  const Case cases[] = {
      {'0', 0},
      {'5', 5},
      {'9', 9},
      {0x0660, 0},
      {0x0669, 9},  // Arabic-Indic
      {0x06F5, 5},  // Extended Arabic-Indic
      {0x0966, 0},
      {0x096F, 9},  // Devanagari
      {0xFF10, 0},
      {0xFF19, 9},  // fullwidth
      {0x1D7CE, 0},
      {0x1D7D7, 9},
      {0x1D7D8, 0},
      {0x1D7FF, 9},  // math runs
      {0x1E950, 0},
      {0x1E959, 9},  // Adlam
      {0x1E5F1, 0},  // Ol Onal, Unicode 16
      // Not Nd: neighbours, superscripts, circled and other numbers.
      {'/', -1},
      {':', -1},
      {'a', -1},
      {0x065F, -1},
      {0x066A, -1},
      {0x00B2, -1},
      {0x00B9, -1},
      {0x2070, -1},
      {0x2460, -1},
      {0x2160, -1},
      {0x0F2A, -1},
      {0x1369, -1},
      {0x4E00, -1},
      {0xFF1A, -1},
      {0x10FFFF, -1},
      {kInvalid, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decimalDigitValue(c.cp), c.value) << hexOf(c.cp);
  }
}

}  // namespace

TEST(TextPosition, LinesAndUtf16Columns) {
  struct Row {
    std::string_view text;
    size_t offset;
    uint64_t line;
    uint64_t column;
  };
  const Row rows[] = {
      {"", 0, 1, 1},
      {"abc", 2, 1, 3},
      {"abc", 99, 1, 4},  // past the end: the end
      {"a\nb", 2, 2, 1},
      {"a\r\nb", 3, 2, 1},  // CR LF is one line break
      {"a\rb", 2, 2, 1},    // so is a lone CR
      {"a\n\r\n\rb", 5, 4, 1},
      // U+00E9 and U+20AC are one unit each, U+1F600 two.
      {"\xC3\xA9x", 2, 1, 2},
      {"\xE2\x82\xAC!", 3, 1, 2},
      {"\xF0\x9F\x98\x80!", 4, 1, 3},
      {"x\n\xC3\xA9\xF0\x9F\x98\x80<", 8, 2, 4},
      // An offset inside a character counts the character.
      {"\xC3\xA9x", 1, 1, 2},
  };
  for (const Row& row : rows) {
    TextPosition position = textPosition(row.text, row.offset);
    EXPECT_EQ(position.line, row.line) << row.text << " @" << row.offset;
    EXPECT_EQ(position.column, row.column) << row.text << " @" << row.offset;
  }
}
