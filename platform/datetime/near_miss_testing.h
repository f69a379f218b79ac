// Texts one edit away from a valid one, for the tests that check a fast path
// for the usual form against the general reader.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::testing {

// Every text one edit away from `text`: each byte replaced by each of
// `bytes` or dropped, and each of `bytes` inserted at each place, the end
// included.
inline std::vector<std::string> oneEditAway(std::string_view text,
                                            std::string_view bytes) {
  std::vector<std::string> out;
  for (size_t i = 0; i <= text.size(); ++i) {
    const std::string head(text.substr(0, i));
    for (const char b : bytes)
      out.push_back(head + b + std::string(text.substr(i)));
    if (i == text.size()) break;
    const std::string tail(text.substr(i + 1));
    out.push_back(head + tail);
    for (const char b : bytes) {
      if (b != text[i]) out.push_back(head + b + tail);
    }
  }
  return out;
}

}  // namespace platform::testing
