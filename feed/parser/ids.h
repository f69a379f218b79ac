// Identifiers for feeds and entries that the document leaves without one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/model/feed.h"

namespace feed::parser {

// SipHash-2-4 with 128-bit output, fed incrementally.
class SipHash128 {
 public:
  SipHash128(uint64_t k0, uint64_t k1);
  void update(std::string_view bytes);
  // The two output halves: h1 is the first eight bytes of the reference
  // output read little-endian, h2 the last eight.
  std::array<uint64_t, 2> finish();

 private:
  void rounds(int n);
  void compress(uint64_t m);
  uint64_t v0_, v1_, v2_, v3_;
  uint64_t tail_ = 0;
  uint64_t length_ = 0;
};

// A hash of the first link's href and the title, or of the source and the
// title, or else a random version 4 UUID. Never fails: if the operating
// system's random source cannot deliver, a fallback generator seeded from
// the clock and a counter is used.
std::string generateId(const std::vector<model::Link>& links,
                       const model::Boxed<model::Text>& title,
                       const std::optional<std::string_view>& source);

}  // namespace feed::parser
