// UTF-8 checks and expansion of XML entity references.
#include "platform/xml/xml_text.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/html/named_references.h"
#include "platform/unicode/message_text.h"
#include "platform/unicode/unicode.h"
#include "platform/xml/find_byte.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace platform::xml {

namespace {

// The UTF-8 sequence starting at text[i] (one byte when it is not a valid
// lead byte), for naming an offending character in a message.
std::string_view characterAt(std::string_view text, size_t i) {
  auto b = static_cast<unsigned char>(text[i]);
  size_t len = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  return text.substr(i, len);
}

std::string range(size_t start, size_t end) {
  return std::to_string(start) + ".." + std::to_string(end);
}

PullError escapeError(size_t start, size_t end, std::string_view what) {
  return {PullErrorKind::Escape, "Error while escaping character at range " +
                                     range(start, end) + ": " +
                                     std::string(what)};
}

// "'" + what + rest, built by appending (GCC 12 misreports the operator+
// chain at -O3 as an overlapping copy).
PullError quotedError(std::string_view what, std::string_view rest) {
  std::string message;
  std::string shown = platform::unicode::textForMessage(what);
  message.reserve(1 + shown.size() + rest.size());
  message.push_back('\'');
  message.append(shown);
  message.append(rest);
  return {PullErrorKind::Escape, std::move(message)};
}

// XML 1.0 production Char, for a code point below U+110000 that is not a
// surrogate.
bool isXmlChar(char32_t cp) {
  if (cp < 0x20) return cp == '\t' || cp == '\n' || cp == '\r';
  return cp != 0xFFFE && cp != 0xFFFF;
}

// What unescape does with a character reference to a character XML forbids
// other than U+0000 (&#1;).
enum class ForbiddenReference : uint8_t {
  Write,   // writes the character
  Say,     // writes it and says so
  Refuse,  // fails, as XML 1.0 section 4.1 (WFC: Legal Character) says
};

// Expands the character reference whose text after "&#" is `digits`
// (occupying bytes [start, end) of the chunk) at `out`; one to a character
// XML forbids as `forbidden` says (setting `*said` for Say).
// Inlined into each instantiation of unescapeText, as into the one
// unescape before there were several.
template <ForbiddenReference forbidden>
[[gnu::always_inline]] inline Result<Unit, PullError> appendCharRef(
    std::string_view digits, size_t start, size_t end, char*& out, bool* said) {
  bool hex = !digits.empty() && digits[0] == 'x';
  if (hex) digits.remove_prefix(1);
  if (digits.empty()) {
    return Err(escapeError(start, end,
                           std::string("Unrecognized escape symbol: \"") +
                               (hex ? "#x" : "#") + "\""));
  }
  uint64_t value = 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    char c = digits[i];
    uint32_t d;
    if (c >= '0' && c <= '9') {
      d = static_cast<uint32_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      d = static_cast<uint32_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      d = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return Err(quotedError(characterAt(digits, i),
                             hex ? "' is not a valid hexadecimal character"
                                 : "' is not a valid decimal character"));
    }
    value = value * (hex ? 16 : 10) + d;
    if (value > 0xFFFFFFFFULL) {
      return Err(PullError(PullErrorKind::Escape,
                           hex ? "Cannot convert hexadecimal to utf8"
                               : "Cannot convert decimal to utf8"));
    }
  }
  if (value == 0) {
    return Err(escapeError(start, end, "Null character entity not allowed"));
  }
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return Err(
        quotedError(std::to_string(value), "' is not a valid codepoint"));
  }
  if constexpr (forbidden != ForbiddenReference::Write) {
    if (!isXmlChar(static_cast<char32_t>(value))) {
      if constexpr (forbidden == ForbiddenReference::Refuse) {
        return Err(quotedError(std::to_string(value),
                               "' is not a character XML allows"));
      }
      *said = true;
    }
  }
  out += platform::unicode::encodeUtf8(static_cast<char32_t>(value), out);
  return Unit{};
}

// The character of one of the five predefined entities, or 0.
// Inlined into unescape, where it runs for every reference.
[[gnu::always_inline]] inline char predefinedEntity(std::string_view name) {
  switch (name.size()) {
    case 2:
      if (name[1] != 't') return 0;
      return name[0] == 'l' ? '<' : name[0] == 'g' ? '>' : 0;
    case 3:
      return name == "amp" ? '&' : 0;
    case 4:
      return name == "apos" ? '\'' : name == "quot" ? '"' : 0;
    default:
      return 0;
  }
}

