// Lenient number readers: unsigned decimal integers and decimal doubles.
#include "platform/numbers/numbers.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>  // std::strtod
#include <limits>
#include <string>
#include <system_error>  // std::errc
#include <type_traits>

namespace platform::numbers {
namespace {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

template <typename T>
std::optional<T> parseUnsigned(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  T value = 0;
  for (char c : text) {
    if (!isDigit(c)) return std::nullopt;
    const auto digit = static_cast<T>(c - '0');
    if (value > (std::numeric_limits<T>::max() - digit) / 10) {
      return std::nullopt;
    }
    value = static_cast<T>(value * 10 + digit);
  }
  return value;
}

constexpr char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringAsciiCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (asciiLower(text[i]) != lower[i]) return false;
  }
  return true;
}

// For a decimal text that std::from_chars found out of range: whether its
// magnitude is at least 1, which means the double range was exceeded rather
// than undershot. `text` is digits with an optional point and an optional
// exponent, as from_chars accepted them.
bool magnitudeAtLeastOne(std::string_view text) {
  // The value is at least 1 when its first non-zero digit stands at decimal
  // position 1 or higher: digits before the point, less the leading zeros,
  // plus the exponent.
  int64_t digitsBeforePoint = 0;
  int64_t leadingZeros = 0;
  bool seenPoint = false;
  bool seenNonZero = false;
  size_t i = 0;
  for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
    const char c = text[i];
    if (c == '.') {
      seenPoint = true;
      continue;
    }
    if (!seenPoint) ++digitsBeforePoint;
    if (!seenNonZero && c == '0') {
      ++leadingZeros;
    } else {
      seenNonZero = true;
    }
  }
  if (!seenNonZero) return false;
  int64_t exponent = 0;
  if (i < text.size()) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
      negative = text[i] == '-';
      ++i;
    }
    for (; i < text.size(); ++i) {
      // Saturates far beyond any double exponent.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  return digitsBeforePoint - leadingZeros + exponent > 0;
}

// libc++ before 17 has no std::from_chars for floating point (WebAssembly
// builds and older macOS); there strtod and strtof read the same forms, in
// the "C" locale that such programs run in, once the forms that only they
// take (hexadecimal, white space, a leading '+') are ruled out.
template <typename T>
std::optional<DecimalOf<T>> parseDecimalAs(std::string_view text) {
  DecimalOf<T> result;
  // Both readers also take "inf" and "nan": a digit or a point comes first.
  const size_t first = !text.empty() && text.front() == '-' ? 1 : 0;
  if (first >= text.size() || (!isDigit(text[first]) && text[first] != '.')) {
    return std::nullopt;
  }
#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 170000
  for (char c : text) {
    if (!isDigit(c) && c != '.' && c != 'e' && c != 'E' && c != '+' &&
        c != '-') {
      return std::nullopt;
    }
  }
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  if constexpr (std::is_same_v<T, float>) {
    result.value = std::strtof(copy.c_str(), &end);
  } else {
    result.value = std::strtod(copy.c_str(), &end);
  }
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  result.outOfRange = errno == ERANGE;
#else
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, result.value,
                                   std::chars_format::general);
  if (ptr != end) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    result.outOfRange = true;
  } else if (ec != std::errc()) {
    return std::nullopt;
  }
#endif
  return result;
}

}  // namespace

std::optional<DecimalOf<double>> parseDecimal(std::string_view text) {
  return parseDecimalAs<double>(text);
}

std::optional<DecimalOf<float>> parseDecimalFloat(std::string_view text) {
  return parseDecimalAs<float>(text);
}

std::optional<uint32_t> parseUnsigned32(std::string_view text) {
  return parseUnsigned<uint32_t>(text);
}

std::optional<uint64_t> parseUnsigned64(std::string_view text) {
  return parseUnsigned<uint64_t>(text);
}

std::optional<double> parseDouble(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  const char first = asciiLower(text.front());
  if (first == 'i' || first == 'n') {
    // from_chars would also take "nan(chars)"; only the plain words count.
    double value;
    if (equalsIgnoringAsciiCase(text, "inf") ||
        equalsIgnoringAsciiCase(text, "infinity")) {
      value = std::numeric_limits<double>::infinity();
    } else if (equalsIgnoringAsciiCase(text, "nan")) {
      value = std::numeric_limits<double>::quiet_NaN();
    } else {
      return std::nullopt;
    }
    return negative ? -value : value;
  }
  // The sign is ours: from_chars must see digits or a point first, so that
  // "+-1" and "--1" fail.
  if (!isDigit(text.front()) && text.front() != '.') return std::nullopt;
  auto value = parseDecimal(text);
  if (!value) return std::nullopt;
  if (value->outOfRange) {
    value->value = magnitudeAtLeastOne(text)
                       ? std::numeric_limits<double>::infinity()
                       : 0.0;
  }
  return negative ? -value->value : value->value;
}

}  // namespace platform::numbers
