// Unicode helpers over UTF-8 text: White_Space trimming, default lower-casing
// and decimal digits.
#pragma once

#include <string>
#include <string_view>

namespace platform::unicode {

// `text` without the code points of the White_Space property at either end
// (U+00A0 and U+3000 included). Invalid UTF-8 is left in place.
std::string_view trimWhiteSpace(std::string_view text);

}  // namespace platform::unicode
