// Tests for the encoding labels, the decoders and document decoding.
#include "platform/encoding/encoding.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/encoding/document.h"
#include "platform/unicode/unicode.h"

namespace {

using platform::encoding::decode;
using platform::encoding::decodeDocument;
using platform::encoding::detectEncoding;
using platform::encoding::Encoding;
using platform::encoding::encodingForContentType;
using platform::encoding::encodingForLabel;
using platform::encoding::encodingName;

// Returns the one-shot result in a fresh string, because `decode` appends. The whole-input result
// from here is also what the piecewise decoder test compares against.
std::string decoded(Encoding encoding, std::string_view bytes) {
  // Exact-size heap copy, so ASan catches any read past the end.
  std::vector<char> copy(bytes.begin(), bytes.end());
  std::string out;
  decode(encoding, std::string_view(copy.data(), copy.size()), out);
  return out;
}

// Lets expectations be written as code points while comparisons are made on UTF-8 bytes, which is
// what the decoders append.
std::string utf8(std::u32string_view text) {
  std::string out;
  for (char32_t cp : text) platform::unicode::appendUtf8(out, cp);
  return out;
}

// The file of the Encoding Standard's data in test/data/whatwg-encoding;
// nothing, with a failure, when it cannot be read.
std::optional<std::string> readReference(std::string_view name) {
  // FEED_TEST_DATA_DIR has to be a string macro supplied by the build. Files are opened in binary
  // mode so that no platform translates their line endings.
  const std::string path =
      std::string(FEED_TEST_DATA_DIR) + "/whatwg-encoding/" + std::string(name);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // ADD_FAILURE records the failure without returning, so it works in a function with a return
    // value, where the ASSERT macros do not. Callers then stop themselves with ASSERT_TRUE on the
    // optional.
    ADD_FAILURE() << "cannot open " << path;
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The (pointer, code point) pairs of index-<name>.txt.
std::vector<std::pair<uint32_t, char32_t>> readIndex(std::string_view text) {
  std::vector<std::pair<uint32_t, char32_t>> pairs;
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    // Blank lines and '#' comment lines carry no pair.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    uint32_t pointer;
    std::string codePoint;
    // Only the first two fields are read and the rest of the line is ignored. The pointer is
    // decimal, while the code point goes through stoul in base 16, which also accepts a "0x"
    // prefix: a line starting "0 0x20AC" gives (0, U+20AC). A line that does not start with a
    // number is dropped silently, so callers that could pass on an empty result count what they
    // checked.
    if (fields >> pointer >> codePoint) {
      pairs.emplace_back(
          pointer, static_cast<char32_t>(std::stoul(codePoint, nullptr, 16)));
    }
  }
  return pairs;
}

// Lists the 28 encodings from Ibm866 to XMacCyrillic by hand, in enum order. XUserDefined is left
// out and has its own row among the decode cases.
constexpr Encoding kSingleByte[] = {
    Encoding::Ibm866,       Encoding::Iso8859_2,   Encoding::Iso8859_3,
    Encoding::Iso8859_4,    Encoding::Iso8859_5,   Encoding::Iso8859_6,
    Encoding::Iso8859_7,    Encoding::Iso8859_8,   Encoding::Iso8859_8I,
    Encoding::Iso8859_10,   Encoding::Iso8859_13,  Encoding::Iso8859_14,
    Encoding::Iso8859_15,   Encoding::Iso8859_16,  Encoding::Koi8R,
    Encoding::Koi8U,        Encoding::Macintosh,   Encoding::Windows874,
    Encoding::Windows1250,  Encoding::Windows1251, Encoding::Windows1252,
    Encoding::Windows1253,  Encoding::Windows1254, Encoding::Windows1255,
    Encoding::Windows1256,  Encoding::Windows1257, Encoding::Windows1258,
    Encoding::XMacCyrillic,
};

TEST(EncodingLabel, LooksUpTrimmedCaseInsensitiveLabels) {
  // The no-break space literal is split in two because a hex escape takes every hex digit that
  // follows: "\xA08" would be read as one escape. The rows with an empty label and with only
  // spaces both expect nothing, since trimming leaves no label to find.
  const std::pair<std::string_view, std::optional<Encoding>> cases[] = {
      {"utf-8", Encoding::Utf8},
      {" \tUTF8\n", Encoding::Utf8},
      {"latin1", Encoding::Windows1252},
      {"ISO-8859-1", Encoding::Windows1252},
      {"US-ASCII", Encoding::Windows1252},
      {"utf-16", Encoding::Utf16Le},
      {"Shift_JIS", Encoding::ShiftJis},
      {"x-sjis", Encoding::ShiftJis},
      {"gb2312", Encoding::Gbk},
      {"GB18030", Encoding::Gb18030},
      {"big5-hkscs", Encoding::Big5},
      {"ks_c_5601-1987", Encoding::EucKr},
      {"iso-2022-kr", Encoding::Replacement},
      {"x-user-defined", Encoding::XUserDefined},
      {"csiso2022jp", Encoding::Iso2022Jp},
      {"utf-7", std::nullopt},
      {"latin-1", std::nullopt},
      {"utf\xC2\xA0"
       "8",
       std::nullopt},  // a no-break space is not trimmed
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"a-label-much-longer-than-any-real-one", std::nullopt},
  };
  for (const auto& [label, expected] : cases) {
    EXPECT_EQ(encodingForLabel(label), expected) << label;
  }
}

