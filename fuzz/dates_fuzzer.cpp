// Fuzz target for the feed date and duration readers and the date-time
// parsers under them: arbitrary bytes in, with round trips through the
// RFC 3339 and RFC 2822 text forms checked for every instant read, and each
// fast path for the usual form checked against the general reader.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "feed/parser/util/dates.h"
#include "platform/datetime/datetime.h"

namespace {

namespace dt = platform::datetime;
using feed::model::Timestamp;

// Aborting makes a broken property count as a crash, which is how the fuzzing engine notices it
// and keeps the input. Unlike assert, it still works in builds that define NDEBUG.
void check(bool condition, const char* what) {
  if (!condition) {
    std::fprintf(stderr, "dates_fuzzer: %s\n", what);
    std::abort();
  }
}

// Timestamp and Instant are separate types, so they are compared field by field.
bool same(const Timestamp& t, const dt::Instant& i) {
  return t.seconds == i.seconds && t.nanos == i.nanos;
}

template <typename T>
bool sameOptional(const std::optional<T>& a, const std::optional<T>& b) {
  // Two empty results count as equal. The first comparison must come first: once it holds, an
  // empty a means an empty b, and a set a means b can be dereferenced.
  return a.has_value() == b.has_value() &&
         (!a || (a->seconds == b->seconds && a->nanos == b->nanos));
}

// A fast path reads a text as the general reader does, or not at all.
void checkFastPaths(std::string_view text) {
  const auto grammar2822 = dt::detail::parseRfc2822Grammar(text);
  const auto usual2822 = dt::parseUsualRfc2822(text);
  // One-sided on purpose: the usual-form reader may decline a text the grammar accepts, but a
  // value it does return must match the grammar's.
  check(!usual2822 || sameOptional(usual2822, grammar2822),
        "usual RFC 2822 form read unlike the grammar");
  // Two-sided, unlike the check above: the public reader must accept exactly the texts the grammar
  // accepts, with the same values.
  check(sameOptional(dt::parseRfc2822(text), grammar2822),
        "RFC 2822 read unlike the grammar");
  const auto grammar3339 = dt::detail::parseRfc3339Grammar(text);
  const auto usual3339 = dt::parseUsualRfc3339(text);
  check(!usual3339 || sameOptional(usual3339, grammar3339),
        "usual RFC 3339 form read unlike the grammar");
  check(sameOptional(dt::parseRfc3339(text), grammar3339),
        "RFC 3339 read unlike the grammar");
  namespace util = feed::parser::util;
  check(sameOptional(util::parseRfc2822Timestamp(text),
                     util::detail::parseRfc2822TimestampByRepairs(text)),
        "RSS date read unlike the repairs");
  check(sameOptional(util::parseRfc3339Timestamp(text),
                     util::detail::parseRfc3339TimestampByRepairs(text)),
        "RFC 3339 date read unlike the repairs");
  check(sameOptional(util::parseDuration(text),
                     util::detail::parseDurationByMatchers(text)),
        "duration read unlike the matchers");
}

void append2(std::string& out, unsigned value) {
  // Writes the two lowest decimal digits with a leading zero, so 7 gives "07"; higher digits are
  // dropped.
  out.push_back(static_cast<char>('0' + value / 10 % 10));
  out.push_back(static_cast<char>('0' + value % 10));
}

// "Ddd, DD Mon YYYY hh:mm:ss +0000" for a whole-second instant of the years
// 1900 to 9999; nothing otherwise.
std::optional<std::string> formatRfc2822(dt::Instant instant) {
  int64_t days = instant.seconds / 86'400;
  int64_t secondOfDay = instant.seconds % 86'400;
  // Division truncates toward zero, so instants before 1970 need a step back to the previous
  // midnight. For -1 second, days 0 and remainder -1 become day -1 and 86,399, which is 23:59:59
  // on 31 December 1969.
  if (secondOfDay < 0) {
    secondOfDay += 86'400;
    --days;
  }
  const dt::CivilDate date = dt::civilFromDays(days);
  // The text has no place for a fraction and exactly four year digits, so other instants are
  // skipped rather than written with loss.
  if (date.year < 1900 || date.year > 9999 || instant.nanos != 0) {
    return std::nullopt;
  }
  constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed",
                                   "Thu", "Fri", "Sat"};
  constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const auto sod = static_cast<unsigned>(secondOfDay);
  // The table starts at Sunday, so the weekday number must count from Sunday as 0.
  std::string out = kDays[dt::weekdayFromDays(days)];
  out += ", ";
  append2(out, date.day);
  out += ' ';
  out += kMonths[date.month - 1];
  out += ' ';
  const auto year = static_cast<unsigned>(date.year);
  // The year goes out as two pairs: 2024 gives 20 and then 24.
  append2(out, year / 100);
  append2(out, year % 100);
  out += ' ';
  append2(out, sod / 3600);
  out += ':';
  append2(out, sod / 60 % 60);
  out += ':';
  append2(out, sod % 60);
  out += " +0000";
  return out;
}

