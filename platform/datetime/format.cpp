// A strptime-style reader for date-time texts laid out by a fixed format.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/datetime/datetime.h"

namespace platform::datetime {

namespace {

// Walks the format once while a single position moves through the text: white space and literals
// are matched in place, and each % directive calls a reader that advances the position past what
// it took. The first mismatch ends the parse with no result. Fields gather in a CivilTime, which
// becomes an instant only once format and text are both used up.
constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
// The white space of the POSIX locale.
constexpr bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr char toLowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr std::array<std::string_view, 12> kMonthNames = {
    "jan", "feb", "mar", "apr", "may", "jun",
    "jul", "aug", "sep", "oct", "nov", "dec"};

// Between `minDigits` and `maxDigits` ASCII digits, as many as there are.
std::optional<unsigned> readNumber(std::string_view text, size_t& pos,
                                   size_t minDigits, size_t maxDigits) {
  unsigned value = 0;
  size_t n = 0;
  // Stopping at maxDigits lets fields touch: under "%H%M", "1230" reads as 12 and then 30.
  while (n < maxDigits && pos < text.size() && isAsciiDigit(text[pos])) {
    value = value * 10 + static_cast<unsigned>(text[pos] - '0');
    ++pos;
    ++n;
  }
  // The position may already have moved here, so a caller has to give up rather than try another
  // reading.
  if (n < minDigits) return std::nullopt;
  return value;
}

std::optional<unsigned> readMonth(std::string_view text, size_t& pos) {
  // Needs pos <= text.size(), since the unsigned difference would otherwise wrap and let the reads
  // below run past the end.
  if (text.size() - pos < 3) return std::nullopt;
  for (size_t i = 0; i < kMonthNames.size(); ++i) {
    const std::string_view name = kMonthNames[i];
    if (toLowerAscii(text[pos]) == name[0] &&
        toLowerAscii(text[pos + 1]) == name[1] &&
        toLowerAscii(text[pos + 2]) == name[2]) {
      // Only three letters are taken, so for "January" the format itself has to match "uary".
      pos += 3;
      return static_cast<unsigned>(i + 1);
    }
  }
  return std::nullopt;
}

// "+hhmm", "-hhmm", "+hh:mm" or "-hh:mm", below 24 hours.
std::optional<int32_t> readOffset(std::string_view text, size_t& pos) {
  if (pos >= text.size() || (text[pos] != '+' && text[pos] != '-')) {
    return std::nullopt;
  }
  const int32_t sign = text[pos] == '-' ? -1 : 1;
  ++pos;
  const auto hours = readNumber(text, pos, 2, 2);
  if (!hours) return std::nullopt;
  // "+0530" and "+05:30" both give 5 * 3600 + 30 * 60 = 19800.
  if (pos < text.size() && text[pos] == ':') ++pos;
  const auto minutes = readNumber(text, pos, 2, 2);
  if (!minutes || *hours > 23 || *minutes > 59) return std::nullopt;
  return sign * static_cast<int32_t>(*hours * 3600 + *minutes * 60);
}

}  // namespace

std::optional<Instant> parseWithFormat(std::string_view text,
                                       std::string_view format) {
  CivilTime t;
  // Stays zero without a %z, so such a text is read as UTC.
  int32_t offsetSeconds = 0;
  size_t pos = 0;
  for (size_t f = 0; f < format.size(); ++f) {
    const char c = format[f];
    // White space in the format matches any run, even an empty one: "%d %b" takes "5 Jan" and
    // "5Jan".
    if (isSpace(c)) {
      while (pos < text.size() && isSpace(text[pos])) ++pos;
      continue;
    }
    if (c != '%') {
      if (pos >= text.size() || text[pos] != c) return std::nullopt;
      ++pos;
      continue;
    }
    if (++f == format.size()) return std::nullopt;
    // Doubles as the success flag tested after the switch, which is why %z and %% set it to 0.
    std::optional<unsigned> field;
    switch (format[f]) {
      case 'd':
        // Only the digit count is limited here; a day of 99 gets through to toUtcInstant.
        field = readNumber(text, pos, 1, 2);
        if (field) t.day = *field;
        break;
      case 'b':
        field = readMonth(text, pos);
        if (field) t.month = *field;
        break;
      case 'Y':
        field = readNumber(text, pos, 4, 4);
        if (field) t.year = *field;
        break;
      case 'H':
        field = readNumber(text, pos, 1, 2);
        if (field) t.hour = *field;
        break;
      case 'M':
        field = readNumber(text, pos, 1, 2);
        if (field) t.minute = *field;
        break;
      case 'S':
        field = readNumber(text, pos, 1, 2);
        if (field) t.second = *field;
        break;
      case 'z': {
        const auto offset = readOffset(text, pos);
        if (!offset) return std::nullopt;
        offsetSeconds = *offset;
        field = 0;
        break;
      }
      case '%':
        if (pos >= text.size() || text[pos] != '%') return std::nullopt;
        ++pos;
        field = 0;
        break;
      default:
        return std::nullopt;
    }
    if (!field) return std::nullopt;
  }
  // Trailing text fails, even a space, unless the format ends in white space.
  if (pos != text.size()) return std::nullopt;
  return toUtcInstant(t, offsetSeconds);
}

}  // namespace platform::datetime