bool isAsciiAlphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9');
}

int digitValue(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Whether the character at text[i] is a control other than tab, line feed
// and carriage return, or U+FFFE / U+FFFF (EF BF BE, EF BF BF).
bool forbiddenAt(std::string_view text, size_t i) {
  auto b = static_cast<unsigned char>(text[i]);
  if (b < 0x20) return b != '\t' && b != '\n' && b != '\r';
  return b == 0xEF && i + 2 < text.size() &&
         static_cast<unsigned char>(text[i + 1]) == 0xBF &&
         (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE;
}

size_t findForbiddenBytes(std::string_view text, size_t i) {
  for (; i < text.size(); ++i) {
    if (forbiddenAt(text, i)) return i;
  }
  return std::string_view::npos;
}

// Eight bytes a step: the classic tests for "a byte below 0x20" and "a byte
// equal to 0xEF" are exact for the word as a whole (a borrow only ever
// marks bytes above one that is really there), so a word without either
// holds nothing forbidden; one with either (the line breaks of a feed's
// layout, mostly) is looked at byte by byte.
size_t findForbiddenWord(std::string_view text, size_t i) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    const uint64_t control = (word - kOnes * 0x20) & ~word;
    const uint64_t notEf = word ^ (kOnes * 0xEF);
    const uint64_t ef = (notEf - kOnes) & ~notEf;
    if (((control | ef) & kHigh) == 0) continue;
    for (size_t k = i; k < i + 8; ++k) {
      if (forbiddenAt(text, k)) return k;
    }
  }
  return findForbiddenBytes(text, i);
}

#if defined(__SSE2__)
// The first forbidden character among the candidates of one block: the bits
// of `mask` mark bytes from `at` on that are a control or 0xEF, whose next
// two bytes tell U+FFFE and U+FFFF from the other characters it leads.
size_t firstForbidden(std::string_view text, size_t at, uint64_t mask) {
  while (mask != 0) {
    const size_t i = at + static_cast<size_t>(std::countr_zero(mask));
    if (forbiddenAt(text, i)) return i;
    mask &= mask - 1;
  }
  return std::string_view::npos;
}

// The bytes of `block` that are a control other than tab, line feed and
// carriage return (the two that OR 0x04 makes 0x0D are tab and carriage
// return), or 0xEF. Telling the allowed controls apart here keeps the
// layout of a feed off the byte-by-byte path.
inline unsigned forbiddenCandidates(__m128i block) {
  const __m128i control =
      _mm_cmpeq_epi8(_mm_min_epu8(block, _mm_set1_epi8(0x1F)), block);
  const __m128i allowed =
      _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(block, _mm_set1_epi8(0x04)),
                                  _mm_set1_epi8('\r')),
                   _mm_cmpeq_epi8(block, _mm_set1_epi8('\n')));
  const __m128i hit = _mm_or_si128(
      _mm_andnot_si128(allowed, control),
      _mm_cmpeq_epi8(block, _mm_set1_epi8(static_cast<char>(0xEF))));
  return static_cast<unsigned>(_mm_movemask_epi8(hit));
}

