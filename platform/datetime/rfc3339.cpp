// RFC 3339 and W3C-DTF date-times: the parsers for Atom, JSON Feed and
// Dublin Core dates, and the UTC formatter.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/datetime/datetime.h"

namespace platform::datetime {

namespace {

constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Reads exactly `count` ASCII digits at `pos`.
std::optional<unsigned> readFixedDigits(std::string_view text, size_t& pos,
                                        size_t count) {
  if (text.size() - pos < count) return std::nullopt;
  unsigned value = 0;
  for (size_t i = 0; i < count; ++i) {
    const char c = text[pos + i];
    if (!isAsciiDigit(c)) return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  pos += count;
  return value;
}

bool consume(std::string_view text, size_t& pos, char c) {
  if (pos < text.size() && text[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

// U+2212 MINUS SIGN in UTF-8; ISO 8601 allows it for negative offsets.
constexpr std::string_view kMinusSign = "\xE2\x88\x92";

// The separator of date and time ("T", "t" or a space, as RFC 3339 5.6 and
// its note allow) and "hh:mm", into `t`.
bool readTimeStart(std::string_view text, size_t& pos, CivilTime& t) {
  if (pos >= text.size()) return false;
  const char separator = text[pos++];
  if (separator != 'T' && separator != 't' && separator != ' ') return false;
  const auto hour = readFixedDigits(text, pos, 2);
  if (!hour || !consume(text, pos, ':')) return false;
  const auto minute = readFixedDigits(text, pos, 2);
  if (!minute) return false;
  t.hour = *hour;
  t.minute = *minute;
  return true;
}

// "ss" and an optional time-secfrac ("." 1*DIGIT), into `t`; precision
// past nanoseconds is dropped.
bool readSeconds(std::string_view text, size_t& pos, CivilTime& t) {
  const auto second = readFixedDigits(text, pos, 2);
  if (!second) return false;
  t.second = *second;
  if (!consume(text, pos, '.')) return true;
  const size_t start = pos;
  uint32_t nanos = 0;
  while (pos < text.size() && isAsciiDigit(text[pos])) {
    if (pos - start < 9) {
      nanos = nanos * 10 + static_cast<uint32_t>(text[pos] - '0');
    }
    ++pos;
  }
  const size_t digits = pos - start;
  if (digits == 0) return false;
  for (size_t i = digits; i < 9; ++i) nanos *= 10;
  t.nanos = nanos;
  return true;
}

// time-offset = "Z" / "z" / ("+" / "-") hh ":" mm below 24 hours, in
// seconds east of UTC.
std::optional<int32_t> readOffset(std::string_view text, size_t& pos) {
  if (pos >= text.size()) return std::nullopt;
  if (text[pos] == 'Z' || text[pos] == 'z') {
    ++pos;
    return 0;
  }
  int32_t sign = 0;
  if (text[pos] == '+') {
    sign = 1;
    ++pos;
  } else if (text[pos] == '-') {
    sign = -1;
    ++pos;
  } else if (text.substr(pos, kMinusSign.size()) == kMinusSign) {
    sign = -1;
    pos += kMinusSign.size();
  } else {
    return std::nullopt;
  }
  const auto offsetHours = readFixedDigits(text, pos, 2);
  if (!offsetHours || !consume(text, pos, ':')) return std::nullopt;
  const auto offsetMinutes = readFixedDigits(text, pos, 2);
  if (!offsetMinutes || *offsetHours > 23 || *offsetMinutes > 59) {
    return std::nullopt;
  }
  return sign * static_cast<int32_t>(*offsetHours * 3600 + *offsetMinutes * 60);
}

void appendDigits(std::string& out, uint64_t value, int width) {
  char buffer[20];
  int n = 0;
  do {
    buffer[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = n; i < width; ++i) out.push_back('0');
  while (n > 0) out.push_back(buffer[--n]);
}

// The value of the ASCII digit `c`, or 10 or more when it is not one.
constexpr unsigned digitValue(char c) {
  return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
}

// The two ASCII digits at `at` as a number, or 100 or more when either is
// not a digit.
constexpr unsigned twoDigits(std::string_view text, size_t at) {
  const unsigned tens = digitValue(text[at]);
  const unsigned units = digitValue(text[at + 1]);
  return tens > 9 || units > 9 ? 100 : tens * 10 + units;
}

}  // namespace

// The fields of "YYYY-MM-DDThh:mm:" sit at fixed places; the seconds and
// fraction are read as the general reader reads them.
std::optional<Instant> parseUsualRfc3339(std::string_view text) {
  // "YYYY-MM-DDThh:mm:ss" and at least "Z".
  if (text.size() < 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
      text[13] != ':' || text[16] != ':') {
    return std::nullopt;
  }
  const unsigned century = twoDigits(text, 0);
  const unsigned yearOfCentury = twoDigits(text, 2);
  CivilTime t;
  t.month = twoDigits(text, 5);
  t.day = twoDigits(text, 8);
  t.hour = twoDigits(text, 11);
  t.minute = twoDigits(text, 14);
  // Out-of-range fields are left to toUtcInstant, which refuses them; only
  // non-digits (100) must be caught here.
  if (century > 99 || yearOfCentury > 99 || t.month > 99 || t.day > 99 ||
      t.hour > 99 || t.minute > 99) {
    return std::nullopt;
  }
  t.year = century * 100 + yearOfCentury;
  size_t pos = 17;
  if (!readSeconds(text, pos, t)) return std::nullopt;
  const std::string_view zone = text.substr(pos);
  int32_t offsetSeconds = 0;
  if (zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') &&
      zone[3] == ':') {
    const unsigned hours = twoDigits(zone, 1);
    const unsigned minutes = twoDigits(zone, 4);
    if (hours > 23 || minutes > 59) return std::nullopt;
    offsetSeconds = static_cast<int32_t>(hours * 3600 + minutes * 60);
    if (zone[0] == '-') offsetSeconds = -offsetSeconds;
  } else if (zone != "Z") {
    return std::nullopt;
  }
  return toUtcInstant(t, offsetSeconds);
}

std::optional<Instant> parseRfc3339(std::string_view text) {
  if (auto instant = parseUsualRfc3339(text)) return instant;
  return detail::parseRfc3339Grammar(text);
}

// date-time = full-date ("T" / "t" / " ") full-time   (RFC 3339 5.6 and its
// note allowing a space); time-offset = "Z" / "z" / time-numoffset.
std::optional<Instant> detail::parseRfc3339Grammar(std::string_view text) {
  size_t pos = 0;
  CivilTime t;
  const auto year = readFixedDigits(text, pos, 4);
  if (!year || !consume(text, pos, '-')) return std::nullopt;
  const auto month = readFixedDigits(text, pos, 2);
  if (!month || !consume(text, pos, '-')) return std::nullopt;
  const auto day = readFixedDigits(text, pos, 2);
  if (!day) return std::nullopt;
  t.year = *year;
  t.month = *month;
  t.day = *day;
  if (!readTimeStart(text, pos, t) || !consume(text, pos, ':') ||
      !readSeconds(text, pos, t)) {
    return std::nullopt;
  }
  if (pos >= text.size()) return std::nullopt;
  const auto offsetSeconds = readOffset(text, pos);
  if (!offsetSeconds || pos != text.size()) return std::nullopt;
  return toUtcInstant(t, *offsetSeconds);
}

// W3C-DTF (https://www.w3.org/TR/NOTE-datetime), the ISO 8601 profile of
// Dublin Core dates: YYYY, YYYY-MM, YYYY-MM-DD, or a date, "T", hh:mm and
// optionally :ss and a fraction, then TZD. Read leniently, as feeds write
// it: "t" or a space for "T", and a time without TZD in UTC.
std::optional<Instant> parseW3cDtf(std::string_view text) {
  size_t pos = 0;
  CivilTime t;
  const auto year = readFixedDigits(text, pos, 4);
  if (!year) return std::nullopt;
  t.year = *year;
  if (pos == text.size()) return toUtcInstant(t, 0);
  if (!consume(text, pos, '-')) return std::nullopt;
  const auto month = readFixedDigits(text, pos, 2);
  if (!month) return std::nullopt;
  t.month = *month;
  if (pos == text.size()) return toUtcInstant(t, 0);
  if (!consume(text, pos, '-')) return std::nullopt;
  const auto day = readFixedDigits(text, pos, 2);
  if (!day) return std::nullopt;
  t.day = *day;
  if (pos == text.size()) return toUtcInstant(t, 0);
  if (!readTimeStart(text, pos, t)) return std::nullopt;
  if (consume(text, pos, ':') && !readSeconds(text, pos, t)) {
    return std::nullopt;
  }
  int32_t offsetSeconds = 0;
  if (pos < text.size()) {
    const auto offset = readOffset(text, pos);
    if (!offset) return std::nullopt;
    offsetSeconds = *offset;
  }
  if (pos != text.size()) return std::nullopt;
  return toUtcInstant(t, offsetSeconds);
}

std::optional<std::string> formatRfc3339(Instant instant) {
  if (instant.nanos > 999'999'999) return std::nullopt;
  // Floor division keeps the time of day non-negative before the epoch.
  int64_t days = instant.seconds / 86'400;
  int64_t secondOfDay = instant.seconds % 86'400;
  if (secondOfDay < 0) {
    secondOfDay += 86'400;
    --days;
  }
  const CivilDate date = civilFromDays(days);
  if (date.year < 0 || date.year > 9999) return std::nullopt;
  std::string out;
  out.reserve(30);  // "YYYY-MM-DDThh:mm:ss.nnnnnnnnnZ"
  appendDigits(out, static_cast<uint64_t>(date.year), 4);
  out.push_back('-');
  appendDigits(out, date.month, 2);
  out.push_back('-');
  appendDigits(out, date.day, 2);
  out.push_back('T');
  const auto sod = static_cast<uint64_t>(secondOfDay);
  appendDigits(out, sod / 3600, 2);
  out.push_back(':');
  appendDigits(out, sod / 60 % 60, 2);
  out.push_back(':');
  appendDigits(out, sod % 60, 2);
  if (instant.nanos != 0) {
    uint32_t nanos = instant.nanos;
    int width = 9;
    while (nanos % 10 == 0) {
      nanos /= 10;
      --width;
    }
    out.push_back('.');
    appendDigits(out, nanos, width);
  }
  out.push_back('Z');
  return out;
}

}  // namespace platform::datetime
