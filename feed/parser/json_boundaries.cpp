#include "feed/parser/json_boundaries.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "feed/parser/util/byte_set.h"

namespace feed::parser {
namespace {

using util::ByteSet;
using util::byteSet;

// What matters in an element outside strings.
constexpr ByteSet kItemBytes = byteSet("\"{}[]");

size_t findIn(std::string_view window, size_t from, const ByteSet& set) {
  for (size_t i = from; i < window.size(); ++i) {
    if (set[static_cast<unsigned char>(window[i])]) return i;
  }
  return std::string_view::npos;
}

// The offset of the first `c` at or after `from` in `window`, or its size.
size_t findByte(std::string_view window, size_t from, char c) {
  const void* found =
      std::memchr(window.data() + from, c, window.size() - from);
  return found == nullptr
             ? window.size()
             : static_cast<size_t>(static_cast<const char*>(found) -
                                   window.data());
}

bool isJsonSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool matches(char open, char close) {
  return (open == '{' && close == '}') || (open == '[' && close == ']');
}

// The longest key told apart: "items" and one byte more.
constexpr size_t kKeyBytes = 6;

#if defined(__SSE2__)
// The bytes of a block of the window that matter in an element, one bit
// each (byte 0 lowest).
struct BlockBits {
  uint64_t quotes = 0;
  uint64_t backslashes = 0;
  uint64_t brackets = 0;  // { [ } ]
};

// The 64 bytes at `p`, sixteen at a time with SSE2 (every x86-64 processor).
BlockBits classifyBlock(const char* p) {
  const auto bitsOf = [](__m128i test, int shift) {
    return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(test)))
           << shift;
  };
  BlockBits bits;
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
    // '[' and '{' (and ']' and '}') differ only in the bit 0x20, and no
    // other byte becomes '{' or '}' when it is set.
    const __m128i folded = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
    const int shift = 16 * part;
    bits.quotes |= bitsOf(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), shift);
    bits.backslashes |=
        bitsOf(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')), shift);
    bits.brackets |=
        bitsOf(_mm_or_si128(_mm_cmpeq_epi8(folded, _mm_set1_epi8('{')),
                            _mm_cmpeq_epi8(folded, _mm_set1_epi8('}'))),
               shift);
  }
  return bits;
}

// Bit k of the result: the XOR of bits 0 to k of `x`.
uint64_t prefixXor(uint64_t x) {
  for (int shift = 1; shift < 64; shift *= 2) x ^= x << shift;
  return x;
}
#endif

}  // namespace

#if defined(__SSE2__)
bool JsonBoundaries::bracket(char b, uint64_t at,
                             std::vector<JsonBoundary>& out) {
  if (b == '{' || b == '[') {
    open_.push_back(b);
    return false;
  }
  pos_ = at;
  if (!matches(open_.back(), b)) {
    stop(at, out);
    return true;
  }
  open_.pop_back();
  if (!open_.empty()) return false;
  out.push_back({JsonBoundary::Item, itemStart_, at + 1});
  state_ = State::AfterItem;
  ++pos_;
  return true;
}

// Only quotes, backslashes and brackets matter in an element, and a block
// of 64 bytes gives them all at once as bit masks, taken as the
// byte-a-step states take them: a backslash in a string escapes the byte
// after it, the quotes left open and close strings, and brackets count
// only out of strings. The backslashes are followed one by one (in a run
// of them every other one escapes), then the XOR of the quotes up to each
// byte tells which bytes lie in strings, so that only the brackets out of
// them are visited. A backslash out of strings, which no JSON holds, is
// no escape there: such a block is taken event by event instead. The scan
// comes before any item of a large document can be read on another
// thread, and a step a byte took 40% of the wall time of such a read
// (parse_bench json-2000/scan against /parts).
void JsonBoundaries::passBlocks(std::string_view window, uint64_t base,
                                size_t i, std::vector<JsonBoundary>& out) {
  bool inString = state_ == State::ItemString;
  uint64_t escapedFirst = escaped_ ? 1 : 0;  // byte 0 of the next block
  escaped_ = false;
  for (; i + 64 <= window.size(); i += 64) {
    const BlockBits bits = classifyBlock(window.data() + i);
    uint64_t escaped = escapedFirst;
    uint64_t escapes = bits.backslashes & ~escapedFirst;
    uint64_t escapedNext = 0;
    while (escapes != 0) {
      const uint64_t bit = escapes & (0 - escapes);
      if ((bit >> 63) != 0) {
        escapedNext = 1;
        break;
      }
      escaped |= bit << 1;
      escapes &= ~(bit | (bit << 1));
    }
    // Bit k: byte k lies in a string (its opening quote counts in, its
    // closing one out).
    const uint64_t inside = prefixXor(bits.quotes & ~escaped) ^
                            (inString ? ~uint64_t{0} : uint64_t{0});
    if ((bits.backslashes & ~inside) == 0) {
      uint64_t brackets = bits.brackets & ~inside;
      while (brackets != 0) {
        const auto k = static_cast<size_t>(std::countr_zero(brackets));
        brackets &= brackets - 1;
        if (bracket(window[i + k], base + i + k, out)) return;
      }
      inString = (inside >> 63) != 0;
      escapedFirst = escapedNext;
      continue;
    }
    uint64_t events =
        (bits.quotes | bits.backslashes | bits.brackets) & ~escapedFirst;
    escapedFirst = 0;
    while (events != 0) {
      const int k = std::countr_zero(events);
      const uint64_t bit = uint64_t{1} << k;
      events &= events - 1;
      if (inString) {
        if ((bits.backslashes & bit) != 0) {
          if (k == 63) {
            escapedFirst = 1;
          } else {
            events &= ~(bit << 1);
          }
        } else if ((bits.quotes & bit) != 0) {
          inString = false;
        }
      } else if ((bits.quotes & bit) != 0) {
        inString = true;
      } else if ((bits.backslashes & bit) == 0) {
        const size_t at = i + static_cast<size_t>(k);
        if (bracket(window[at], base + at, out)) return;
      }
    }
  }
  state_ = inString ? State::ItemString : State::Item;
  escaped_ = escapedFirst != 0;
  pos_ = base + i;
}
#endif