// Sixteen bytes a step: a block of printable ASCII alone (above 0x1F as
// signed bytes), most of a feed, takes one test; any other is looked at
// for candidates.
size_t findForbiddenSse2(std::string_view text, size_t i) {
  const __m128i belowPrintable = _mm_set1_epi8(0x1F);
  for (; i + 16 <= text.size(); i += 16) {
    const __m128i block =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    if (_mm_movemask_epi8(_mm_cmpgt_epi8(block, belowPrintable)) == 0xFFFF) {
      continue;
    }
    const unsigned mask = forbiddenCandidates(block);
    if (mask == 0) continue;
    const size_t at = firstForbidden(text, i, mask);
    if (at != std::string_view::npos) return at;
  }
  return findForbiddenWord(text, i);
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define FEED_XML_AVX2_SCAN 1
// The candidates of forbiddenCandidates in thirty-two bytes.
[[gnu::target("avx2")]] inline __m256i forbiddenCandidates32(const char* at) {
  const __m256i block =
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  const __m256i control =
      _mm256_cmpeq_epi8(_mm256_min_epu8(block, _mm256_set1_epi8(0x1F)), block);
  const __m256i allowed = _mm256_or_si256(
      _mm256_cmpeq_epi8(_mm256_or_si256(block, _mm256_set1_epi8(0x04)),
                        _mm256_set1_epi8('\r')),
      _mm256_cmpeq_epi8(block, _mm256_set1_epi8('\n')));
  return _mm256_or_si256(
      _mm256_andnot_si256(allowed, control),
      _mm256_cmpeq_epi8(block, _mm256_set1_epi8(static_cast<char>(0xEF))));
}

// The SSE2 scan at twice the width, sixty-four bytes a step, for the
// processors that have AVX2: compiled for them alone and chosen at run time.
[[gnu::target("avx2")]] size_t findForbiddenAvx2(std::string_view text,
                                                 size_t i) {
  const __m256i belowPrintable = _mm256_set1_epi8(0x1F);
  for (; i + 64 <= text.size(); i += 64) {
    const __m256i plain = _mm256_and_si256(
        _mm256_cmpgt_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(
                              text.data() + i)),
                          belowPrintable),
        _mm256_cmpgt_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(
                              text.data() + i + 32)),
                          belowPrintable));
    if (_mm256_movemask_epi8(plain) == -1) continue;
    const __m256i a = forbiddenCandidates32(text.data() + i);
    const __m256i b = forbiddenCandidates32(text.data() + i + 32);
    const __m256i any = _mm256_or_si256(a, b);
    if (_mm256_testz_si256(any, any)) continue;
    const uint64_t mask =
        static_cast<uint32_t>(_mm256_movemask_epi8(a)) |
        (uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(b))} << 32);
    const size_t at = firstForbidden(text, i, mask);
    if (at != std::string_view::npos) return at;
  }
  return findForbiddenSse2(text, i);
}
#endif

// The widest scan this processor has.
detail::ForbiddenScan bestScan() {
#if defined(FEED_XML_AVX2_SCAN)
  if (__builtin_cpu_supports("avx2")) return detail::ForbiddenScan::Avx2;
#endif
#if defined(__SSE2__)
  return detail::ForbiddenScan::Sse2;
#else
  return detail::ForbiddenScan::Word;
#endif
}

size_t findForbidden(std::string_view text, size_t from) {
  return detail::findForbidden(text, from, bestScan());
}

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

std::string_view unescapeForgiving(std::string_view text, std::string& scratch,
                                   bool inAttribute, RepairLog& log,
                                   size_t offset,
                                   const std::vector<Replaced>* replaced) {
  scratch.clear();
  size_t pos = 0;
  // The replacements before the '&' looked at; the '&'s come in order, so
  // the walk through them is linear.
  size_t passed = 0;
  for (size_t amp = text.find('&'); amp != std::string_view::npos;
       amp = text.find('&', pos)) {
    scratch.append(text, pos, amp - pos);
    pos = amp + 1;
    size_t inDocument = amp;
    if (replaced != nullptr) {
      while (passed < replaced->size() &&
             (*replaced)[passed].outputEnd <= amp) {
        ++passed;
      }
      if (passed > 0) {
        const Replaced& last = (*replaced)[passed - 1];
        inDocument = last.inputEnd + (amp - last.outputEnd);
      }
    }
    const size_t at = offset + inDocument;
    std::string_view rest = text.substr(pos);
    // The predefined names have at most four letters: looking no further
    // keeps text with many '&' and no ';' linear.
    size_t semi = rest.substr(0, 5).find(';');
    if (semi != std::string_view::npos) {
      if (const char c = predefinedEntity(rest.substr(0, semi))) {
        scratch.push_back(c);
        pos += semi + 1;
        continue;
      }
    }
    if (!rest.empty() && rest[0] == '#') {
      // WHATWG HTML, numeric character reference state: digits, then an
      // optional ';'.
      const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
      size_t i = hex ? 2 : 1;
      const size_t digitsStart = i;
      uint64_t value = 0;
      for (; i < rest.size(); ++i) {
        const int d = digitValue(rest[i], hex);
        if (d < 0) break;
        // Past U+10FFFF the value only has to stay out of range.
        if (value <= 0x10FFFF)
          value = value * (hex ? 16 : 10) + static_cast<uint64_t>(d);
      }
      if (i == digitsStart) {
        log.note(Repair::BareAmpersand, at);
        scratch.push_back('&');
        continue;
      }
      const bool closed = i < rest.size() && rest[i] == ';';
      // Without ';', or with an upper-case X, the reference is HTML's only.
      if (!closed || rest[1] == 'X') log.note(Repair::UndefinedReference, at);
      pos += i + (closed ? 1 : 0);
      const bool valid = value <= 0x10FFFF &&
                         !(value >= 0xD800 && value <= 0xDFFF) &&
                         isXmlChar(static_cast<char32_t>(value));
      if (!valid) {
        log.note(Repair::InvalidCharacter, at);
        scratch.append(kReplacement);
        continue;
      }
      platform::unicode::appendUtf8(scratch, static_cast<char32_t>(value));
      continue;
    }
    auto match = platform::html::matchNamedReference(rest);
    if (match && !match->withSemicolon && inAttribute &&
        match->length < rest.size() &&
        (rest[match->length] == '=' ||
         isAsciiAlphanumeric(rest[match->length]))) {
      match.reset();
    }
    if (!match) {
      log.note(Repair::BareAmpersand, at);
      scratch.push_back('&');
      continue;
    }
    log.note(Repair::UndefinedReference, at);
    scratch.append(match->characters);
    pos += match->length;
  }
  scratch.append(text, pos);
  return scratch;
}