TEST(EncodingLabel, EveryLabelOfTheStandardNamesItsEncoding) {
  const auto json = readReference("encodings.json");
  ASSERT_TRUE(json.has_value());
  // The file lists each encoding's "labels" and then its "name".
  std::vector<std::string> labels;
  // These two flags replace a JSON parser: strings after "labels" are collected until "name", and
  // the string right after "name" is the encoding's name. Strings met while both flags are off,
  // such as other keys and their values, are ignored.
  bool inLabels = false;
  bool nextIsName = false;
  size_t count = 0;
  // Each round starts with `i` on an opening quote and leaves it on the closing one, so the search
  // from i + 1 finds the next opening quote. This relies on quotes coming in pairs with none
  // escaped inside a string.
  for (size_t i = json->find('"'); i != std::string::npos;
       i = json->find('"', i + 1)) {
    const size_t close = json->find('"', i + 1);
    const std::string text = json->substr(i + 1, close - i - 1);
    i = close;
    if (text == "labels") {
      labels.clear();
      inLabels = true;
    } else if (text == "name") {
      inLabels = false;
      nextIsName = true;
    } else if (nextIsName) {
      // The labels were gathered before the name was known, so they can only be checked here.
      // Names are compared with exact case, unlike labels.
      nextIsName = false;
      for (const std::string& label : labels) {
        const auto found = encodingForLabel(label);
        ASSERT_TRUE(found) << label;
        EXPECT_EQ(encodingName(*found), text) << label;
        ++count;
      }
    } else if (inLabels) {
      labels.push_back(text);
    }
  }
  // Guards against passing on nothing: if the scan stopped recognising the file's layout, the loop
  // above would check no label and still succeed.
  EXPECT_GT(count, 200u);
}

TEST(EncodingDecode, SingleByteEncodingsMatchTheirIndexes) {
  for (Encoding encoding : kSingleByte) {
    std::string file(encodingName(encoding));
    // ISO-8859-8-I maps bytes exactly as ISO-8859-8 does, so both are checked against the same
    // index file.
    if (encoding == Encoding::Iso8859_8I) file = "ISO-8859-8";
    // The index files have lower-case names, while encodingName gives the Standard's mixed case.
    for (char& c : file) c = static_cast<char>(std::tolower(c));
    const auto text = readReference("index-" + file + ".txt");
    ASSERT_TRUE(text.has_value()) << file;
    // Starts with U+FFFD everywhere, so bytes without an index entry are checked too: they must
    // decode as errors. Pointer 0 stands for byte 0x80, so a pointer has to be below 128.
    std::u32string expected(128, U'\uFFFD');
    for (const auto& [pointer, cp] : readIndex(*text)) expected[pointer] = cp;
    std::string bytes;
    // Puts all upper bytes in one string in order, so that a byte's place equals its pointer;
    // 0xE9, for example, sits at 0x69.
    for (int b = 0x80; b <= 0xFF; ++b) bytes.push_back(static_cast<char>(b));
    EXPECT_EQ(decoded(encoding, bytes), utf8(expected)) << file;
    // The index covers only the upper half, so this samples the lower half, including 0x7F at its
    // very end.
    EXPECT_EQ(decoded(encoding, "Az\x7F"), "Az\x7F") << file;
  }
}

// The bytes for `pointer` of a two-byte index, and the encoding they are
// read in.
struct TwoByteForm {
  // The middle part of the file name "index-<index>.txt". Two forms may share an index, as EUC-JP
  // and Shift_JIS do with jis0208.
  std::string_view index;
  Encoding encoding;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  std::string (*bytesFor)(uint32_t pointer);  // empty: not encodable
};

