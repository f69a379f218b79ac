// Fuzz support: comparing texts that hold identifiers a parse draws at
// random.
#pragma once

#include <cstddef>
#include <string_view>

namespace fuzzing {

// Whether two texts are the same but for the digits of generated random ids,
// which differ from one parse to the next.
inline bool sameButRandomIds(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto uuidChar = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-';
  };
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && !(uuidChar(a[i]) && uuidChar(b[i]))) return false;
  }
  return true;
}

}  // namespace fuzzing
