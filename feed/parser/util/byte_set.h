// Sets of bytes as tables by byte value, for scanning loops that stop at
// any of a few bytes with one load a byte.
#pragma once

#include <array>
#include <string_view>

namespace feed::parser::util {

using ByteSet = std::array<bool, 256>;

// The set of the bytes of `bytes`.
constexpr ByteSet byteSet(std::string_view bytes) {
  ByteSet set{};
  for (char c : bytes) set[static_cast<unsigned char>(c)] = true;
  return set;
}

}  // namespace feed::parser::util