std::string pair(uint32_t lead, uint32_t trail) {
  // The braces select the initializer-list constructor and give a string of exactly these two
  // bytes. With parentheses the first value would be taken as a repeat count.
  return {static_cast<char>(lead), static_cast<char>(trail)};
}

TEST(EncodingDecode, MultiByteEncodingsMatchTheirIndexes) {
  const TwoByteForm forms[] = {
      {"jis0208", Encoding::EucJp,
       [](uint32_t p) {
         // EUC-JP has 94 leads and 94 trails, both from 0xA1, so pointers from 8836 on have no
         // two-byte form and yield an empty string. Pointer 283 is 3 * 94 + 1, which gives A4 A2,
         // the bytes of U+3042.
         return p < 94 * 94 ? pair(p / 94 + 0xA1, p % 94 + 0xA1) : "";
       }},
      {"jis0212", Encoding::EucJp,
       [](uint32_t p) { return "\x8F" + pair(p / 94 + 0xA1, p % 94 + 0xA1); }},
      {"jis0208", Encoding::ShiftJis,
       [](uint32_t p) {
         // Each lead covers 188 trails, which skip 0x7F: trail 62 becomes 0x7E and 63 becomes
         // 0x80. Leads skip 0xA0 to 0xDF, so row 30 is 0x9F and row 31 is 0xE0. Pointer 283 is row
         // 1, trail 95, giving 82 A0, again U+3042.
         const uint32_t trail = p % 188;
         return pair(p / 188 + (p / 188 < 0x1F ? 0x81 : 0xC1),
                     trail + (trail < 0x3F ? 0x40 : 0x41));
       }},
      {"euc-kr", Encoding::EucKr,
       [](uint32_t p) { return pair(p / 190 + 0x81, p % 190 + 0x41); }},
      {"gb18030", Encoding::Gb18030,
       [](uint32_t p) {
         // Has 190 trails per lead, skipping 0x7F as Shift_JIS does. Pointer 12892 is 67 * 190 +
         // 162, which gives C4 E3, the bytes of U+4F60.
         const uint32_t trail = p % 190;
         return pair(p / 190 + 0x81, trail + (trail < 0x3F ? 0x40 : 0x41));
       }},
      {"big5", Encoding::Big5,
       [](uint32_t p) {
         // Big5 has 157 trails per lead in two runs, 0x40 to 0x7E and 0xA1 to 0xFE. Trail 63
         // therefore jumps to 63 + 0x62, which is 0xA1.
         const uint32_t trail = p % 157;
         return pair(p / 157 + 0x81, trail + (trail < 0x3F ? 0x40 : 0x62));
       }},
  };
  for (const TwoByteForm& form : forms) {
    const auto text =
        readReference("index-" + std::string(form.index) + ".txt");
    ASSERT_TRUE(text.has_value()) << form.index;
    size_t checked = 0;
    for (const auto& [pointer, cp] : readIndex(*text)) {
      const std::string bytes = form.bytesFor(pointer);
      // Shift_JIS reads these pointers as user-defined characters.
      const bool eudc = form.encoding == Encoding::ShiftJis &&
                        pointer >= 8836 && pointer <= 10715;
      // The skipped user-defined range begins at pointer 8836, which is the byte pair F0 40; the
      // error cases below expect U+E000 for it.
      if (bytes.empty() || eudc) continue;
      // ASSERT rather than EXPECT, so that one wrong row or formula ends the test instead of
      // reporting thousands of pointers.
      ASSERT_EQ(decoded(form.encoding, bytes), utf8(std::u32string(1, cp)))
          << form.index << " pointer " << pointer;
      ++checked;
    }
    // Shows that the index was really read and that the skips above removed only a small part of
    // it.
    EXPECT_GT(checked, 5000u) << form.index;
  }
}

