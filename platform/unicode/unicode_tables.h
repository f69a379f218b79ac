// Unicode property and lower-case mapping tables (generated data) used by the
// platform::unicode helpers; all sorted by code point.
#pragma once

#include <cstdint>
#include <span>

namespace platform::unicode::detail {

struct CodePointRange {
  char32_t first;
  char32_t last;  // inclusive
};

// Every `stride`-th code point from `first` to `last` lower-cases to itself
// plus `delta`.
struct LowerRun {
  char32_t first;
  char32_t last;
  uint32_t stride;
  int32_t delta;
};

// A code point whose full lower-case mapping is several code points.
struct LowerSpecial {
  char32_t cp;
  const char* utf8;
};

extern const char kUnicodeVersion[];

std::span<const char32_t> whiteSpace();
// Runs of General_Category Nd; a digit's value is (cp - first) % 10.
std::span<const CodePointRange> decimalDigits();
std::span<const CodePointRange> cased();
std::span<const CodePointRange> caseIgnorable();
std::span<const LowerRun> lowerRuns();
std::span<const LowerSpecial> lowerSpecials();

}  // namespace platform::unicode::detail
