// The UTF-8 decoding steps of platform/unicode/unicode.h, inline: the JSON
// reader and the result encoder call them once per non-ASCII character.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>  // memcpy
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::unicode {
namespace detail {

// The sequence that a byte from 0x80 up starts, by Table 3-7 of Unicode
// (RFC 3629 section 4): the second byte's range depends on the lead byte,
// which excludes overlong forms, surrogates and values above U+10FFFF. When
// ill-formed, `length` covers its maximal subpart: the lead and the
// continuation bytes that could still have completed it, never the byte
// that broke it nor a byte past the end.
struct Utf8Sequence {
  char32_t codePoint;
  size_t length;
  bool wellFormed;
};

constexpr bool isContinuation(unsigned b) { return (b & 0xC0u) == 0x80u; }

// Written out per length, with each bound checked once, because the JSON
// reader and the result encoder run it on every non-ASCII character.
inline Utf8Sequence readUtf8Sequence(const unsigned char* p, size_t available) {
  const unsigned lead = p[0];
  if (lead >= 0xC2 && lead <= 0xDF) {
    if (available < 2 || !isContinuation(p[1])) {
      return {kReplacementCharacter, 1, false};
    }
    return {((lead & 0x1Fu) << 6) | (p[1] & 0x3Fu), 2, true};
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned lower = lead == 0xE0 ? 0xA0 : 0x80;  // overlong
    const unsigned upper = lead == 0xED ? 0x9F : 0xBF;  // surrogates
    if (available < 2 || p[1] < lower || p[1] > upper) {
      return {kReplacementCharacter, 1, false};
    }
    if (available < 3 || !isContinuation(p[2])) {
      return {kReplacementCharacter, 2, false};
    }
    return {((lead & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu), 3,
            true};
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned lower = lead == 0xF0 ? 0x90 : 0x80;  // overlong
    const unsigned upper = lead == 0xF4 ? 0x8F : 0xBF;  // above U+10FFFF
    if (available < 2 || p[1] < lower || p[1] > upper) {
      return {kReplacementCharacter, 1, false};
    }
    if (available < 3 || !isContinuation(p[2])) {
      return {kReplacementCharacter, 2, false};
    }
    if (available < 4 || !isContinuation(p[3])) {
      return {kReplacementCharacter, 3, false};
    }
    return {((lead & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) |
                ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu),
            4, true};
  }
  return {kReplacementCharacter, 1, false};
}

}  // namespace detail

inline size_t asciiLength(std::string_view bytes) {
  const char* p = bytes.data();
  const size_t n = bytes.size();
  size_t i = 0;
  // Whole documents and every text of a feed pass through here. The step
  // that finds a byte from 0x80 up also says where it is, so there is no
  // byte-by-byte walk after it.
#if defined(__SSE2__)
  for (; i + 16 <= n; i += 16) {
    const int high = _mm_movemask_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    if (high != 0) {
      return i +
             static_cast<size_t>(std::countr_zero(static_cast<unsigned>(high)));
    }
  }
#endif
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    const uint64_t high = word & 0x8080808080808080ULL;
    if (high != 0) {
      if constexpr (std::endian::native == std::endian::little) {
        return i + static_cast<size_t>(std::countr_zero(high) / 8);
      }
      break;
    }
  }
  while (i < n && static_cast<unsigned char>(p[i]) < 0x80) ++i;
  return i;
}

inline Utf8Step decodeUtf8Step(std::string_view text, size_t pos) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
  if (p[0] < 0x80) return {p[0], 1};
  const detail::Utf8Sequence s = detail::readUtf8Sequence(p, text.size() - pos);
  return {s.wellFormed ? s.codePoint : kReplacementCharacter, s.length};
}

inline char32_t decodeUtf8(std::string_view text, size_t& pos) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + pos;
  if (p[0] < 0x80) {
    ++pos;
    return p[0];
  }
  const detail::Utf8Sequence s = detail::readUtf8Sequence(p, text.size() - pos);
  if (!s.wellFormed) {
    ++pos;
    return kInvalid;
  }
  pos += s.length;
  return s.codePoint;
}

}  // namespace platform::unicode
