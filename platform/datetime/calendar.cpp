// Proleptic Gregorian calendar arithmetic: month lengths, day counts from the
// Unix epoch and the conversion of a wall-clock time with an offset to UTC.
#include <cstdint>
#include <optional>

#include "platform/datetime/datetime.h"

namespace platform::datetime {

namespace {

constexpr int64_t kSecondsPerDay = 86'400;

// Floor division for a positive divisor, so that dates before the epoch and
// before year 0 fall into the right 400-year era.
constexpr int64_t floorDiv(int64_t a, int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// The bodies of the public functions below, which call them. A library
// built as position-independent code keeps its exported functions
// replaceable at load time, so the compiler inlines none of them into
// another; toUtcInstant, which runs for every feed date, calls these
// instead.

constexpr bool leapYear(int64_t year) {
  return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

constexpr unsigned monthLength(int64_t year, unsigned month) {
  constexpr unsigned kLengths[12] = {31, 28, 31, 30, 31, 30,
                                     31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && leapYear(year)) return 29;
  return kLengths[month - 1];
}

constexpr bool dateExists(int64_t year, unsigned month, unsigned day) {
  if (year > kMaxYear || year < -kMaxYear) return false;
  return day >= 1 && day <= monthLength(year, month);
}

// Counts days in eras of 400 years (146097 days each), with years starting in
// March so that the leap day is the last day of its year.
constexpr int64_t daysBefore(int64_t year, unsigned month, unsigned day) {
  const int64_t y = month <= 2 ? year - 1 : year;
  const int64_t era = floorDiv(y, 400);
  const int64_t yearOfEra = y - era * 400;  // 0 to 399
  const int64_t m = month;
  const int64_t dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + day - 1;
  const int64_t dayOfEra =
      yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // 719468 days separate 0000-03-01, the start of era 0, from 1970-01-01.
  return era * 146'097 + dayOfEra - 719'468;
}

}  // namespace

bool isLeapYear(int64_t year) { return leapYear(year); }

unsigned daysInMonth(int64_t year, unsigned month) {
  return monthLength(year, month);
}

bool isValidDate(int64_t year, unsigned month, unsigned day) {
  return dateExists(year, month, day);
}

int64_t daysFromCivil(int64_t year, unsigned month, unsigned day) {
  return daysBefore(year, month, day);
}

CivilDate civilFromDays(int64_t days) {
  const int64_t z = days + 719'468;
  const int64_t era = floorDiv(z, 146'097);
  const int64_t dayOfEra = z - era * 146'097;  // 0 to 146096
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) /
      365;
  const int64_t dayOfYear =
      dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t mp = (5 * dayOfYear + 2) / 153;  // 0 is March
  const int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
  const int64_t month = mp < 10 ? mp + 3 : mp - 9;
  const int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
  return CivilDate{year, static_cast<unsigned>(month),
                   static_cast<unsigned>(day)};
}

unsigned weekdayFromDays(int64_t days) {
  // 1970-01-01 was a Thursday.
  const int64_t w = (days % 7 + 7 + 4) % 7;
  return static_cast<unsigned>(w);
}

std::optional<Instant> toUtcInstant(const CivilTime& local,
                                    int32_t offsetSeconds) {
  if (!dateExists(local.year, local.month, local.day)) return std::nullopt;
  if (local.hour > 23 || local.minute > 59 || local.second > 60 ||
      local.nanos > 999'999'999) {
    return std::nullopt;
  }
  const int64_t days = daysBefore(local.year, local.month, local.day);
  const int64_t seconds = days * kSecondsPerDay + int64_t{local.hour} * 3600 +
                          int64_t{local.minute} * 60 + int64_t{local.second} -
                          offsetSeconds;
  return Instant{seconds, local.nanos};
}

}  // namespace platform::datetime
