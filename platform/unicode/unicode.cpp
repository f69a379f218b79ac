// Unicode helpers over UTF-8 text: checking and decoding, White_Space
// trimming, default lower-casing with Final_Sigma, decimal digit values.
#include "platform/unicode/unicode.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/unicode/unicode_tables.h"

namespace platform::unicode {
namespace {

using detail::CodePointRange;

constexpr bool isAsciiWhiteSpace(unsigned char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

constexpr char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool inRanges(std::span<const CodePointRange> ranges, char32_t cp) {
  // First range that starts after cp; the one before it is the candidate.
  auto it = std::upper_bound(
      ranges.begin(), ranges.end(), cp,
      [](char32_t value, const CodePointRange& r) { return value < r.first; });
  return it != ranges.begin() && cp <= std::prev(it)->last;
}

bool isCased(char32_t cp) {
  if (cp < 0x80) return (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z');
  return inRanges(detail::cased(), cp);
}

bool isCaseIgnorable(char32_t cp) {
  // ASCII members: apostrophe (Single_Quote), full stop (MidNumLet), colon
  // (MidLetter), circumflex and grave accent (Sk).
  if (cp < 0x80)
    return cp == '\'' || cp == '.' || cp == ':' || cp == '^' || cp == '`';
  return inRanges(detail::caseIgnorable(), cp);
}

// The code point that ends at text[end - 1], and where it starts. A byte that
// is not the end of a valid sequence decodes as kInvalid of length one.
char32_t decodeBefore(std::string_view text, size_t end, size_t& start) {
  start = end - 1;
  if (static_cast<unsigned char>(text[start]) < 0x80) {
    return static_cast<unsigned char>(text[start]);
  }
  size_t lead = start;
  while (lead > 0 && end - lead < 4 &&
         (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) {
    --lead;
  }
  size_t pos = lead;
  char32_t cp = decodeUtf8(text, pos);
  if (cp == kInvalid || pos != end) return kInvalid;
  start = lead;
  return cp;
}

// Final_Sigma (Unicode 3.13, Table 3-17): the sigma at [start, end) is
// preceded by a cased letter and then zero or more case-ignorable code
// points, and is not followed by zero or more case-ignorable code points and
// then a cased letter. Like ICU (and so String.prototype.toLowerCase), a
// code point that is both cased and case-ignorable, such as U+02B0 or U+0345,
// is skipped as case-ignorable and never serves as the cased letter.
bool isFinalSigma(std::string_view text, size_t start, size_t end) {
  bool casedBefore = false;
  for (size_t pos = start; pos > 0;) {
    size_t prev = 0;
    char32_t cp = decodeBefore(text, pos, prev);
    if (cp == kInvalid) break;
    if (!isCaseIgnorable(cp)) {
      casedBefore = isCased(cp);
      break;
    }
    pos = prev;
  }
  if (!casedBefore) return false;
  for (size_t pos = end; pos < text.size();) {
    char32_t cp = decodeUtf8(text, pos);
    if (cp == kInvalid) break;
    if (!isCaseIgnorable(cp)) return !isCased(cp);
  }
  return true;
}

// Appends the full lower-case mapping of a non-ASCII code point.
void appendLower(std::string& out, char32_t cp) {
  for (const detail::LowerSpecial& s : detail::lowerSpecials()) {
    if (s.cp == cp) {
      out += s.utf8;
      return;
    }
  }
  std::span<const detail::LowerRun> runs = detail::lowerRuns();
  auto it = std::upper_bound(runs.begin(), runs.end(), cp,
                             [](char32_t value, const detail::LowerRun& r) {
                               return value < r.first;
                             });
  if (it != runs.begin()) {
    const detail::LowerRun& r = *std::prev(it);
    if (cp <= r.last && (cp - r.first) % r.stride == 0) {
      cp = static_cast<char32_t>(static_cast<int64_t>(cp) + r.delta);
    }
  }
  appendUtf8(out, cp);
}

}  // namespace

size_t validUtf8Length(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  while (true) {
    i += asciiLength(bytes.substr(i));
    if (i == n) return n;
    const detail::Utf8Sequence s = detail::readUtf8Sequence(p + i, n - i);
    if (!s.wellFormed) return i;
    i += s.length;
  }
}

namespace {

// Whether `cp` is a character that XML 1.0 forbids (production Char): a
// control other than tab, line feed and carriage return, U+FFFE or U+FFFF.
// Surrogates never reach it: the conversion writes them as U+FFFD.
constexpr bool forbiddenInXml(char32_t cp) {
  // Bit k of the mask is set for each control k that XML forbids.
  if (cp < 0x20) return ((0xFFFFD9FFu >> cp) & 1) != 0;
  return (cp | 1) == 0xFFFF;
}

// The end of the run of ASCII units from `i` on, stopping at `limit`; when
// kWrite, the run is also written narrowed at `out`. SSE2 (every x86-64
// processor has it) takes sixteen units a step and writes them before it
// knows whether all are ASCII: a step that finds one that is not has written
// sixteen bytes, the ones before it right, and stops there. So with kWrite
// `out` needs room for `limit - i` bytes plus 15. Elsewhere two 64-bit words
// test eight units a step. With kCheck, `*forbidden` is set when the run
// holds a control that XML forbids (and is left as it was otherwise).
template <bool kWrite, bool kCheck = false>
size_t asciiUnitsEnd(const char16_t* p, size_t i, size_t limit, char* out,
                     bool* forbidden = nullptr) {
  [[maybe_unused]] bool found = false;
#if defined(__SSE2__)
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i zero = _mm_setzero_si128();
  while (i + 16 <= limit) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i b =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8));
    if constexpr (kWrite) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(a, b));
    }
    // The units 0x20 to 0x7F, tab, line feed and carriage return.
    unsigned plain = 0;
    if constexpr (kCheck) {
      // packus keeps a unit below 0x100 and makes any other 0x00 (from
      // 0x8000 on, negative as a signed unit) or 0xFF, so the bytes above
      // 0x1F as signed ones are exactly the units 0x20 to 0x7F: a step of
      // printable ASCII alone, most of a feed, takes this one test.
      const __m128i bytes = _mm_packus_epi16(a, b);
      plain = static_cast<unsigned>(
          _mm_movemask_epi8(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F))));
      if (plain == 0xFFFF) {
        i += 16;
        if constexpr (kWrite) out += 16;
        continue;
      }
      // Tab and carriage return are the two that OR 0x04 makes 0x0D. A
      // step of ASCII with line breaks and tabs, the layout of a feed, is
      // then all marked and takes no test for ASCII.
      plain |= static_cast<unsigned>(_mm_movemask_epi8(
          _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(0x04)),
                                      _mm_set1_epi8('\r')),
                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')))));
      if (plain == 0xFFFF) {
        i += 16;
        if constexpr (kWrite) out += 16;
        continue;
      }
    }
    const __m128i asciiA = _mm_cmpeq_epi16(_mm_and_si128(a, high), zero);
    const __m128i asciiB = _mm_cmpeq_epi16(_mm_and_si128(b, high), zero);
    const auto ascii = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_packs_epi16(asciiA, asciiB)));
    if constexpr (kCheck) {
      // Only the ASCII units before the first other one belong to the run.
      const unsigned run =
          ascii == 0xFFFF ? 0xFFFFu : (1u << std::countr_zero(~ascii)) - 1;
      if ((~plain & run) != 0) found = true;
    }
    if (ascii != 0xFFFF) {
      if constexpr (kCheck) *forbidden |= found;
      return i + static_cast<size_t>(std::countr_zero(~ascii));
    }
    i += 16;
    if constexpr (kWrite) out += 16;
  }
