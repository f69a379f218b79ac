// Lenient number readers for feed attribute and element values: unsigned
// decimal integers and decimal floating point.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace platform::numbers {

// An optional single leading '+', then one or more ASCII digits and nothing
// else: no white space, no '-', no second sign. Leading zeros are fine.
// Nothing when the text has another form or the value does not fit.
std::optional<uint32_t> parseUnsigned32(std::string_view text);
std::optional<uint64_t> parseUnsigned64(std::string_view text);

// A 64-bit IEEE double from decimal notation: an optional '+' or '-', digits
// with an optional '.' and fraction (at least one digit in all, so "5." and
// ".5" parse and "." does not), and an optional exponent 'e' or 'E' with an
// optional sign and at least one digit. Also "inf", "infinity" and "nan" in
// any letter case, with an optional sign. Rounds to nearest; a value beyond
// the double range gives an infinity, one too small a zero, each with the
// sign written. Nothing for anything else: surrounding white space,
// hexadecimal, "nan(...)", digit separators, an empty text.
std::optional<double> parseDouble(std::string_view text);

}  // namespace platform::numbers