std::string_view replaceInvalidCharacters(std::string_view text,
                                          std::string& scratch, bool isUtf8,
                                          RepairLog& log, size_t offset,
                                          std::vector<Replaced>* replaced) {
  if (replaced != nullptr) replaced->clear();
  size_t bad = isUtf8 ? text.size() : platform::unicode::validUtf8Length(text);
  size_t forbidden = findForbidden(text, 0);
  if (bad == text.size() && forbidden == std::string_view::npos) return text;
  scratch.clear();
  size_t pos = 0;
  while (pos < text.size()) {
    if (forbidden != std::string_view::npos && forbidden < pos) {
      forbidden = findForbidden(text, pos);
    }
    if (bad < pos) {
      bad = pos + platform::unicode::validUtf8Length(text.substr(pos));
    }
    const size_t stop = std::min(bad, std::min(forbidden, text.size()));
    scratch.append(text, pos, stop - pos);
    if (stop == text.size()) break;
    log.note(Repair::InvalidCharacter, offset + stop);
    scratch.append(kReplacement);
    // One replacement for the forbidden character, or for the maximal
    // subpart of an ill-formed sequence (WHATWG Encoding's UTF-8 decoder).
    pos = stop + platform::unicode::decodeUtf8Step(text, stop).length;
    if (replaced != nullptr) replaced->push_back({scratch.size(), pos});
  }
  return scratch;
}

// The end of the run from `i` of printable ASCII (0x20 to 0x7F), tab,
// line feed and carriage return: the bytes that need no look of their own
// in a scan for forbidden characters and ill-formed UTF-8.
size_t plainTextEnd(std::string_view text, size_t i) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
#if defined(__SSE2__)
  // Sixteen bytes a step, at the cost of the step that finds ASCII: the
  // printable ones are those above 0x1F as signed bytes; a block with
  // others is looked at again for line breaks and tabs (the two bytes
  // that OR 0x04 makes 0x0D are tab and carriage return), which the
  // layout of a feed puts in most blocks.
  const __m128i belowPrintable = _mm_set1_epi8(0x1F);
  const __m128i four = _mm_set1_epi8(0x04);
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; i + 16 <= n; i += 16) {
    const __m128i block =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    auto plain = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpgt_epi8(block, belowPrintable)));
    if (plain == 0xFFFF) continue;
    plain |= static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(block, four), cr),
                     _mm_cmpeq_epi8(block, lf))));
    if (plain != 0xFFFF) {
      return i + static_cast<size_t>(std::countr_zero(~plain));
    }
  }
#endif
  for (; i < n; ++i) {
    const unsigned b = p[i];
    if (b >= 0x80 || (b < 0x20 && b != '\t' && b != '\n' && b != '\r')) break;
  }
  return i;
}