TEST(EncodingDecode, Gb18030FourByteSequencesFollowTheRanges) {
  const auto text = readReference("index-gb18030-ranges.txt");
  ASSERT_TRUE(text.has_value());
  // The pair is taken by value because `cp` may be replaced below. Only the first pointer of each
  // range is checked, not the pointers inside it.
  for (auto [pointer, cp] : readIndex(*text)) {
    std::string bytes;
    // Splits the pointer into digits of mixed size: the second and fourth bytes have 10 values
    // from 0x30, the first and third start at 0x81, and the third has 126. That gives the weights
    // 12600, 1260 and 10. Pointer 7457 becomes 0, 5, 115 and 7, so the bytes are 81 35 F4 37.
    bytes.push_back(static_cast<char>(pointer / 12600 + 0x81));
    bytes.push_back(static_cast<char>(pointer % 12600 / 1260 + 0x30));
    bytes.push_back(static_cast<char>(pointer % 1260 / 10 + 0x81));
    bytes.push_back(static_cast<char>(pointer % 10 + 0x30));
    // Pointer 7457 is U+E7C7 by its own rule.
    if (pointer == 7457) cp = 0xE7C7;
    EXPECT_EQ(decoded(Encoding::Gb18030, bytes), utf8(std::u32string(1, cp)))
        << "pointer " << pointer;
  }
}

struct DecodeCase {
  Encoding encoding;
  // Rows containing zero bytes must pass a length, since a view made from a plain literal ends at
  // the first zero.
  std::string_view bytes;
  std::u32string_view text;
};

