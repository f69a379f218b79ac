// Calendar arithmetic and the date-time text parsers used for feed dates:
// RFC 3339, RFC 2822 (with its obsolete syntax) and a strptime-style format.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform::datetime {

// An instant on the UTC time line: seconds since 1970-01-01T00:00:00Z
// (negative before it) plus a sub-second part that is always below 1e9.
struct Instant {
  int64_t seconds = 0;
  uint32_t nanos = 0;
  friend bool operator==(const Instant&, const Instant&) = default;
};

// A wall-clock date and time in the proleptic Gregorian calendar, before any
// offset is applied.
struct CivilTime {
  int64_t year = 1970;
  unsigned month = 1;   // 1 to 12
  unsigned day = 1;     // 1 to the length of the month
  unsigned hour = 0;    // 0 to 23
  unsigned minute = 0;  // 0 to 59
  unsigned second = 0;  // 0 to 60; 60 is a leap second
  uint32_t nanos = 0;   // 0 to 999,999,999
};

// Years beyond this magnitude are refused so that every conversion stays far
// inside the range of int64_t seconds.
inline constexpr int64_t kMaxYear = 999'999'999;

bool isLeapYear(int64_t year);

// The number of days in `month` (1 to 12) of `year`; 0 for any other month.
unsigned daysInMonth(int64_t year, unsigned month);

// Whether the date exists: month 1 to 12, day within the month (29 February
// only in leap years), |year| <= kMaxYear.
bool isValidDate(int64_t year, unsigned month, unsigned day);

// Days from 1970-01-01 to the given date; the date must be valid.
int64_t daysFromCivil(int64_t year, unsigned month, unsigned day);

// The date `days` days after 1970-01-01 (before it when negative).
struct CivilDate {
  int64_t year;
  unsigned month;
  unsigned day;
};
CivilDate civilFromDays(int64_t days);

// Day of the week of the date `days` days after 1970-01-01: 0 is Sunday.
unsigned weekdayFromDays(int64_t days);

// The UTC instant of `local`, a wall-clock time `offsetSeconds` east of UTC.
// Nothing when the date does not exist or a time field is out of range. A
// leap second (second 60) counts as the first second of the next minute, as
// POSIX time does.
std::optional<Instant> toUtcInstant(const CivilTime& local,
                                    int32_t offsetSeconds);

// RFC 3339 section 5.6 date-time: "YYYY-MM-DD", then "T", "t" or a space,
// "hh:mm:ss", an optional "." with one or more fraction digits (digits past
// the ninth are dropped), then "Z", "z" or a numeric offset "+hh:mm" or
// "-hh:mm" (U+2212 MINUS SIGN also accepted as "-") below 24 hours. Only ASCII
// digits count; nothing may precede or follow. Nothing for any other text or
// for a date or time that does not exist.
std::optional<Instant> parseRfc3339(std::string_view text);

// The usual form of RFC 3339 date-times, read at fixed places:
// "YYYY-MM-DDThh:mm:ss", an optional "." with one or more fraction digits,
// then "Z" or "+hh:mm" / "-hh:mm" ("2006-01-02T15:04:05.5-07:00"). Whenever
// it gives an instant, parseRfc3339 gives the same one; nothing for any
// other text, which parseRfc3339 may still read. parseRfc3339 tries it
// first.
std::optional<Instant> parseUsualRfc3339(std::string_view text);

// W3C-DTF, the ISO 8601 profile that Dublin Core dates use: "YYYY",
// "YYYY-MM", "YYYY-MM-DD" (each the start of that period, in UTC), or
// "YYYY-MM-DD", "T", "hh:mm", optionally ":ss" with an optional "." and one
// or more fraction digits (past the ninth dropped), then the offset as in
// parseRfc3339. Read as feeds write it: "t" or a space may stand for "T",
// and a time without an offset is UTC. Only ASCII digits count; nothing may
// precede or follow. Nothing for any other text or for a date or time that
// does not exist.
std::optional<Instant> parseW3cDtf(std::string_view text);

// The RFC 3339 text of `instant` in UTC: "YYYY-MM-DDThh:mm:ss" plus "." and
// up to nine fraction digits (trailing zeros dropped, none when zero), then
// "Z". Nothing when the year falls outside 0000 to 9999.
std::optional<std::string> formatRfc3339(Instant instant);

// RFC 2822 section 3.3 date-time, including the obsolete syntax of section
// 4.3: optional day name with comma, day, month name, year (two- and
// three-digit years per section 4.3), "hh:mm" with optional ":ss", and a zone
// "+hhmm"/"-hhmm" or one of UT, GMT, EST, EDT, CST, CDT, MST, MDT, PST, PDT or
// a single military letter (read as -0000, that is UTC, as section 4.3 says).
// Names are case-insensitive (RFC 2234 literals); comments and folding white
// space are allowed where the grammar allows them. Years of four or more
// digits must lie in 1900 (section 3.3) to 9999 (which keeps every instant
// within the range of RFC 3339 texts), and a day name must be the day of the
// date. Nothing for any other text.
std::optional<Instant> parseRfc2822(std::string_view text);

// The usual form of RFC 2822 dates, as nearly every RSS feed writes them,
// read at fixed places: an optional day name and ", ", a day of one or two
// digits, a month name, a four-digit year, "hh:mm" with an optional ":ss",
// and a zone as parseRfc2822 reads it, each after one space and nothing
// around them ("Mon, 2 Jan 2006 15:04:05 -0700"). Whenever it gives an
// instant, parseRfc2822 gives the same one; nothing for any other text, which
// parseRfc2822 may still read. parseRfc2822 tries it first.
std::optional<Instant> parseUsualRfc2822(std::string_view text);

// Reads `text` by a strptime-style `format`, which must consume the whole
// text. Directives: %d day (1 or 2 digits), %b English month abbreviation
// (case-insensitive), %Y four-digit year, %H hour, %M minute, %S second (1 or
// 2 digits each), %z offset "+hhmm", "-hhmm", "+hh:mm" or "-hh:mm", %% a
// percent sign. White space in the format matches zero or more white space in
// the text (POSIX strptime); any other character matches itself. Fields the
// format does not name default to 1970-01-01 00:00:00 +0000. Nothing when the
// text does not fit, the date does not exist, or the format holds another
// directive.
std::optional<Instant> parseWithFormat(std::string_view text,
                                       std::string_view format);

namespace detail {

// The general readers behind parseRfc3339 and parseRfc2822, without their
// fast path for the usual form, so that tests and fuzzers can check that
// the two read every text alike.
std::optional<Instant> parseRfc3339Grammar(std::string_view text);
std::optional<Instant> parseRfc2822Grammar(std::string_view text);

}  // namespace detail

}  // namespace platform::datetime
