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

// Matches the three letters at `pos` against `names`; the index on success.
template <size_t N>
std::optional<unsigned> readName(std::string_view text, size_t& pos,
                                 const std::array<std::string_view, N>& names) {
  if (text.size() - pos < 3) return std::nullopt;
  const char a = toLowerAscii(text[pos]);
  const char b = toLowerAscii(text[pos + 1]);
  const char c = toLowerAscii(text[pos + 2]);
  for (size_t i = 0; i < N; ++i) {
    if (names[i][0] == a && names[i][1] == b && names[i][2] == c) {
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
  char name[3] = {};
  if (length != 2 && length != 3) return std::nullopt;
  for (size_t i = 0; i < length; ++i) name[i] = toLowerAscii(text[start + i]);
  const std::string_view zone(name, length);
  struct NamedZone {
    std::string_view name;
    int32_t hours;
  };
  constexpr NamedZone kZones[] = {
      {"ut", 0},   {"gmt", 0},  {"est", -5}, {"edt", -4}, {"cst", -6},
      {"cdt", -5}, {"mst", -7}, {"mdt", -6}, {"pst", -8}, {"pdt", -7},
  };
  for (const NamedZone& z : kZones) {
    if (z.name == zone) return z.hours * 3600;
  }
  return std::nullopt;
}

}  // namespace

// date-time = [ day-of-week "," ] date FWS time [CFWS]
std::optional<Instant> parseRfc2822(std::string_view text) {
  size_t pos = 0;
  if (!skipCfws(text, pos)) return std::nullopt;

  std::optional<unsigned> weekday;
  if (pos < text.size() && isAsciiAlpha(text[pos])) {
    weekday = readName(text, pos, kDayNames);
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
  const auto month = readName(text, pos, kMonthNames);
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
  if (!isValidDate(t.year, t.month, t.day)) return std::nullopt;
  // Section 3.3: the day-of-week, when given, must be the day of the date.
  if (weekday &&
      weekdayFromDays(daysFromCivil(t.year, t.month, t.day)) != *weekday) {
    return std::nullopt;
  }
  return toUtcInstant(t, *offsetSeconds);
}

}  // namespace platform::datetime