TEST(EncodingDecode, ErrorsBecomeReplacementCharacters) {
  // The rows fix how many U+FFFD an error yields and where decoding resumes. In UTF-8, F0 9F 98 is
  // a valid start and gives one, but ED A0 80 gives three, because A0 cannot follow ED and each
  // byte then fails alone. In gb18030, 81 30 followed by "a" gives U+FFFD and then "0a": only the
  // lead is consumed and the rest is read again.
  const DecodeCase cases[] = {
      {Encoding::Utf8,
       "a\x80"
       "b",
       U"a\uFFFDb"},
      // One U+FFFD for the longest valid start of a sequence.
      {Encoding::Utf8, "\xF0\x9F\x98", U"\uFFFD"},
      {Encoding::Utf8, "\xF0\x9F\x98!", U"\uFFFD!"},
      {Encoding::Utf8, "\xE2\x28\xA1", U"\uFFFD(\uFFFD"},
      {Encoding::Utf8, "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {Encoding::Utf8, "\xC0\xAF", U"\uFFFD\uFFFD"},
      {Encoding::Utf8, "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {Encoding::Utf8, "\xF0\x9F\x98\x80", U"\U0001F600"},
      {Encoding::Utf16Le, std::string_view("A\0\x3D\xD8\x00\xDE", 6),
       U"A\U0001F600"},
      {Encoding::Utf16Be, std::string_view("\0A\xD8\x3D\xDE\x00", 6),
       U"A\U0001F600"},
      {Encoding::Utf16Le,
       std::string_view("\x3D\xD8"
                        "A\0",
                        4),
       U"\uFFFDA"},
      {Encoding::Utf16Le,
       std::string_view("\x00\xDC"
                        "A\0",
                        4),
       U"\uFFFDA"},
      {Encoding::Utf16Le, std::string_view("A\0B", 3), U"A\uFFFD"},
      {Encoding::Utf16Be, "\xD8\x3D", U"\uFFFD"},
      {Encoding::Windows1252, "\x80\x93\x94\x96\xE9",
       U"\u20AC\u201C\u201D\u2013\u00E9"},
      {Encoding::ShiftJis, "\x82\xA0\xB1\x80\\~", U"\u3042\uFF71\u0080\\~"},
      {Encoding::ShiftJis, "\xF0\x40", U"\uE000"},
      // An ASCII byte after a bad lead is read again, others are consumed.
      {Encoding::ShiftJis,
       "\x82"
       "0\x82\xFD",
       U"\uFFFD0\uFFFD"},
      {Encoding::ShiftJis, "\xA0\x82", U"\uFFFD\uFFFD"},
      {Encoding::EucJp, "\xA4\xA2\x8E\xB1", U"\u3042\uFF71"},
      {Encoding::EucJp, "\x8F\xB0\xA1", U"\u4E02"},
      {Encoding::EucJp,
       "\xA4"
       "a\x8E"
       "b\x8F\xB0",
       U"\uFFFDa\uFFFDb\uFFFD"},
      {Encoding::Iso2022Jp, "\x1B$B$\"\x1B(B!", U"\u3042!"},
      {Encoding::Iso2022Jp, "\x1B(J\\~\x1B(I1\x1B(B\\",
       U"\u00A5\u203E\uFF71\\"},
      // Two switches with nothing between them.
      {Encoding::Iso2022Jp, "\x1B(B\x1B(Bx", U"\uFFFDx"},
      {Encoding::Iso2022Jp, "\x1B$", U"\uFFFD$"},
      {Encoding::Iso2022Jp,
       "\x1B"
       "a",
       U"\uFFFDa"},
      {Encoding::Iso2022Jp, "\x0E\x80", U"\uFFFD\uFFFD"},
      {Encoding::Iso2022Jp, "\x1B$B$", U"\uFFFD"},
      {Encoding::Iso2022Jp, "\x1B$B$\x1B(Bx", U"\uFFFDx"},
      {Encoding::Gb18030, "\x80\xC4\xE3", U"\u20AC\u4F60"},
      {Encoding::Gb18030, "\x81\x30\x81\x30", U"\u0080"},
      {Encoding::Gb18030, "\x84\x31\xA4\x39\xE3\x32\x9A\x35",
       U"\uFFFF\U0010FFFF"},
      {Encoding::Gb18030, "\x84\x31\xA5\x30", U"\uFFFD"},
      {Encoding::Gb18030, "\x81\x30\x81", U"\uFFFD"},
      {Encoding::Gb18030,
       "\x81\x30"
       "a",
       U"\uFFFD0a"},
      {Encoding::Gb18030, "\x81\x30\x81\x7F", U"\uFFFD0\uFFFD\x7F"},
      {Encoding::Gb18030, "\xFF\x81", U"\uFFFD\uFFFD"},
      {Encoding::Gbk, "\xC4\xE3", U"\u4F60"},
      {Encoding::Big5, "\xA4\x40\x88\x62\x88\x64",
       U"\u4E00\u00CA\u0304\u00CA\u030C"},
      {Encoding::Big5,
       "\xA4"
       "0\xFF",
       U"\uFFFD0\uFFFD"},
      {Encoding::EucKr, "\xB0\xA1\xB0", U"\uAC00\uFFFD"},
      {Encoding::Replacement, "abc", U"\uFFFD"},
      {Encoding::Replacement, "", U""},
      {Encoding::XUserDefined,
       "\x80"
       "a\xFF",
       U"\uF780a\uF7FF"},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(decoded(c.encoding, c.bytes), utf8(c.text))
        << encodingName(c.encoding) << " " << c.bytes;
  }
}

struct DetectCase {
  std::string_view bytes;
  std::optional<Encoding> transport;
  Encoding encoding;
  // Stays 0 when UTF-16 is recognised from its zero bytes alone, since then there is no mark to
  // skip.
  size_t bomBytes;
};

TEST(EncodingDetect, ByteOrderMarkThenTransportThenDeclaration) {
  using E = Encoding;
  // The rows fix the precedence: a byte-order mark beats the transport's encoding, which beats
  // both the XML declaration and the zero-byte pattern. A declaration naming UTF-16 yields UTF-8,
  // because a declaration readable as ASCII cannot be in UTF-16. Malformed, misplaced or unknown
  // declarations fall back to UTF-8 as well.
  const DetectCase cases[] = {
      {"", std::nullopt, E::Utf8, 0},
      {"<feed/>", std::nullopt, E::Utf8, 0},
      {"\xEF\xBB\xBF<feed/>", E::Windows1251, E::Utf8, 3},
      {"\xFE\xFF\0<", E::Utf8, E::Utf16Be, 2},
      {"\xFF\xFE<\0", std::nullopt, E::Utf16Le, 2},
      {"\xFF\xFE<?xml version=\"1.0\" encoding=\"koi8-r\"?>", std::nullopt,
       E::Utf16Le, 2},
      {"<?xml version=\"1.0\" encoding=\"koi8-r\"?><rss/>", E::ShiftJis,
       E::ShiftJis, 0},
      {"<?xml version=\"1.0\" encoding=\"koi8-r\"?><rss/>", std::nullopt,
       E::Koi8R, 0},
      {"<?xml version='1.0' encoding = 'Latin1' standalone='yes'?>",
       std::nullopt, E::Windows1252, 0},
      {"<?xml version=\"1.0\"\n\tencoding=\"gbk\"?>", std::nullopt, E::Gbk, 0},
      {"<?xml version=\"1.0\" encoding=\"utf-16\"?>", std::nullopt, E::Utf8, 0},
      {"<?xml version=\"1.0\" encoding=\"UTF-16BE\"?>", std::nullopt, E::Utf8,
       0},
      {"<?xml version=\"1.0\" encoding=\"iso-2022-kr\"?>", std::nullopt,
       E::Replacement, 0},
      {"<?xml version=\"1.0\" encoding=\"no-such-label\"?>", std::nullopt,
       E::Utf8, 0},
      {"<?xml version=\"1.0\" myencoding=\"koi8-r\"?>", std::nullopt, E::Utf8,
       0},
      {"<?xml version=\"1.0\" encoding=koi8-r?>", std::nullopt, E::Utf8, 0},
      {"<?xml version=\"1.0\" encoding=\"koi8-r", std::nullopt, E::Utf8, 0},
      {"<?xmlencoding=\"koi8-r\"?>", std::nullopt, E::Utf8, 0},
      {" <?xml version=\"1.0\" encoding=\"koi8-r\"?>", std::nullopt, E::Utf8,
       0},
      {"<feed><?xml version=\"1.0\" encoding=\"koi8-r\"?>", std::nullopt,
       E::Utf8, 0},
      {std::string_view("<\0?\0x\0", 6), std::nullopt, E::Utf16Le, 0},
      {std::string_view("\0{\0\"", 4), std::nullopt, E::Utf16Be, 0},
      {std::string_view("{\0", 2), E::Utf8, E::Utf8, 0},
  };
  for (const DetectCase& c : cases) {
    const auto detected = detectEncoding(c.bytes, c.transport);
    // Comparing names instead of enum values makes a mismatch print readable encodings.
    EXPECT_EQ(encodingName(detected.encoding), encodingName(c.encoding))
        << c.bytes;
    EXPECT_EQ(detected.bomBytes, c.bomBytes) << c.bytes;
  }
}

TEST(EncodingDetect, ContentTypeCharsetNamesAnEncoding) {
  // A charset counts only as a parameter after a media type, so a bare "charset=utf-8" yields
  // nothing. Missing, empty and unknown charsets give the same result, and the caller cannot tell
  // them apart.
  const std::pair<std::string_view, std::optional<Encoding>> cases[] = {
      {"application/rss+xml; charset=windows-1251", Encoding::Windows1251},
      {" text/xml;Charset=\"Shift_JIS\" ", Encoding::ShiftJis},
      {"text/xml; charset=latin1", Encoding::Windows1252},
      {"text/xml", std::nullopt},
      {"text/xml; charset=no-such-label", std::nullopt},
      {"text/xml; charset=", std::nullopt},
      {"charset=utf-8", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [contentType, expected] : cases) {
    EXPECT_EQ(encodingForContentType(contentType), expected) << contentType;
  }
}

TEST(EncodingDocument, KeepsTextThatNeedsNoDecodingAsAView) {
  std::string storage = "old";
  const std::string_view utf8Text = "<feed>caf\xC3\xA9</feed>";
  // Compares pointers, not text: the result must point into the input itself, which shows that
  // nothing was copied.
  EXPECT_EQ(decodeDocument(utf8Text, std::nullopt, storage).data(),
            utf8Text.data());
  const std::string_view bom = "\xEF\xBB\xBF{}";
  // The mark is dropped by starting the view three bytes later, still without a copy.
  EXPECT_EQ(decodeDocument(bom, std::nullopt, storage).data(), bom.data() + 3);
  // Pure ASCII reads the same in windows-1252 and UTF-8, so even a legacy encoding needs no
  // conversion here.
  const std::string_view ascii = "<feed>cafe</feed>";
  EXPECT_EQ(decodeDocument(ascii, Encoding::Windows1252, storage).data(),
            ascii.data());
  // After all three calls `storage` still has its first content, so none of them wrote to it.
  EXPECT_EQ(storage, "old");
}

TEST(EncodingDocument, DecodesTheRestIntoStorage) {
  struct Case {
    std::string_view bytes;
    std::optional<Encoding> transport;
    std::u32string_view text;
  };
  // These inputs cannot be returned as they are: invalid UTF-8, non-ASCII legacy text, UTF-16 and
  // the replacement encoding. In the fourth row the mark overrides the windows-1252 transport, so
  // FF is a UTF-8 error rather than a letter. The last row's label selects the replacement
  // encoding, which turns the whole document into one U+FFFD.
  const Case cases[] = {
      {"<a>caf\xE9</a>", std::nullopt, U"<a>caf\uFFFD</a>"},
      {"<a>caf\xE9</a>", Encoding::Windows1252, U"<a>caf\u00E9</a>"},
      {"<?xml version=\"1.0\" encoding=\"windows-1251\"?><a>\xCF\xF0</a>",
       std::nullopt,
       U"<?xml version=\"1.0\" encoding=\"windows-1251\"?><a>\u041F\u0440</a>"},
      {"\xEF\xBB\xBF<a>\xFF</a>", Encoding::Windows1252, U"<a>\uFFFD</a>"},
      {std::string_view("\xFE\xFF\0<\0a\x04\x1F", 8), std::nullopt,
       U"<a\u041F"},
      {std::string_view("<\0a\0", 4), std::nullopt, U"<a"},
      {"<?xml version=\"1.0\" encoding=\"csiso2022kr\"?><a/>", std::nullopt,
       U"\uFFFD"},
  };
  for (const Case& c : cases) {
    // Filled beforehand so that leftover content would show up in the result if decoding merely
    // appended to it.
    std::string storage = "old";
    EXPECT_EQ(decodeDocument(c.bytes, c.transport, storage), utf8(c.text))
        << c.bytes;
  }
}

// Bytes that take each decoder through its states: ASCII (digits are
// gb18030's second and fourth bytes, '$', '(' and the letters its escape
// sequences), ESC and the shift bytes, lead and trail bytes of the legacy
// encodings, UTF-8 leads and continuations, UTF-16 surrogate halves.
constexpr unsigned char kStateBytes[] = {
    0x00, 0x0A, 0x0E, 0x0F, 0x1B, 0x24, 0x28, 0x30, 0x39, 0x40, 0x41, 0x42,
    0x49, 0x4A, 0x5C, 0x7E, 0x7F, 0x80, 0x81, 0x8E, 0x8F, 0x9F, 0xA1, 0xA4,
    0xBF, 0xC2, 0xD8, 0xDC, 0xDF, 0xE0, 0xED, 0xF0, 0xF4, 0xFE, 0xFF};

std::vector<std::string> randomInputs(std::mt19937& random, size_t count,
                                      size_t maxBytes) {
  // Both bounds are inclusive, so empty inputs can occur, and the index range below has to end at
  // size - 1.
  std::uniform_int_distribution<size_t> length(0, maxBytes);
  std::uniform_int_distribution<size_t> pick(0, std::size(kStateBytes) - 1);
  std::vector<std::string> inputs;
  for (size_t i = 0; i < count; ++i) {
    std::string bytes(length(random), '\0');
    // Drawing from kStateBytes instead of all 256 values makes escapes, leads and trails meet
    // often enough in short inputs to form sequences.
    for (char& c : bytes) c = static_cast<char>(kStateBytes[pick(random)]);
    inputs.push_back(std::move(bytes));
  }
  return inputs;
}

// `bytes` cut at `cuts` (ascending offsets), each piece an exact-size copy.
template <typename Decoder>
std::string decodedInPieces(Decoder& decoder, std::string_view bytes,
                            const std::vector<size_t>& cuts) {
  std::string out;
  size_t at = 0;
  // Runs once more than there are cuts: the extra round takes the rest of the input and is the
  // only one that passes `last`. With 5 bytes and the cut 2, the pieces are [0, 2) and [2, 5).
  for (size_t i = 0; i <= cuts.size(); ++i) {
    const size_t end = i < cuts.size() ? cuts[i] : bytes.size();
    // The copy dies at the end of each round, so a decoder that kept a view of an earlier piece,
    // rather than its own copy, would read freed memory and ASan would report it.
    std::vector<char> piece(bytes.begin() + at, bytes.begin() + end);
    decoder.decode(std::string_view(piece.data(), piece.size()),
                   i == cuts.size(), out);
    at = end;
  }
  return out;
}

// Every way of cutting the input once, and cutting it after every byte.
std::vector<std::vector<size_t>> cutsOf(size_t size) {
  std::vector<std::vector<size_t>> ways;
  std::vector<size_t> everyByte;
  // Includes 0 and `size`, which produce empty pieces. A cut at `size` makes the final call carry
  // no bytes, so held-back bytes must come out through `last` alone. For size 2 the ways are {0},
  // {1}, {2} and {0, 1, 2}.
  for (size_t at = 0; at <= size; ++at) {
    ways.push_back({at});
    everyByte.push_back(at);
  }
  ways.push_back(everyByte);
  return ways;
}

TEST(EncodingDecoder, PiecesDecodeAsTheWholeInput) {
  // The fixed seed repeats the same inputs on every run with the same standard library; the
  // distributions may draw differently in another one.
  std::mt19937 random(20);
  const std::vector<std::string> inputs = randomInputs(random, 300, 14);
  // Walks the enum by value, which requires XUserDefined to stay the last enumerator and the
  // values to have no gaps.
  for (size_t e = 0; e <= static_cast<size_t>(Encoding::XUserDefined); ++e) {
    const auto encoding = static_cast<Encoding>(e);
    for (const std::string& bytes : inputs) {
      const std::string whole = decoded(encoding, bytes);
      for (const std::vector<size_t>& cuts : cutsOf(bytes.size())) {
        // A decoder carries its held-back bytes and state from call to call, so every way of
        // cutting needs a new one.
        platform::encoding::Decoder decoder(encoding);
        ASSERT_EQ(decodedInPieces(decoder, bytes, cuts), whole)
            << encodingName(encoding) << " cut " << cuts.size() << "x in "
            << ::testing::PrintToString(bytes);
      }
    }
  }
}

TEST(EncodingDecoder, HoldsBackOnlyAnUnfinishedCharacter) {
  struct Case {
    Encoding encoding;
    std::string_view bytes;
    size_t pending;
  };
  // Bytes can be held even when the character looks complete. In ISO-2022-JP all five bytes wait,
  // since the escape left the ASCII state; the next row returns to it, and the ASCII bytes after
  // that release everything. In gb18030 the 0x30 does not end the wait, as it may be the second
  // byte of a four-byte sequence. UTF-16LE 3D D8 is a high surrogate waiting for its other half.
  const Case cases[] = {
      {Encoding::Utf8, "ab\xE2\x82", 2},
      {Encoding::Utf8, "ab\xE2\x82\xAC", 0 + 3},  // cut before the lead
      {Encoding::Utf8, "\x80\x80\x80\x80", 0},
      {Encoding::Utf16Le, std::string_view("a\0\x3D", 3), 1},
      {Encoding::Utf16Le, std::string_view("a\0\x3D\xD8", 4), 2},
      {Encoding::ShiftJis, "a\x82", 1},
      {Encoding::Gb18030, "a\x81\x30", 2},
      {Encoding::Iso2022Jp, "\x1B$B\x30\x21", 5},
      {Encoding::Iso2022Jp, "\x1B$B\x30\x21\x1B(Bab", 0},
      {Encoding::Windows1252, "a\xE9", 0},
  };
  for (const Case& c : cases) {
    platform::encoding::Decoder decoder(c.encoding);
    std::string out;
    // Passes false for `last`, as otherwise nothing would be held back and every count would be 0.
    decoder.decode(c.bytes, false, out);
    EXPECT_EQ(decoder.pendingBytes(), c.pending)
        << encodingName(c.encoding) << " " << ::testing::PrintToString(c.bytes);
  }
}

TEST(EncodingDecoder, DocumentPiecesDecodeAsTheWholeDocument) {
  using platform::encoding::DocumentDecoder;
  // Starts that drive detection each way: marks, zero-byte patterns, complete declarations and
  // ones that break off. Since the cuts also fall inside them, the decoder has to reach the same
  // choice of encoding when its evidence arrives a byte at a time.
  const std::string_view starts[] = {
      "",
      "\xEF\xBB\xBF",
      "\xFE\xFF",
      "\xFF\xFE",
      std::string_view("<\0", 2),
      std::string_view("\0{", 2),
      "<?xml version=\"1.0\" encoding=\"shift_jis\"?>",
      "<?xml version='1.0' encoding='utf-16'?>",
      "<?xml version=\"1.0\" encoding=\"iso-2022-jp\"?>",
      "<?xml encoding=\"gb18030\"",
      "<?xm",
  };
  // Covers no transport encoding, a multi-byte legacy one and UTF-16BE, so that each start is also
  // tried where the transport takes precedence over its declaration.
  const std::optional<Encoding> transports[] = {std::nullopt, Encoding::EucKr,
                                                Encoding::Utf16Be};
  std::mt19937 random(21);
  const std::vector<std::string> tails = randomInputs(random, 20, 8);
  for (std::string_view start : starts) {
    for (const std::string& tail : tails) {
      const std::string bytes = std::string(start) + tail;
      for (std::optional<Encoding> transport : transports) {
        std::string storage;
        // Copies the result into a string of its own, since what decodeDocument returns may point
        // into `bytes` or `storage`.
        const std::string whole(decodeDocument(bytes, transport, storage));
        for (const std::vector<size_t>& cuts : cutsOf(bytes.size())) {
          // Detection happens once per document, so each way of cutting starts with a new decoder.
          DocumentDecoder decoder(transport);
          ASSERT_EQ(decodedInPieces(decoder, bytes, cuts), whole)
              << ::testing::PrintToString(bytes) << " cut " << cuts.size();
        }
      }
    }
  }
}

}  // namespace
