// The search for one byte that the XML scanners repeat at every token.
#pragma once

#include <bit>
#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
#include <wasm_simd128.h>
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
#elif defined(__wasm_simd128__)
  // WebAssembly's memchr is a loop over bytes: the whole text goes sixteen
  // bytes a step, the last few one at a time.
  const v128_t needle = wasm_i8x16_splat(c);
  for (; from + 16 <= text.size(); from += 16) {
    const auto hits = static_cast<unsigned>(wasm_i8x16_bitmask(
        wasm_i8x16_eq(wasm_v128_load(text.data() + from), needle)));
    if (hits != 0) return from + static_cast<size_t>(std::countr_zero(hits));
  }
#endif
  const void* hit = std::memchr(text.data() + from, c, text.size() - from);
  if (hit == nullptr) return std::string_view::npos;
  return static_cast<size_t>(static_cast<const char*>(hit) - text.data());
}

// The first of `a`, `b` or `c` at or after `from`, or npos: the end of a
// start tag, or a quote that opens an attribute value. Sixteen bytes a step
// with SSE2 or WebAssembly SIMD, one elsewhere.
inline size_t findAnyOf3(std::string_view text, size_t from, char a, char b,
                         char c) {
  size_t i = from;
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(a);
  const __m128i vb = _mm_set1_epi8(b);
  const __m128i vc = _mm_set1_epi8(c);
  for (; i + 16 <= text.size(); i += 16) {
    const __m128i block =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const __m128i any = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(block, va), _mm_cmpeq_epi8(block, vb)),
        _mm_cmpeq_epi8(block, vc));
    const auto hits = static_cast<unsigned>(_mm_movemask_epi8(any));
    if (hits != 0) return i + static_cast<size_t>(std::countr_zero(hits));
  }
#elif defined(__wasm_simd128__)
  const v128_t va = wasm_i8x16_splat(a);
  const v128_t vb = wasm_i8x16_splat(b);
  const v128_t vc = wasm_i8x16_splat(c);
  for (; i + 16 <= text.size(); i += 16) {
    const v128_t block = wasm_v128_load(text.data() + i);
    const v128_t any = wasm_v128_or(
        wasm_v128_or(wasm_i8x16_eq(block, va), wasm_i8x16_eq(block, vb)),
        wasm_i8x16_eq(block, vc));
    const auto hits = static_cast<unsigned>(wasm_i8x16_bitmask(any));
    if (hits != 0) return i + static_cast<size_t>(std::countr_zero(hits));
  }
#endif
  for (; i < text.size(); ++i) {
    const char x = text[i];
    if (x == a || x == b || x == c) return i;
  }
  return std::string_view::npos;
}

}  // namespace platform::xml