#endif
  while (i + 8 <= limit) {
    uint64_t words[2];
    std::memcpy(words, p + i, 16);
    if (((words[0] | words[1]) & 0xFF80FF80FF80FF80ULL) != 0) break;
    if constexpr (kWrite) {
      for (size_t k = 0; k < 8; ++k) out[k] = static_cast<char>(p[i + k]);
      out += 8;
    }
    if constexpr (kCheck) {
      for (size_t k = 0; k < 8; ++k) found |= forbiddenInXml(p[i + k]);
    }
    i += 8;
  }
  while (i < limit && p[i] < 0x80) {
    if constexpr (kWrite) *out++ = static_cast<char>(p[i]);
    if constexpr (kCheck) found |= forbiddenInXml(p[i]);
    ++i;
  }
  if constexpr (kCheck) *forbidden |= found;
  return i;
}

// The code point at p[i] and the units it takes: a surrogate pair is one
// code point, an unpaired surrogate U+FFFD.
char32_t codePointAt(const char16_t* p, size_t i, size_t n, size_t& units) {
  const char32_t unit = p[i];
  units = 1;
  if (unit < 0xD800 || unit > 0xDFFF) return unit;
  if (unit <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
    units = 2;
    return 0x10000 + ((unit - 0xD800) << 10) + (p[i + 1] - 0xDC00);
  }
  return kReplacementCharacter;
}

size_t utf8Length(char32_t cp) {
  return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

}  // namespace

size_t utf16ToUtf8Length(std::u16string_view text) {
  const char16_t* p = text.data();
  const size_t n = text.size();
  size_t length = 0;
  size_t i = 0;
  while (i < n) {
    const size_t run = asciiUnitsEnd<false>(p, i, n, nullptr);
    length += run - i;
    i = run;
    if (i == n) break;
    size_t units = 0;
    length += utf8Length(codePointAt(p, i, n, units));
    i += units;
  }
  return length;
}