// Every instant read must survive its own text forms.
void checkRoundTrips(dt::Instant instant) {
  check(instant.nanos < 1'000'000'000, "nanoseconds out of range");
  // Years 0000 to 9999, give or take the largest offsets (RFC 2822 allows
  // 99:59), so that every instant has 64-bit milliseconds.
  constexpr int64_t kSlack = 5 * 86'400;
  // The bounds are the first second of year 0000, inclusive, and of year 10000, exclusive, each
  // widened by the slack. An offset of 99:59 is 359,940 seconds, which fits in the 432,000 of
  // slack.
  check(instant.seconds >= -62'167'219'200 - kSlack &&
            instant.seconds < 253'402'300'800 + kSlack,
        "instant outside years 0000 to 9999");
  if (const auto text = dt::formatRfc3339(instant)) {
    const auto back = dt::parseRfc3339(*text);
    check(back && *back == instant, "RFC 3339 text does not read back");
    const auto lenient = feed::parser::util::parseRfc3339Timestamp(*text);
    check(lenient && same(*lenient, instant),
          "RFC 3339 text does not read back leniently");
  }
  if (const auto text = formatRfc2822(instant)) {
    const auto back = dt::parseRfc2822(*text);
    check(back && *back == instant, "RFC 2822 text does not read back");
    const auto lenient = feed::parser::util::parseRfc2822Timestamp(*text);
    check(lenient && same(*lenient, instant),
          "RFC 2822 text does not read back leniently");
    // Skips the five characters of "Ddd, ", since the format has no weekday field.
    const auto formatted = dt::parseWithFormat(
        std::string_view(*text).substr(5), "%d %b %Y %H:%M:%S %z");
    check(formatted && *formatted == instant,
          "fixed-format text does not read back");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  checkFastPaths(text);

  const auto strict3339 = dt::parseRfc3339(text);
  const auto lenient3339 = feed::parser::util::parseRfc3339Timestamp(text);
  const auto lenient2822 = feed::parser::util::parseRfc2822Timestamp(text);
  if (strict3339) {
    // A text that passes the strict reader must round-trip and also give the same instant through
    // the lenient one.
    checkRoundTrips(*strict3339);
    // A valid RFC 3339 text holds nothing the repairs would change.
    check(lenient3339 && same(*lenient3339, *strict3339),
          "repairs changed a valid RFC 3339 text");
  }
  if (lenient3339) {
    // Repaired texts have no strict result to compare with, so the instant itself is tested
    // through its text forms.
    checkRoundTrips({lenient3339->seconds, lenient3339->nanos});
  }
  if (lenient2822) {
    checkRoundTrips({lenient2822->seconds, lenient2822->nanos});
  }
  if (const auto strict2822 = dt::parseRfc2822(text)) {
    check(strict2822->nanos == 0, "RFC 2822 has no fractions");
    checkRoundTrips(*strict2822);
  }
  if (const auto formatted =
          dt::parseWithFormat(text, "%d %b %Y %H:%M:%S %z")) {
    checkRoundTrips(*formatted);
  }

  if (const auto duration = feed::parser::util::parseDuration(text)) {
    check(duration->nanos < 1'000'000'000, "duration nanoseconds too large");
    // A fraction must be whole milliseconds: 500,000,000 nanoseconds passes, 500,000,001 does not.
    check(duration->nanos % 1'000'000 == 0, "duration not in milliseconds");
  }
  return 0;
}
