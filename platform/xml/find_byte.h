// The search for one byte that the XML scanners repeat at every token.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform::xml {

// The first `c` at or after `from`, or npos. Most searches end within a few
// bytes (the white space between two tags, a quoted value, an end tag's
// name, the text between two entity references), where a library call costs
// more than the bytes it looks at: the first sixteen are tested at once
// (SSE2, on every x86-64 processor), then memchr takes the rest.
inline size_t findByte(std::string_view text, char c, size_t from) {
  if (from >= text.size()) return std::string_view::npos;
#if defined(__SSE2__)
  if (text.size() - from >= 16) {
    const __m128i block =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
    const auto hits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(c))));
    if (hits != 0) return from + static_cast<size_t>(std::countr_zero(hits));
    from += 16;
  }
#endif
  const void* hit = std::memchr(text.data() + from, c, text.size() - from);
  if (hit == nullptr) return std::string_view::npos;
  return static_cast<size_t>(static_cast<const char*>(hit) - text.data());
}

}  // namespace platform::xml