void JsonBoundaries::stop(uint64_t at, std::vector<JsonBoundary>& out) {
  out.push_back({JsonBoundary::Stop, at, at});
  state_ = State::Done;
  open_ = std::string();
}

void JsonBoundaries::scan(std::string_view window, uint64_t base,
                          std::vector<JsonBoundary>& out) {
  const uint64_t end = base + window.size();
  // In strings: where the next quote is in the window (its size when
  // there is none), and the next backslash before it (else the quote's
  // place). A search starts only past the last one found, so every byte
  // is searched at most once for each.
  size_t quoteAt = 0;
  size_t backslashAt = 0;
  bool searched = false;
  while (pos_ < end && state_ != State::Done) {
    const size_t i = static_cast<size_t>(pos_ - base);
    const char c = window[i];
    switch (state_) {
      case State::Start:
        if (c == '{') {
          state_ = State::Top;
          depth_ = 1;
          keyNext_ = true;
        } else if (!isJsonSpace(c)) {
          stop(pos_, out);
        }
        break;
      case State::Top:
        if (c == '"') {
          state_ = State::TopString;
          isKey_ = depth_ == 1 && keyNext_;
          key_.clear();
          keyEscaped_ = false;
        } else if (c == '{' || c == '[') {
          ++depth_;
        } else if (c == '}' || c == ']') {
          // The top-level object ended without "items".
          if (--depth_ == 0) state_ = State::Done;
        } else if (c == ',' && depth_ == 1) {
          keyNext_ = true;
        }
        break;
      case State::TopString:
        if (escaped_) {
          escaped_ = false;
        } else if (c == '\\') {
          escaped_ = true;
          keyEscaped_ = true;
        } else if (c == '"') {
          state_ = State::Top;
          if (isKey_) {
            keyNext_ = false;
            // A key written with escapes may be "items" too.
            if (keyEscaped_) {
              stop(pos_, out);
            } else if (key_ == "items") {
              state_ = State::ItemsColon;
            }
          }
        } else if (isKey_ && key_.size() < kKeyBytes) {
          key_.push_back(c);
        }
        break;
      case State::ItemsColon:
        if (c == ':') {
          state_ = State::ItemsValue;
        } else if (!isJsonSpace(c)) {
          stop(pos_, out);
        }
        break;
      case State::ItemsValue:
        if (c == '[') {
          state_ = State::Element;
          afterComma_ = false;
        } else if (!isJsonSpace(c)) {
          stop(pos_, out);
        }
        break;
      case State::Element:
        if (c == '{') {
          if (afterComma_) out.push_back({JsonBoundary::NextItem, pos_, pos_});
          state_ = State::Item;
          itemStart_ = pos_;
          open_.assign(1, '{');
        } else if (c == ']' && !afterComma_) {
          out.push_back({JsonBoundary::ItemsEnd, pos_, pos_});
          state_ = State::Done;
        } else if (!isJsonSpace(c)) {
          stop(pos_, out);
        }
        break;
      case State::AfterItem:
        if (c == ',') {
          state_ = State::Element;
          afterComma_ = true;
        } else if (c == ']') {
          out.push_back({JsonBoundary::ItemsEnd, pos_, pos_});
          state_ = State::Done;
        } else if (!isJsonSpace(c)) {
          stop(pos_, out);
        }
        break;
      case State::Item: {
#if defined(__SSE2__)
        if (i + 64 <= window.size()) {
          passBlocks(window, base, i, out);
          continue;
        }
#endif
        // Only quotes and brackets matter in an element.
        const size_t next = findIn(window, i, kItemBytes);
        if (next == std::string_view::npos) {
          pos_ = end;
          continue;
        }
        pos_ = base + next;
        const char b = window[next];
        if (b == '"') {
          state_ = State::ItemString;
        } else if (b == '{' || b == '[') {
          open_.push_back(b);
        } else if (!matches(open_.back(), b)) {
          stop(pos_, out);
          continue;
        } else {
          open_.pop_back();
          if (open_.empty()) {
            out.push_back({JsonBoundary::Item, itemStart_, pos_ + 1});
            state_ = State::AfterItem;
          }
        }
        break;
      }
      case State::ItemString: {
#if defined(__SSE2__)
        if (i + 64 <= window.size()) {
          passBlocks(window, base, i, out);
          continue;
        }
#endif
        if (escaped_) {
          escaped_ = false;
          break;
        }
        if (!searched || quoteAt < i) {
          quoteAt = findByte(window, i, '"');
          searched = true;
          backslashAt = findByte(window.substr(0, quoteAt), i, '\\');
        } else if (backslashAt < i) {
          backslashAt = findByte(window.substr(0, quoteAt), i, '\\');
        }
        if (backslashAt < quoteAt) {
          pos_ = base + backslashAt;
          escaped_ = true;
          break;
        }
        if (quoteAt == window.size()) {
          pos_ = end;
          continue;
        }
        pos_ = base + quoteAt;
        state_ = State::Item;
        break;
      }
      case State::Done:
        break;
    }
    ++pos_;
  }
}

}  // namespace feed::parser
