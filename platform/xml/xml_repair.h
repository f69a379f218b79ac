// What a forgiving read of ill-formed XML repaired: each kind of repair with
// the first place it was needed and the number of places.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::xml {

enum class Repair : uint8_t {
  UndefinedReference,  // an HTML-only or ';'-less reference, decoded as HTML
  BareAmpersand,       // an '&' that starts no reference, kept as text
  InvalidCharacter,    // a character XML forbids (or not UTF-8): U+FFFD
  StrayLessThan,       // a '<' that starts no markup, kept as text
  MisnestedEndTag,     // an end tag that closed the elements opened after it
  StrayEndTag,         // an end tag that matched no open element, ignored
  UnclosedElement,     // an element still open at the end of the input
  TruncatedMarkup,     // a tag, comment or declaration cut off by the end
  RepeatedAttribute,   // a later attribute of the same name, dropped
  UnquotedAttribute,   // a value without quotes, or an attribute without one
  UndeclaredPrefix,    // a well-known feed prefix used without a declaration
  TextBeforeRoot,      // text ahead of the root element, skipped
};
inline constexpr size_t kRepairKinds = 12;

// One kind of repair: how many places needed it, and the byte offset in the
// document of the first one.
struct RepairNote {
  uint64_t count = 0;
  size_t offset = 0;
};

// The notes of a read, one per kind (an enumeration, or an integer, below
// `N`).
template <typename Kind, size_t N>
class BasicRepairLog {
 public:
  // `count` places, the first of them at `offset`.
  void note(Kind kind, size_t offset, uint64_t count = 1) {
    RepairNote& slot = notes_[static_cast<size_t>(kind)];
    if (slot.count == 0) slot.offset = offset;
    slot.count += count;
  }
  const RepairNote& operator[](Kind kind) const {
    return notes_[static_cast<size_t>(kind)];
  }

 private:
  std::array<RepairNote, N> notes_{};
};

using RepairLog = BasicRepairLog<Repair, kRepairKinds>;

}  // namespace platform::xml