#if defined(FEED_XML_AVX2_SCAN)
// The constants that plainBytes32 tests with, made once for a whole scan
// and kept in registers: made where they are used, some of them were made
// again on every step over a character beyond ASCII.
struct PlainTest {
  __m256i belowPrintable;  // 0x1F
  __m256i toIndex;         // 0x70
  __m256i layout;          // tab, line feed and carriage return
};

[[gnu::target("avx2")]] inline PlainTest makePlainTest() {
  PlainTest test{
      _mm256_set1_epi8(0x1F), _mm256_set1_epi8(0x70),
      _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, 0, 0, -1, 0, 0,  //
                       0, 0, 0, 0, 0, 0, 0, 0, 0, -1, -1, 0, 0, -1, 0, 0)};
  // Values the compiler no longer knows, so that it keeps them rather
  // than making them again.
  asm("" : "+x"(test.belowPrintable), "+x"(test.toIndex), "+x"(test.layout));
  return test;
}

// The bytes of `block` that plainTextEnd steps over, as 0xFF: the
// printable ones (above 0x1F as signed bytes), and tab, line feed and
// carriage return, which one shuffle finds: adding 0x70 with saturation
// keeps the sixteen bytes below 0x10 as indexes into the table and turns
// every other byte into one from 0x80 up, which the shuffle makes zero.
[[gnu::target("avx2")]] inline __m256i plainBytes32(const PlainTest& test,
                                                    __m256i block) {
  return _mm256_or_si256(
      _mm256_cmpgt_epi8(block, test.belowPrintable),
      _mm256_shuffle_epi8(test.layout, _mm256_adds_epu8(block, test.toIndex)));
}

// plainBytes32 of the thirty-two bytes of `text` from `at`.
[[gnu::target("avx2")]] inline __m256i plainAt(const PlainTest& test,
                                               std::string_view text,
                                               size_t at) {
  return plainBytes32(
      test,
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + at)));
}

// Whether the bytes that plainBytes32 gave `a` and `b` are all plain.
[[gnu::target("avx2")]] inline bool allPlain(__m256i a, __m256i b) {
  return _mm256_movemask_epi8(_mm256_and_si256(a, b)) == -1;
}

// The place of the first byte of the sixty-four from `at` that is not
// plain, given the plainBytes32 of their two halves, or `at` + 64.
[[gnu::target("avx2")]] inline size_t firstNotPlain(size_t at, __m256i a,
                                                    __m256i b) {
  const uint64_t plain =
      static_cast<uint32_t>(_mm256_movemask_epi8(a)) |
      (uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(b))} << 32);
  return plain == ~uint64_t{0}
             ? at + 64
             : at + static_cast<size_t>(std::countr_zero(~plain));
}

// plainTextEnd for the processors that have AVX2: sixty-four bytes, then,
// when those are all plain, a hundred and twenty-eight a step, and
// sixty-four again near the end. The line breaks and indentation of a
// feed's layout fall in most blocks, so every block takes the whole test
// at once; the wider step spends one test and branch on twice the bytes.
// The first, narrower block is the one after a character beyond ASCII,
// where the next such character is often near.
struct PlainEndAvx2 {
  PlainTest test;

  [[gnu::target("avx2")]] size_t operator()(std::string_view text,
                                            size_t i) const {
    if (i + 64 <= text.size()) {
      const __m256i a = plainAt(test, text, i);
      const __m256i b = plainAt(test, text, i + 32);
      if (!allPlain(a, b)) return firstNotPlain(i, a, b);
      i += 64;
    }
    for (; i + 128 <= text.size(); i += 128) {
      const __m256i a = plainAt(test, text, i);
      const __m256i b = plainAt(test, text, i + 32);
      const __m256i c = plainAt(test, text, i + 64);
      const __m256i d = plainAt(test, text, i + 96);
      if (allPlain(_mm256_and_si256(a, b), _mm256_and_si256(c, d))) continue;
      const size_t end = firstNotPlain(i, a, b);
      return end < i + 64 ? end : firstNotPlain(i + 64, c, d);
    }
    for (; i + 64 <= text.size(); i += 64) {
      const __m256i a = plainAt(test, text, i);
      const __m256i b = plainAt(test, text, i + 32);
      if (!allPlain(a, b)) return firstNotPlain(i, a, b);
    }
    return plainTextEnd(text, i);
  }
};
#endif

