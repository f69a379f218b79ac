// Unicode helpers over UTF-8 text: UTF-8 checking, decoding and encoding,
// White_Space trimming, default lower-casing, decimal digits and editor
// positions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::unicode {

// What decodeUtf8 returns for a byte that does not start a valid UTF-8
// sequence. Not a code point.
inline constexpr char32_t kInvalid = 0xFFFFFFFF;

// One step of the WHATWG Encoding Standard's UTF-8 decoder (section 8.1.1):
// the code point read and the number of bytes it took, at least one.
struct Utf8Step {
  char32_t codePoint;
  size_t length;
};

// What the UTF-8 decoder yields for bytes that are not well-formed.
inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Length of the run of ASCII bytes (below 0x80) at the start of `bytes`.
// Reads sixteen bytes at a time with SSE2, eight elsewhere: most feed text is
// ASCII.
size_t asciiLength(std::string_view bytes);

// Length of the well-formed UTF-8 (RFC 3629 section 4: no overlong forms,
// surrogates or code points above U+10FFFF) at the start of `bytes`: the
// offset of the first ill-formed or cut-off sequence, or bytes.size().
size_t validUtf8Length(std::string_view bytes);

// Reads the code point that starts at text[pos] as the WHATWG UTF-8
// decoder does: a well-formed sequence gives its code point; otherwise the
// maximal subpart (the lead byte and the continuation bytes that could still
// have completed it, Unicode 3.9 D93b) gives one kReplacementCharacter, and
// the byte that broke the sequence starts the next step. So F0 80 80 reads
// as three replacements and E1 80 41 as one, then 'A'. Requires
// pos < text.size().
Utf8Step decodeUtf8Step(std::string_view text, size_t pos);

// Decodes the code point starting at text[pos] and advances `pos` past it.
// Accepts only well-formed UTF-8 (RFC 3629: no overlong forms, no surrogates,
// nothing above U+10FFFF); on anything else, including a sequence cut off by
// the end of `text`, returns kInvalid and advances `pos` by one byte.
// Requires pos < text.size().
char32_t decodeUtf8(std::string_view text, size_t& pos);

// Writes the UTF-8 form of `cp` at `out`, which has room for four bytes, and
// returns its length. A surrogate or a value above U+10FFFF writes U+FFFD
// instead.
size_t encodeUtf8(char32_t cp, char* out);

// Appends the UTF-8 form of `cp`, as encodeUtf8 writes it.
void appendUtf8(std::string& out, char32_t cp);

// UTF-16 to UTF-8. A surrogate pair becomes its code point; an unpaired
// surrogate becomes U+FFFD, as JavaScript engines write strings out, so the
// result is always well-formed. Runs of ASCII go sixteen units a step: most
// feed text is ASCII.
//
// The length of the UTF-8 form of `text`.
size_t utf16ToUtf8Length(std::u16string_view text);

// How far utf16ToUtf8 got: the code units read, the bytes written.
struct Utf16Written {
  size_t units;
  size_t bytes;
};

// Writes as much of the UTF-8 form of `text` at `out` as fits in `capacity`
// bytes, whole code points only (a pair is never split).
Utf16Written utf16ToUtf8(std::u16string_view text, char* out, size_t capacity);

// As utf16ToUtf8, and in the same loop looks for the characters that XML 1.0
// forbids (production Char): `forbidden` is set when the code units read
// hold a control other than tab, line feed and carriage return, U+FFFE or
// U+FFFF, and is left as it was otherwise, so that a text converted in
// parts gathers one answer. An unpaired surrogate, written U+FFFD, is not
// one.
Utf16Written utf16ToUtf8CheckingXml(std::u16string_view text, char* out,
                                    size_t capacity, bool& forbidden);

// Whether `cp` has the Unicode White_Space property (U+0009..U+000D, U+0020,
// U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F,
// U+3000).
bool isWhiteSpace(char32_t cp);

// `utf8` without the White_Space code points at either end. Bytes that are
// not valid UTF-8 count as non-white-space and stay. Never allocates.
std::string_view trimWhiteSpace(std::string_view utf8);

// The Unicode default lower-casing of `utf8` (Unicode 3.13, toLowercase):
// full case mappings, so U+0130 becomes "i\u0307", and the Final_Sigma rule
// for U+03A3. No language-specific mappings. Bytes that are not valid UTF-8
// are copied unchanged.
std::string toLowerDefault(std::string_view utf8);

// The value 0..9 of a code point with General_Category Nd (ASCII, Arabic-Indic,
// Devanagari, fullwidth and the other decimal digit sets); -1 for anything
// else, superscripts and other No/Nl numbers included.
int decimalDigitValue(char32_t cp);

// Where an editor shows a place in a text: the line and the column, both
// from 1.
struct TextPosition {
  uint64_t line;
  uint64_t column;
};

// The position of the byte at `offset` of `text` (UTF-8; an offset past the
// end counts as the end). Lines end at a line feed, a carriage return and
// line feed, or a lone carriage return; columns count UTF-16 code units, so
// a character outside the Basic Multilingual Plane takes two, and a byte
// that starts no character (a continuation byte) takes none. Reads the text
// up to `offset` once: meant for the place of an error, not for every token.
TextPosition textPosition(std::string_view text, size_t offset);

}  // namespace platform::unicode

#include "platform/unicode/unicode_inl.h"
