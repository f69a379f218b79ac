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

// A decimal number as JSON and XML write it, the whole of `text`: an
// optional '-', digits with an optional '.' and fraction, an optional
// exponent. `value` is the nearest double; `outOfRange` says that the
// magnitude is beyond what a double holds, too large or too small (then
// `value` is unspecified). Nothing when `text` has any other form. The
// portable core of parseDouble (std::from_chars where the standard library
// has it for floating point), for readers that check the shape themselves.
template <typename T>
struct DecimalOf {
  T value = 0;
  bool outOfRange = false;
};
std::optional<DecimalOf<double>> parseDecimal(std::string_view text);
// The same, rounded to the nearest float.
std::optional<DecimalOf<float>> parseDecimalFloat(std::string_view text);

}  // namespace platform::numbers
