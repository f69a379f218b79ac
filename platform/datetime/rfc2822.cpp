// RFC 2822 date-time (section 3.3) with the obsolete syntax of section 4.3,
// as RSS dates use it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/datetime/datetime.h"

namespace platform::datetime {

namespace {

constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isAsciiAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool isWsp(char c) { return c == ' ' || c == '\t'; }
constexpr char toLowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr bool isAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// Day names in the order of weekdayFromDays (0 is Sunday), month names from
// January; lower case, compared case-insensitively as RFC 2234 literals are.
constexpr std::array<std::string_view, 7> kDayNames = {
    "sun", "mon", "tue", "wed", "thu", "fri", "sat"};
constexpr std::array<std::string_view, 12> kMonthNames = {
    "jan", "feb", "mar", "apr", "may", "jun",
    "jul", "aug", "sep", "oct", "nov", "dec"};

// Three bytes as one number with ASCII letters in lower case, so that a name
// is matched case-insensitively (RFC 2234 literals) by one comparison.
// Setting bit 0x20 makes a lower-case letter only of a byte that is a letter
// already, so no other byte can match.
constexpr uint32_t foldedKey(std::string_view text, size_t at) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(text[at])) << 16 |
          static_cast<uint32_t>(static_cast<unsigned char>(text[at + 1])) << 8 |
          static_cast<uint32_t>(static_cast<unsigned char>(text[at + 2]))) |
         0x202020;
}

template <size_t N>
constexpr std::array<uint32_t, N> keysOf(
    const std::array<std::string_view, N>& names) {
  std::array<uint32_t, N> keys{};
  for (size_t i = 0; i < N; ++i) keys[i] = foldedKey(names[i], 0);
  return keys;
}

constexpr std::array<uint32_t, 7> kDayKeys = keysOf(kDayNames);
constexpr std::array<uint32_t, 12> kMonthKeys = keysOf(kMonthNames);

// Matches the three letters at `pos` against the names of `keys`; the index
// on success.
template <size_t N>
std::optional<unsigned> readName(std::string_view text, size_t& pos,
                                 const std::array<uint32_t, N>& keys) {
  if (text.size() - pos < 3) return std::nullopt;
  const uint32_t here = foldedKey(text, pos);
  for (size_t i = 0; i < N; ++i) {
    if (keys[i] == here) {
      pos += 3;
      return static_cast<unsigned>(i);
    }
  }
  return std::nullopt;
}

// A run of at most `maxDigits` ASCII digits at `pos` (a longer run fails),
// with its length.
struct DigitRun {
  int64_t value = 0;
  size_t length = 0;
};
std::optional<DigitRun> readDigits(std::string_view text, size_t& pos,
                                   size_t maxDigits) {
  DigitRun run;
  while (pos < text.size() && isAsciiDigit(text[pos])) {
    if (++run.length > maxDigits) return std::nullopt;
    run.value = run.value * 10 + (text[pos] - '0');
    ++pos;
  }
  return run;
}

std::optional<unsigned> readTwoDigits(std::string_view text, size_t& pos) {
  if (text.size() - pos < 2 || !isAsciiDigit(text[pos]) ||
      !isAsciiDigit(text[pos + 1])) {
    return std::nullopt;
  }
  const auto value =
      static_cast<unsigned>((text[pos] - '0') * 10 + (text[pos + 1] - '0'));
  pos += 2;
  return value;
}

// What the CFWS between two tokens held. The grammar needs some separation
// between day, month and year, white space between the date and the time,
// and white space right before the zone (the FWS of "time-of-day FWS zone"
// follows any comment that ends the time).
struct Gap {
  bool empty = true;
  bool hasWsp = false;
  bool endsWithWsp = false;
};

// Skips CFWS (RFC 2822 3.2.3, with obs-FWS of 4.2): SP and HTAB, CRLF when
// white space follows it, and comments, which nest and may hold quoted pairs
// and any other US-ASCII character (obs-ctext, obs-qp). Nothing when a
// comment is left open or holds a byte outside US-ASCII.
std::optional<Gap> skipCfws(std::string_view text, size_t& pos) {
  Gap gap;
  while (pos < text.size()) {
    const char c = text[pos];
    if (isWsp(c)) {
      ++pos;
      gap.empty = false;
      gap.hasWsp = true;
      gap.endsWithWsp = true;
    } else if (c == '\r' && text.size() - pos >= 3 && text[pos + 1] == '\n' &&
               isWsp(text[pos + 2])) {
      pos += 2;
    } else if (c == '(') {
      size_t depth = 0;
      for (;;) {
        if (pos >= text.size() || !isAscii(text[pos])) return std::nullopt;
        const char d = text[pos++];
        if (d == '\\') {
          if (pos >= text.size() || !isAscii(text[pos])) return std::nullopt;
          ++pos;
        } else if (d == '(') {
          ++depth;
        } else if (d == ')' && --depth == 0) {
          break;
        }
      }
      gap.empty = false;
      gap.endsWithWsp = false;
    } else {
      break;
    }
  }
  return gap;
}

