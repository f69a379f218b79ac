// Placeholder: ASCII-only trimming until the generated tables land.
#include "platform/unicode/unicode.h"

namespace platform::unicode {

std::string_view trimWhiteSpace(std::string_view text) {
  auto ws = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!text.empty() && ws(text.front())) text.remove_prefix(1);
  while (!text.empty() && ws(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace platform::unicode