// findForbiddenCharacters for text whose UTF-8 is checked on the way,
// skipping the plain runs with `plainEnd(text, i)`: inlined into each
// scan, so that the step over each character beyond ASCII costs no call.
template <typename PlainEnd>
[[gnu::always_inline]] inline void scanUtf8(std::string_view text, size_t limit,
                                            ForbiddenCharacters& found,
                                            const PlainEnd& plainEnd) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while ((i = plainEnd(text, i)) < n) {
    const unsigned b = p[i];
    size_t length = 1;
    bool forbidden = b < 0x80;  // a control other than the three
    if (!forbidden) {
      const auto s = platform::unicode::detail::readUtf8Sequence(p + i, n - i);
      if (!s.wellFormed) {
        found.utf8 = false;
        found.offsets.clear();
        return;
      }
      length = s.length;
      forbidden = s.codePoint == 0xFFFE || s.codePoint == 0xFFFF;
    }
    if (forbidden) {
      if (found.offsets.size() == limit) {
        found.complete = false;
        found.utf8 = isValidUtf8(text.substr(i));
        return;
      }
      found.offsets.push_back(i);
    }
    i += length;
  }
}

#if defined(FEED_XML_AVX2_SCAN)
[[gnu::target("avx2")]] void scanUtf8Avx2(std::string_view text, size_t limit,
                                          ForbiddenCharacters& found) {
  const PlainEndAvx2 plainEnd{makePlainTest()};
  scanUtf8(text, limit, found, plainEnd);
}
#endif

ForbiddenCharacters findForbiddenCharacters(std::string_view text, bool isUtf8,
                                            size_t limit) {
  return detail::findForbiddenCharacters(text, isUtf8, limit, bestScan());
}

ForbiddenCharacters detail::findForbiddenCharacters(std::string_view text,
                                                    bool isUtf8, size_t limit,
                                                    ForbiddenScan scan) {
  ForbiddenCharacters found;
  if (isUtf8) {
    // Known to be UTF-8, the text needs only the search for what XML
    // forbids, at its widest, without stopping at each character beyond
    // ASCII.
    for (size_t at = detail::findForbidden(text, 0, scan);
         at != std::string_view::npos;
         at = detail::findForbidden(text, at + 1, scan)) {
      if (found.offsets.size() == limit) {
        found.complete = false;
        return found;
      }
      found.offsets.push_back(at);
    }
    return found;
  }
#if defined(FEED_XML_AVX2_SCAN)
  if (scan == detail::ForbiddenScan::Avx2) {
    scanUtf8Avx2(text, limit, found);
    return found;
  }
#endif
  scanUtf8(text, limit, found, plainTextEnd);
  return found;
}

namespace {

#if defined(FEED_XML_AVX2_SCAN)
// The first byte from 0x80 up at or after `i`, or, when there is none, a
// place within the last sixty-four bytes from which the ASCII run goes on:
// sixty-four bytes a step.
[[gnu::target("avx2")]] size_t asciiEndAvx2(std::string_view text, size_t i) {
  for (; i + 64 <= text.size(); i += 64) {
    const __m256i a =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(text.data() + i));
    const __m256i b = _mm256_loadu_si256(
        reinterpret_cast<const __m256i*>(text.data() + i + 32));
    if (_mm256_movemask_epi8(_mm256_or_si256(a, b)) == 0) continue;
    const auto low = static_cast<uint32_t>(_mm256_movemask_epi8(a));
    if (low != 0) return i + static_cast<size_t>(std::countr_zero(low));
    return i + 32 +
           static_cast<size_t>(std::countr_zero(
               static_cast<uint32_t>(_mm256_movemask_epi8(b))));
  }
  return i;
}

// validUtf8Length(bytes) == bytes.size(), with the ASCII runs between the
// other characters skipped at the AVX2 width.
[[gnu::target("avx2")]] bool isValidUtf8Avx2(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  size_t i = 0;
  for (;;) {
    i = asciiEndAvx2(bytes, i);
    i += platform::unicode::asciiLength(bytes.substr(i));
    if (i == n) return true;
    const platform::unicode::detail::Utf8Sequence s =
        platform::unicode::detail::readUtf8Sequence(p + i, n - i);
    if (!s.wellFormed) return false;
    i += s.length;
  }
}
#endif

}  // namespace