bool consume(std::string_view text, size_t& pos, char c) {
  if (pos < text.size() && text[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

// zone = ("+" / "-") 4DIGIT / obs-zone. The named zones of section 4.3 have
// their stated offsets; every military letter (A to Z without J) reads as
// -0000, as section 4.3 advises because RFC 822 defined their signs wrongly.
std::optional<int32_t> readZone(std::string_view text, size_t& pos) {
  if (pos >= text.size()) return std::nullopt;
  if (text[pos] == '+' || text[pos] == '-') {
    const int32_t sign = text[pos] == '-' ? -1 : 1;
    ++pos;
    const auto hours = readTwoDigits(text, pos);
    if (!hours) return std::nullopt;
    const auto minutes = readTwoDigits(text, pos);
    if (!minutes || *minutes > 59) return std::nullopt;
    return sign * static_cast<int32_t>(*hours * 3600 + *minutes * 60);
  }
  const size_t start = pos;
  while (pos < text.size() && isAsciiAlpha(text[pos])) ++pos;
  const size_t length = pos - start;
  if (length == 1) {
    if (toLowerAscii(text[start]) == 'j') return std::nullopt;
    return 0;
  }
  if (length == 2) {
    if ((text[start] | 0x20) == 'u' && (text[start + 1] | 0x20) == 't') {
      return 0;
    }
    return std::nullopt;
  }
  if (length != 3) return std::nullopt;
  constexpr int32_t kHour = 3600;
  switch (foldedKey(text, start)) {
    case foldedKey("gmt", 0):
      return 0;
    case foldedKey("est", 0):
      return -5 * kHour;
    case foldedKey("edt", 0):
      return -4 * kHour;
    case foldedKey("cst", 0):
      return -6 * kHour;
    case foldedKey("cdt", 0):
      return -5 * kHour;
    case foldedKey("mst", 0):
      return -7 * kHour;
    case foldedKey("mdt", 0):
      return -6 * kHour;
    case foldedKey("pst", 0):
      return -8 * kHour;
    case foldedKey("pdt", 0):
      return -7 * kHour;
    default:
      return std::nullopt;
  }
}

// The instant of the fields read; nothing when the date does not exist, a
// time field is out of range or the day name, when given, is not the day of
// the date (section 3.3).
std::optional<Instant> instantOf(const CivilTime& t,
                                 std::optional<unsigned> weekday,
                                 int32_t offsetSeconds) {
  if (weekday &&
      (!isValidDate(t.year, t.month, t.day) ||
       weekdayFromDays(daysFromCivil(t.year, t.month, t.day)) != *weekday)) {
    return std::nullopt;
  }
  return toUtcInstant(t, offsetSeconds);
}

// The value of the ASCII digit `c`, or 10 or more when it is not one.
constexpr unsigned digitValue(char c) {
  return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
}

}  // namespace

namespace detail {

// date-time = [ day-of-week "," ] date FWS time [CFWS]
std::optional<Instant> parseRfc2822Grammar(std::string_view text) {
  size_t pos = 0;
  if (!skipCfws(text, pos)) return std::nullopt;

  std::optional<unsigned> weekday;
  if (pos < text.size() && isAsciiAlpha(text[pos])) {
    weekday = readName(text, pos, kDayKeys);
    if (!weekday || !skipCfws(text, pos) || !consume(text, pos, ',') ||
        !skipCfws(text, pos)) {
      return std::nullopt;
    }
  }

  // day = 1*2DIGIT, month = month-name between white space or comments.
  const auto day = readDigits(text, pos, 2);
  if (!day || day->length == 0) return std::nullopt;
  auto gap = skipCfws(text, pos);
  if (!gap || gap->empty) return std::nullopt;
  const auto month = readName(text, pos, kMonthKeys);
  if (!month) return std::nullopt;
  gap = skipCfws(text, pos);
  if (!gap || gap->empty) return std::nullopt;

  // year = 4*DIGIT / obs-year (2*DIGIT); leading zeros are allowed, up to
  // nine digits in all.
  const auto yearRun = readDigits(text, pos, 9);
  if (!yearRun || yearRun->length < 2) return std::nullopt;
  int64_t year = yearRun->value;
  if (yearRun->length == 2) {
    year += year < 50 ? 2000 : 1900;
  } else if (yearRun->length == 3) {
    year += 1900;
  } else if (year < 1900 || year > 9999) {
    return std::nullopt;
  }
  gap = skipCfws(text, pos);
  if (!gap || !gap->hasWsp) return std::nullopt;

  // time-of-day = hour ":" minute [ ":" second ], each 2DIGIT, with CFWS
  // around the colons in the obsolete forms.
  CivilTime t;
  const auto hour = readTwoDigits(text, pos);
  if (!hour || !skipCfws(text, pos) || !consume(text, pos, ':') ||
      !skipCfws(text, pos)) {
    return std::nullopt;
  }
  const auto minute = readTwoDigits(text, pos);
  if (!minute) return std::nullopt;
  gap = skipCfws(text, pos);
  if (!gap) return std::nullopt;
  if (consume(text, pos, ':')) {
    if (!skipCfws(text, pos)) return std::nullopt;
    const auto second = readTwoDigits(text, pos);
    if (!second) return std::nullopt;
    t.second = *second;
    gap = skipCfws(text, pos);
    if (!gap) return std::nullopt;
  }
  if (!gap->endsWithWsp) return std::nullopt;

  const auto offsetSeconds = readZone(text, pos);
  if (!offsetSeconds || !skipCfws(text, pos) || pos != text.size()) {
    return std::nullopt;
  }

  t.year = year;
  t.month = *month + 1;
  t.day = static_cast<unsigned>(day->value);
  t.hour = *hour;
  t.minute = *minute;
  return instantOf(t, weekday, *offsetSeconds);
}

}  // namespace detail

// The usual form is the grammar with every gap a single space, so each
// field sits at a place known from the lengths of the day and the time.
std::optional<Instant> parseUsualRfc2822(std::string_view text) {
  size_t pos = 0;
  std::optional<unsigned> weekday;
  if (!text.empty() && isAsciiAlpha(text[0])) {
    if (text.size() < 5 || text[3] != ',' || text[4] != ' ') {
      return std::nullopt;
    }
    weekday = readName(text, pos, kDayKeys);
    if (!weekday) return std::nullopt;
    pos = 5;
  }
  // "d Mmm yyyy hh:mm Z" is the shortest rest.
  if (text.size() - pos < 18) return std::nullopt;
  CivilTime t;
  t.day = digitValue(text[pos]);
  if (t.day > 9) return std::nullopt;
  if (const unsigned units = digitValue(text[pos + 1]); units < 10) {
    t.day = t.day * 10 + units;
    ++pos;
  }
  if (text[pos + 1] != ' ') return std::nullopt;
  pos += 2;
  // "Mmm yyyy hh:mm " and at least one byte of zone.
  if (text.size() - pos < 16) return std::nullopt;
  const auto month = readName(text, pos, kMonthKeys);
  if (!month || text[pos] != ' ') return std::nullopt;
  t.month = *month + 1;
  const unsigned y0 = digitValue(text[pos + 1]);
  const unsigned y1 = digitValue(text[pos + 2]);
  const unsigned y2 = digitValue(text[pos + 3]);
  const unsigned y3 = digitValue(text[pos + 4]);
  const unsigned h0 = digitValue(text[pos + 6]);
  const unsigned h1 = digitValue(text[pos + 7]);
  const unsigned m0 = digitValue(text[pos + 9]);
  const unsigned m1 = digitValue(text[pos + 10]);
  if (y0 > 9 || y1 > 9 || y2 > 9 || y3 > 9 || h0 > 9 || h1 > 9 || m0 > 9 ||
      m1 > 9 || text[pos + 5] != ' ' || text[pos + 8] != ':') {
    return std::nullopt;
  }
  t.year = ((y0 * 10 + y1) * 10 + y2) * 10 + y3;
  if (t.year < 1900) return std::nullopt;
  t.hour = h0 * 10 + h1;
  t.minute = m0 * 10 + m1;
  pos += 11;
  if (text[pos] == ':') {
    if (text.size() - pos < 5) return std::nullopt;
    const unsigned s0 = digitValue(text[pos + 1]);
    const unsigned s1 = digitValue(text[pos + 2]);
    if (s0 > 9 || s1 > 9) return std::nullopt;
    t.second = s0 * 10 + s1;
    pos += 3;
  }
  if (text[pos] != ' ') return std::nullopt;
  ++pos;
  const auto offsetSeconds = readZone(text, pos);
  if (!offsetSeconds || pos != text.size()) return std::nullopt;
  return instantOf(t, weekday, *offsetSeconds);
}

std::optional<Instant> parseRfc2822(std::string_view text) {
  if (auto instant = parseUsualRfc2822(text)) return instant;
  return detail::parseRfc2822Grammar(text);
}

}  // namespace platform::datetime
