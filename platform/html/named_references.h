// HTML named character references (WHATWG HTML, "Named character
// references"): the longest reference name at a position of a text.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform::html {

// A reference name matched at the start of a text.
struct NamedReference {
  // Bytes of the name matched, its ';' included when it has one.
  size_t length = 0;
  // What the reference stands for, as UTF-8 (one or two code points).
  std::string_view characters;
  // False for a legacy name matched without its ';' ("amp" in "&amp x"):
  // HTML reads those in text, and in an attribute value only when the next
  // character is neither '=' nor an ASCII alphanumeric.
  bool withSemicolon = true;
};

// The longest name of the HTML Standard's table of named character
// references that `text` (what follows an '&') starts with, as the HTML
// tokenizer's named character reference state matches it: a name with its
// ';', or one of the legacy names that HTML also reads without it. Nothing
// when no name matches. Looks at no more than the longest name's bytes;
// never allocates.
std::optional<NamedReference> matchNamedReference(std::string_view text);

namespace detail {

struct NamedReferenceRow {
  std::string_view name;  // with its ';', except the legacy names
  std::string_view characters;
};
// The table, sorted by name.
extern const NamedReferenceRow kNamedReferences[];
extern const size_t kNamedReferenceCount;
// Bytes of the longest name, and of the longest legacy name without ';'.
inline constexpr size_t kLongestName = 32;
inline constexpr size_t kLongestLegacyName = 6;

}  // namespace detail

}  // namespace platform::html