namespace {

// utf16ToUtf8, and with kCheck the search for the characters XML forbids in
// the same loop (utf16ToUtf8CheckingXml).
template <bool kCheck>
Utf16Written utf16ToUtf8With(std::u16string_view text, char* out,
                             size_t capacity, bool* forbidden) {
  const char16_t* p = text.data();
  const size_t n = text.size();
  size_t i = 0;
  size_t written = 0;
  while (i < n) {
    // A run of ASCII, as much of it as fits: in whole steps while there is
    // room for a step's spare bytes, then the rest.
    const size_t room = capacity - written;
    const size_t roomy = room > 15 ? std::min(n, i + room - 15) : i;
    size_t run =
        asciiUnitsEnd<true, kCheck>(p, i, roomy, out + written, forbidden);
    if (run == roomy) {
      run = asciiUnitsEnd<true, kCheck>(p, run, std::min(n, i + room),
                                        out + written + (run - i), forbidden);
    }
    written += run - i;
    i = run;
    if (i == n) break;
    size_t units = 0;
    const char32_t cp = codePointAt(p, i, n, units);
    if (utf8Length(cp) > capacity - written) break;
    if constexpr (kCheck) *forbidden |= forbiddenInXml(cp);
    written += encodeUtf8(cp, out + written);
    i += units;
  }
  return {i, written};
}

}  // namespace

Utf16Written utf16ToUtf8(std::u16string_view text, char* out, size_t capacity) {
  return utf16ToUtf8With<false>(text, out, capacity, nullptr);
}

Utf16Written utf16ToUtf8CheckingXml(std::u16string_view text, char* out,
                                    size_t capacity, bool& forbidden) {
  return utf16ToUtf8With<true>(text, out, capacity, &forbidden);
}

size_t encodeUtf8(char32_t cp, char* out) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    cp = kReplacementCharacter;
  }
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

void appendUtf8(std::string& out, char32_t cp) {
  char bytes[4];
  out.append(bytes, encodeUtf8(cp, bytes));
}

bool isWhiteSpace(char32_t cp) {
  if (cp < 0x80) return isAsciiWhiteSpace(static_cast<unsigned char>(cp));
  std::span<const char32_t> table = detail::whiteSpace();
  return std::binary_search(table.begin(), table.end(), cp);
}

std::string_view trimWhiteSpace(std::string_view utf8) {
  size_t begin = 0;
  while (begin < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[begin]);
    if (b < 0x80) {
      if (!isAsciiWhiteSpace(b)) break;
      ++begin;
      continue;
    }
    size_t next = begin;
    char32_t cp = decodeUtf8(utf8, next);
    if (cp == kInvalid || !isWhiteSpace(cp)) break;
    begin = next;
  }
  size_t end = utf8.size();
  while (end > begin) {
    const auto b = static_cast<unsigned char>(utf8[end - 1]);
    if (b < 0x80) {
      if (!isAsciiWhiteSpace(b)) break;
      --end;
      continue;
    }
    size_t start = 0;
    char32_t cp = decodeBefore(utf8, end, start);
    if (cp == kInvalid || !isWhiteSpace(cp)) break;
    end = start;
  }
  return utf8.substr(begin, end - begin);
}

std::string toLowerDefault(std::string_view utf8) {
  // Fast path: pure ASCII is copied once and lower-cased in place.
  size_t pos = 0;
  while (pos < utf8.size() && static_cast<unsigned char>(utf8[pos]) < 0x80) {
    ++pos;
  }
  std::string out(utf8.substr(0, pos));
  for (char& c : out) c = asciiLower(c);
  if (pos == utf8.size()) return out;
  // Lower-casing rarely changes the length much; U+0130 grows by one byte.
  out.reserve(utf8.size() + 8);
  while (pos < utf8.size()) {
    const auto b = static_cast<unsigned char>(utf8[pos]);
    if (b < 0x80) {
      out += asciiLower(utf8[pos]);
      ++pos;
      continue;
    }
    const size_t start = pos;
    const char32_t cp = decodeUtf8(utf8, pos);
    if (cp == kInvalid) {
      out += utf8[start];
    } else if (cp == 0x03A3) {
      appendUtf8(out, isFinalSigma(utf8, start, pos) ? 0x03C2 : 0x03C3);
    } else {
      appendLower(out, cp);
    }
  }
  return out;
}

int decimalDigitValue(char32_t cp) {
  if (cp < 0x80)
    return (cp >= '0' && cp <= '9') ? static_cast<int>(cp - '0') : -1;
  std::span<const CodePointRange> runs = detail::decimalDigits();
  auto it = std::upper_bound(
      runs.begin(), runs.end(), cp,
      [](char32_t value, const CodePointRange& r) { return value < r.first; });
  if (it == runs.begin()) return -1;
  const CodePointRange& r = *std::prev(it);
  if (cp > r.last) return -1;
  return static_cast<int>((cp - r.first) % 10);
}

TextPosition textPosition(std::string_view text, size_t offset) {
  const size_t end = std::min(offset, text.size());
  TextPosition position{1, 1};
  for (size_t i = 0; i < end; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte == '\n' || byte == '\r') {
      // A carriage return and line feed end one line.
      if (byte == '\r' && i + 1 < end && text[i + 1] == '\n') ++i;
      ++position.line;
      position.column = 1;
    } else if ((byte & 0xC0) != 0x80) {
      // A four-byte sequence is a surrogate pair in UTF-16.
      position.column += byte >= 0xF0 ? 2 : 1;
    }
  }
  return position;
}

}  // namespace platform::unicode