bool isValidUtf8(std::string_view bytes) {
#if defined(FEED_XML_AVX2_SCAN)
  // A whole document is checked here once before a strict read; a short
  // text is not worth asking the processor for.
  if (bytes.size() >= 256 && bestScan() == detail::ForbiddenScan::Avx2) {
    return isValidUtf8Avx2(bytes);
  }
#endif
  return platform::unicode::validUtf8Length(bytes) == bytes.size();
}

namespace {

// unescape, doing with a character reference to a character XML forbids
// what `forbidden` says: inlined into each form, so the strict reading's
// loop stays as it was.
template <ForbiddenReference forbidden>
[[gnu::always_inline]] inline Result<std::string_view, PullError> unescapeText(
    std::string_view text, size_t amp, std::string& scratch,
    bool* sawForbiddenReference) {
  // Every reference is longer than the UTF-8 of what it stands for, so the
  // text's size is room enough. The buffer keeps the largest size it had,
  // so a reused one is written without any check or fill.
  if (scratch.size() < text.size()) scratch.resize(text.size());
  char* const begin = scratch.data();
  char* out = begin;
  size_t pos = 0;
  while (amp != std::string_view::npos) {
    std::memcpy(out, text.data() + pos, amp - pos);
    out += amp - pos;
    size_t semi = amp + 1;
    while (semi < text.size() && text[semi] != ';') ++semi;
    if (semi == text.size()) {
      return Err(
          escapeError(amp, text.size(), "Cannot find ';' after '&'").at(amp));
    }
    std::string_view name = text.substr(amp + 1, semi - amp - 1);
    if (const char c = predefinedEntity(name)) {
      *out++ = c;
    } else if (!name.empty() && name[0] == '#') {
      auto r = appendCharRef<forbidden>(name.substr(1), amp + 1, semi, out,
                                        sawForbiddenReference);
      if (!r) return Err(std::move(r).error().at(amp));
    } else {
      return Err(escapeError(amp + 1, semi,
                             "Unrecognized escape symbol: \"" +
                                 platform::unicode::textForMessage(name) + "\"")
                     .at(amp));
    }
    pos = semi + 1;
    amp = findByte(text, '&', pos);
  }
  std::memcpy(out, text.data() + pos, text.size() - pos);
  out += text.size() - pos;
  return std::string_view(begin, static_cast<size_t>(out - begin));
}

}  // namespace

Result<std::string_view, PullError> unescape(std::string_view text,
                                             std::string& scratch,
                                             bool& sawForbiddenReference) {
  const size_t amp = findByte(text, '&', 0);
  if (amp == std::string_view::npos) return text;
  return unescapeText<ForbiddenReference::Say>(text, amp, scratch,
                                               &sawForbiddenReference);
}

namespace detail {

Result<std::string_view, PullError> unescapeFrom(std::string_view text,
                                                 size_t amp,
                                                 std::string& scratch) {
  return unescapeText<ForbiddenReference::Write>(text, amp, scratch, nullptr);
}

Result<std::string_view, PullError> unescapeLegalFrom(std::string_view text,
                                                      size_t amp,
                                                      std::string& scratch) {
  return unescapeText<ForbiddenReference::Refuse>(text, amp, scratch, nullptr);
}

bool canScan(ForbiddenScan scan) {
  switch (scan) {
    case ForbiddenScan::Word:
      return true;
    case ForbiddenScan::Sse2:
#if defined(__SSE2__)
      return true;
#else
      return false;
#endif
    case ForbiddenScan::Avx2:
      return bestScan() == ForbiddenScan::Avx2;
  }
  return false;
}

size_t findForbidden(std::string_view text, size_t from, ForbiddenScan scan) {
  switch (scan) {
#if defined(FEED_XML_AVX2_SCAN)
    case ForbiddenScan::Avx2:
      return findForbiddenAvx2(text, from);
#endif
#if defined(__SSE2__)
    case ForbiddenScan::Sse2:
      return findForbiddenSse2(text, from);
#endif
    default:
      return findForbiddenWord(text, from);
  }
}

}  // namespace detail

}  // namespace platform::xml
