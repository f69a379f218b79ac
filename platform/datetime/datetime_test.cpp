// Tests for the calendar arithmetic and the RFC 3339, W3C-DTF, RFC 2822 and
// fixed-format date-time parsers. Expected instants were computed with
// Python's calendar.timegm, independently of this code.
#include "platform/datetime/datetime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/datetime/near_miss_testing.h"

namespace platform::datetime {
namespace {

// Seconds of 2023-10-10T10:00:00Z, the instant of most RFC 2822 rows.
constexpr int64_t kOct10 = 1696932000;

struct Case {
  std::string_view text;
  std::optional<Instant> expected;
};

constexpr std::optional<Instant> at(int64_t seconds, uint32_t nanos = 0) {
  return Instant{seconds, nanos};
}
constexpr std::optional<Instant> kNone = std::nullopt;

// Runs `parse` on an exact-size heap copy of `text`, so that ASan reports any
// read past its end.
template <typename Parse>
std::optional<Instant> onExactCopy(std::string_view text, Parse parse) {
  auto copy = std::make_unique<char[]>(text.size() + (text.empty() ? 1 : 0));
  if (!text.empty()) std::memcpy(copy.get(), text.data(), text.size());
  return parse(std::string_view(copy.get(), text.size()));
}

std::string show(const std::optional<Instant>& value) {
  if (!value) return "nothing";
  return std::to_string(value->seconds) + "s " + std::to_string(value->nanos) +
         "ns";
}

template <typename Parse>
void checkTable(const Case* begin, const Case* end, Parse parse) {
  for (const Case* c = begin; c != end; ++c) {
    const auto got = onExactCopy(c->text, parse);
    EXPECT_EQ(show(got), show(c->expected)) << "input: \"" << c->text << "\"";
  }
}

// Bytes for the texts one edit away from a usual one: digits, letters of
// names and zones, the separators of both forms, white space and comments,
// and lead and continuation bytes of UTF-8 (U+2212 MINUS SIGN starts with
// 0xE2).
constexpr std::string_view kEditBytes =
    "019aAeEgGjJnNtTzZ :,.+-()\t\r\n\x80\xC3\xE2";

// A text of the usual form, and whether it names an instant.
struct Usual {
  std::string_view text;
  bool exists;
};

// A fast path for the usual form against the general reader, whose values
// the tables above check: the fast path reads each usual text as the
// general reader does (a date or time that does not exist giving nothing
// from both); every text one edit away it reads as the general reader does
// or not at all, and the public parser reads it as the general reader does.
template <typename Fast, typename Full, typename Public>
void checkFastPath(const std::vector<Usual>& usual, Fast fast, Full full,
                   Public parse) {
  for (const Usual& u : usual) {
    const auto expected = onExactCopy(u.text, full);
    EXPECT_EQ(expected.has_value(), u.exists) << u.text;
    EXPECT_EQ(show(onExactCopy(u.text, fast)), show(expected)) << u.text;
    for (const std::string& edited : testing::oneEditAway(u.text, kEditBytes)) {
      const std::string grammar = show(onExactCopy(edited, full));
      const auto got = onExactCopy(edited, fast);
      EXPECT_TRUE(!got || show(got) == grammar)
          << "\"" << edited << "\" gives " << show(got) << ", not " << grammar;
      EXPECT_EQ(show(onExactCopy(edited, parse)), grammar) << edited;
    }
  }
}

TEST(Calendar, LeapYearsAndMonthLengths) {
  struct Row {
    int64_t year;
    unsigned month;
    unsigned days;
  };
  constexpr Row kRows[] = {
      {2023, 2, 28}, {2024, 2, 29}, {1900, 2, 28},  {2000, 2, 29},
      {2100, 2, 28}, {0, 2, 29},    {-4, 2, 29},    {-100, 2, 28},
      {2023, 1, 31}, {2023, 4, 30}, {2023, 12, 31}, {2023, 0, 0},
      {2023, 13, 0},
  };
  for (const Row& r : kRows) {
    EXPECT_EQ(daysInMonth(r.year, r.month), r.days) << r.year << "-" << r.month;
    if (r.month == 2) {
      EXPECT_EQ(isLeapYear(r.year), r.days == 29) << r.year;
    }
  }
  EXPECT_TRUE(isValidDate(2024, 2, 29));
  EXPECT_FALSE(isValidDate(2023, 2, 29));
  EXPECT_FALSE(isValidDate(2023, 2, 30));
  EXPECT_FALSE(isValidDate(2023, 4, 31));
  EXPECT_FALSE(isValidDate(2023, 10, 0));
  EXPECT_FALSE(isValidDate(kMaxYear + 1, 1, 1));
  EXPECT_FALSE(isValidDate(-kMaxYear - 1, 1, 1));
}

TEST(Calendar, DayCountsFromTheEpoch) {
  struct Row {
    int64_t year;
    unsigned month;
    unsigned day;
    int64_t days;
    unsigned weekday;  // 0 is Sunday
  };
  constexpr Row kRows[] = {
      {1970, 1, 1, 0, 4},        {1969, 12, 31, -1, 3},
      {2000, 3, 1, 11017, 3},    {2000, 2, 29, 11016, 2},
      {1600, 2, 29, -135081, 2}, {9999, 12, 31, 2932896, 5},
      {1, 1, 1, -719162, 1},     {0, 3, 1, -719468, 3},
      {2023, 10, 10, 19640, 2},
  };
  for (const Row& r : kRows) {
    EXPECT_EQ(daysFromCivil(r.year, r.month, r.day), r.days)
        << r.year << "-" << r.month << "-" << r.day;
    const CivilDate back = civilFromDays(r.days);
    EXPECT_EQ(back.year, r.year);
    EXPECT_EQ(back.month, r.month);
    EXPECT_EQ(back.day, r.day);
    EXPECT_EQ(weekdayFromDays(r.days), r.weekday) << r.days;
  }
}

// Walks every day of several 400-year cycles around the epoch and around
// year 0: each date is the day after the previous one.
TEST(Calendar, ConsecutiveDaysAgree) {
  for (int64_t start : {int64_t{-1000000}, int64_t{-730000}, int64_t{0}}) {
    CivilDate previous = civilFromDays(start - 1);
    for (int64_t days = start; days < start + 300000; ++days) {
      const CivilDate date = civilFromDays(days);
      ASSERT_TRUE(isValidDate(date.year, date.month, date.day)) << days;
      ASSERT_EQ(daysFromCivil(date.year, date.month, date.day), days);
      const bool nextDay = date.year == previous.year &&
                           date.month == previous.month &&
                           date.day == previous.day + 1;
      const bool nextMonth =
          date.day == 1 &&
          previous.day == daysInMonth(previous.year, previous.month) &&
          ((date.year == previous.year && date.month == previous.month + 1) ||
           (date.year == previous.year + 1 && date.month == 1 &&
            previous.month == 12));
      ASSERT_TRUE(nextDay || nextMonth) << days;
      previous = date;
    }
  }
}

TEST(Calendar, ToUtcInstantChecksFieldsAndAppliesOffset) {
  struct Row {
    CivilTime local;
    int32_t offsetSeconds;
    std::optional<Instant> expected;
  };
  const Row kRows[] = {
      {{2023, 10, 5, 10, 0, 0, 0}, 3600, at(1696496400)},
      {{2023, 10, 5, 10, 0, 0, 0}, -19800, at(1696519800)},
      {{1969, 12, 31, 23, 59, 59, 500000000}, 0, at(-1, 500000000)},
      // A leap second is the first second of the next minute.
      {{2016, 12, 31, 23, 59, 60, 0}, 0, at(1483228800)},
      {{2023, 2, 29, 0, 0, 0, 0}, 0, kNone},
      {{2023, 10, 5, 24, 0, 0, 0}, 0, kNone},
      {{2023, 10, 5, 10, 60, 0, 0}, 0, kNone},
      {{2023, 10, 5, 10, 0, 61, 0}, 0, kNone},
      {{2023, 10, 5, 10, 0, 0, 1000000000}, 0, kNone},
  };
  for (const Row& r : kRows) {
    EXPECT_EQ(show(toUtcInstant(r.local, r.offsetSeconds)), show(r.expected))
        << r.local.year << "-" << r.local.month << "-" << r.local.day << " "
        << r.local.hour << ":" << r.local.minute << ":" << r.local.second;
  }
}

TEST(Rfc3339, ParsesDateTimes) {
  constexpr int64_t kOct5 = 1696500000;  // 2023-10-05T10:00:00Z
  const Case kCases[] = {
      {"2023-10-05T10:00:00Z", at(kOct5)},
      {"2023-10-05t10:00:00z", at(kOct5)},
      {"2023-10-05 10:00:00Z", at(kOct5)},
      {"2023-10-05T10:00:00-00:00", at(kOct5)},
      {"2023-10-05T10:00:00+01:00", at(1696496400)},
      {"2023-10-05T10:00:00-05:30", at(1696519800)},
      {"2023-10-05T10:00:00\xE2\x88\x92"
       "05:30",
       at(1696519800)},
      {"2023-10-05T00:30:00+23:59", at(1696379460)},
      {"2023-10-05 10:00:00.250-02:00", at(1696507200, 250000000)},
      {"2023-10-05T10:00:00.1Z", at(kOct5, 100000000)},
      {"2023-10-05T10:00:00.000000001Z", at(kOct5, 1)},
      {"2023-10-05T10:00:00.123456789Z", at(kOct5, 123456789)},
      {"2023-10-05T10:00:00.1234567899999Z", at(kOct5, 123456789)},
      {"1969-12-31T23:59:59.5Z", at(-1, 500000000)},
      {"1900-01-01T00:00:00Z", at(-2208988800)},
      {"0000-01-01T00:00:00Z", at(-62167219200)},
      {"9999-12-31T23:59:59Z", at(253402300799)},
      {"2024-02-29T12:00:00Z", at(1709208000)},
      {"2000-02-29T00:00:00Z", at(951782400)},
      {"2016-12-31T23:59:60Z", at(1483228800)},
      // Dates and times that do not exist.
      {"2023-02-30T00:00:00Z", kNone},
      {"2023-02-29T00:00:00Z", kNone},
      {"1900-02-29T00:00:00Z", kNone},
      {"2023-04-31T00:00:00Z", kNone},
      {"2023-13-01T00:00:00Z", kNone},
      {"2023-00-10T00:00:00Z", kNone},
      {"2023-10-00T00:00:00Z", kNone},
      {"2023-10-05T24:00:00Z", kNone},
      {"2023-10-05T10:60:00Z", kNone},
      {"2023-10-05T10:00:61Z", kNone},
      {"2023-10-05T10:00:00+24:00", kNone},
      {"2023-10-05T10:00:00+01:60", kNone},
      // Forms outside the grammar.
      {"", kNone},
      {"2023-10-05", kNone},
      {"2023-10-05T10:00:00", kNone},
      {"2023-10-05T10:00Z", kNone},
      {"2023-10-05T10:00:00+0100", kNone},
      {"2023-10-05T10:00:00+01", kNone},
      {"2023-10-05T10:00:00+01:00:00", kNone},
      {"2023-10-05T10:00:00.Z", kNone},
      {"2023-10-05T10:00:00,5Z", kNone},
      {"2023-10-05T10:00:00Z ", kNone},
      {" 2023-10-05T10:00:00Z", kNone},
      {"2023-10-05X10:00:00Z", kNone},
      {"2023-10-05T10:00:00UTC", kNone},
      {"23-10-05T10:00:00Z", kNone},
      {"2023-1-05T10:00:00Z", kNone},
      {"+2023-10-05T10:00:00Z", kNone},
      // Only ASCII digits count: ARABIC-INDIC DIGIT FIVE, FULLWIDTH DIGIT ONE.
      {"2023-10-0\xD9\xA5T10:00:00Z", kNone},
      {"2023-10-05T10:00:00+0\xEF\xBC\x91:00", kNone},
  };
  checkTable(std::begin(kCases), std::end(kCases),
             [](std::string_view s) { return parseRfc3339(s); });
}

TEST(Rfc3339, UsualFormReadsAsTheGrammar) {
  const std::vector<Usual> kUsual = {
      {"2023-10-05T10:00:00Z", true},
      {"2023-10-05T10:00:00+01:00", true},
      {"2023-10-05T10:00:00-05:30", true},
      {"2023-10-05T00:30:00+23:59", true},
      {"2023-10-05T10:00:00.1Z", true},
      {"2023-10-05T10:00:00.1234567899999-00:00", true},
      {"1969-12-31T23:59:59.5Z", true},
      {"0000-01-01T00:00:00Z", true},
      {"9999-12-31T23:59:59Z", true},
      {"2016-12-31T23:59:60Z", true},
      {"2024-02-29T12:00:00Z", true},
      // Of the usual form, but no date or time.
      {"2023-02-29T00:00:00Z", false},
      {"2023-13-01T00:00:00Z", false},
      {"2023-10-00T00:00:00Z", false},
      {"2023-10-05T24:00:00Z", false},
      {"2023-10-05T10:60:00Z", false},
      {"2023-10-05T10:00:61Z", false},
      {"2023-10-05T10:00:00+24:00", false},
      {"2023-10-05T10:00:00+01:60", false},
  };
  checkFastPath(
      kUsual, [](std::string_view s) { return parseUsualRfc3339(s); },
      [](std::string_view s) { return detail::parseRfc3339Grammar(s); },
      [](std::string_view s) { return parseRfc3339(s); });
}

TEST(Rfc3339, EveryPrefixOfAValidTextIsRefused) {
  const std::string_view text =
      "2023-10-05T10:00:00.250\xE2\x88\x92"
      "02:00";
  ASSERT_TRUE(parseRfc3339(text));
  for (size_t n = 0; n < text.size(); ++n) {
    EXPECT_FALSE(onExactCopy(text.substr(0, n), [](std::string_view s) {
      return parseRfc3339(s);
    })) << n;
  }
}

TEST(W3cDtf, ParsesEveryPrecision) {
  constexpr int64_t kOct5 = 1696500000;  // 2023-10-05T10:00:00Z
  const Case kCases[] = {
      {"2023", at(1672531200)},
      {"2023-10", at(1696118400)},
      {"2023-10-05", at(1696464000)},
      {"2023-10-05T10:00Z", at(kOct5)},
      {"2023-10-05T10:00+01:00", at(1696496400)},
      {"2023-10-05T10:00:00-05:30", at(1696519800)},
      {"2023-10-05T10:00:00.25Z", at(kOct5, 250000000)},
      {"2023-10-05T10:00:00.1234567899Z", at(kOct5, 123456789)},
      {"2023-10-05T10:00:00\xE2\x88\x92"
       "05:30",
       at(1696519800)},
      // As feeds write it: a space or "t" for "T", no offset for UTC.
      {"2023-10-05 10:00:00", at(kOct5)},
      {"2023-10-05t10:00", at(kOct5)},
      {"2023-10-05T10:00", at(kOct5)},
      {"2023-10-05 10:00:00.5", at(kOct5, 500000000)},
      {"2016-12-31T23:59:60", at(1483228800)},
      // Dates and times that do not exist.
      {"2023-13", kNone},
      {"2023-00", kNone},
      {"2023-02-29", kNone},
      {"2023-10-05T24:00", kNone},
      {"2023-10-05T10:60", kNone},
      {"2023-10-05T10:00+24:00", kNone},
      // Forms outside the grammar.
      {"", kNone},
      {"202", kNone},
      {"20231", kNone},
      {"2023-", kNone},
      {"2023-1", kNone},
      {"2023-10-", kNone},
      {"2023-10-5", kNone},
      {"20231005", kNone},
      {"2023-10-05T", kNone},
      {"2023-10-05T10", kNone},
      {"2023-10-05T10:0", kNone},
      {"2023-10-05T1000", kNone},
      {"2023-10-05T10:00:", kNone},
      {"2023-10-05T10:00:00.", kNone},
      {"2023-10-05T10:00.5Z", kNone},
      {"2023-10-05T10:00+0100", kNone},
      {"2023-10-05T10:00+01", kNone},
      {"2023-10-05T10:00 Z", kNone},
      {"2023-10-05T10:00Z ", kNone},
      {" 2023", kNone},
      {"2023Z", kNone},
      {"2023-10Z", kNone},
      {"2023-10-05Z", kNone},
      {"2023-10-05  10:00", kNone},
      {"\xD9\xA2"
       "023",
       kNone},
  };
  checkTable(std::begin(kCases), std::end(kCases),
             [](std::string_view s) { return parseW3cDtf(s); });
}

TEST(Rfc3339, FormatsInUtcAndReadsBack) {
  struct Row {
    Instant instant;
    std::optional<std::string> text;
  };
  const Row kRows[] = {
      {{0, 0}, "1970-01-01T00:00:00Z"},
      {{1696507200, 250000000}, "2023-10-05T12:00:00.25Z"},
      {{1696500000, 1}, "2023-10-05T10:00:00.000000001Z"},
      {{1696500000, 123456789}, "2023-10-05T10:00:00.123456789Z"},
      {{-1, 500000000}, "1969-12-31T23:59:59.5Z"},
      {{-62167219200, 0}, "0000-01-01T00:00:00Z"},
      {{253402300799, 999999999}, "9999-12-31T23:59:59.999999999Z"},
      {{-62167219201, 0}, std::nullopt},
      {{253402300800, 0}, std::nullopt},
      {{0, 1000000000}, std::nullopt},
  };
  for (const Row& r : kRows) {
    const auto text = formatRfc3339(r.instant);
    EXPECT_EQ(text, r.text) << r.instant.seconds;
    if (text) {
      EXPECT_EQ(show(parseRfc3339(*text)), show(r.instant)) << *text;
    }
  }
}

TEST(Rfc2822, ParsesCurrentSyntax) {
  const Case kCases[] = {
      {"Tue, 10 Oct 2023 10:00:00 GMT", at(kOct10)},
      {"Tue, 10 Oct 2023 10:00:00 +0000", at(kOct10)},
      {"Tue, 10 Oct 2023 10:00:00 -0000", at(kOct10)},
      {"10 Oct 2023 10:00:00 +0000", at(kOct10)},
      {"Tue, 10 Oct 2023 10:00 +0000", at(kOct10)},
      {"Tue, 10 Oct 2023 10:00:00 +0530", at(1696912200)},
      {"Tue, 10 Oct 2023 10:00:00 -0930", at(1696966200)},
      {"Tue, 10 Oct 2023 10:00:00 +9959", at(1696572060)},
      {"5 Oct 2023 10:00:00 +0000", at(1696500000)},
      {"05 Oct 2023 10:00:00 +0000", at(1696500000)},
      {"Thu, 29 Feb 2024 10:00:00 +0000", at(1709200800)},
      {"Tue, 29 Feb 2000 10:00:00 +0000", at(951818400)},
      {"Sat, 31 Dec 2016 23:59:60 +0000", at(1483228800)},
      {"Mon, 1 Jan 1900 00:00:00 +0000", at(-2208988800)},
      {"31 Dec 9999 23:59:59 -2359", at(253402300799 + 86340)},
      {"1 Jan 10000 00:00:00 +0000", kNone},
      {"1 Jan 000002023 00:00:00 +0000", at(1672531200)},
      {"10 Oct 02023 10:00:00 +0000", at(kOct10)},
      {"Tue,10 Oct 2023 10:00:00 +0000", at(kOct10)},
      {"Tue, 10 Oct 2023\t10:00:00\t+0000", at(kOct10)},
      {"  Tue,  10  Oct  2023  10:00:00  +0000  ", at(kOct10)},
      {"Tue, 10 Oct 2023\r\n 10:00:00 +0000", at(kOct10)},
      {"Tue, 10 Oct 2023 10:00:00\r\n\t+0000\r\n ", at(kOct10)},
      // Dates that do not exist, and a wrong day name.
      {"Wed, 10 Oct 2023 10:00:00 +0000", kNone},
      {"30 Feb 2023 10:00:00 +0000", kNone},
      {"29 Feb 2023 10:00:00 +0000", kNone},
      {"29 Feb 1900 10:00:00 +0000", kNone},
      {"31 Apr 2023 10:00:00 +0000", kNone},
      {"0 Oct 2023 10:00:00 +0000", kNone},
      {"31 Dec 1899 10:00:00 +0000", kNone},
      {"10 Oct 2023 24:00:00 +0000", kNone},
      {"10 Oct 2023 10:60:00 +0000", kNone},
      {"10 Oct 2023 10:00:61 +0000", kNone},
      {"10 Oct 2023 10:00:00 +0060", kNone},
      // Forms outside the grammar.
      {"", kNone},
      {"yesterday", kNone},
      {"Tuesday, 10 Oct 2023 10:00:00 +0000", kNone},
      {"Tue, 10 October 2023 10:00:00 +0000", kNone},
      {"Tue 10 Oct 2023 10:00:00 +0000", kNone},
      {"Tue, 10 Oct 2023 10:00:00", kNone},
      {"Tue, 10 Oct 2023 10:00:00 UTC", kNone},
      {"Tue, 10 Oct 2023 10:00:00 CEST", kNone},
      {"Tue, 10 Oct 2023 10:00:00 J", kNone},
      {"Tue, 10 Oct 2023 10:00:00 +000", kNone},
      {"Tue, 10 Oct 2023 10:00:00 +00000", kNone},
      {"Tue, 10 Oct 2023 10:00:00 +00:00", kNone},
      {"Tue, 10 Oct 2023 10:00:00+0000", kNone},
      {"Tue, 10 Oct 2023 9:00:00 +0000", kNone},
      {"Tue, 10 Oct 2023 10:0:00 +0000", kNone},
      {"Tue, 10 Oct 2023 10 +0000", kNone},
      {"Tue, 100 Oct 2023 10:00:00 +0000", kNone},
      {"Tue, 10 Oct 2 10:00:00 +0000", kNone},
      {"Tue, 10 Oct 1234567890 10:00:00 +0000", kNone},
      {"10Oct 2023 10:00:00 +0000", kNone},
      {"10 Oct2023 10:00:00 +0000", kNone},
      {"2023-10-10T10:00:00Z", kNone},
      {"Tue, 10 Oct 2023 10:00:00 +0000 x", kNone},
      {"Tue, 10 Oct 2023 10:00:00 +0000,", kNone},
      // CR or LF not part of a fold.
      {"Tue, 10 Oct 2023 10:00:00\n+0000", kNone},
      {"Tue, 10 Oct 2023 10:00:00 \r\n+0000", kNone},
      {"Tue, 10 Oct 2023 10:00:00 +0000\r\n", kNone},
      // ARABIC-INDIC DIGIT ZERO in the day.
      {"1\xD9\xA0 Oct 2023 10:00:00 +0000", kNone},
  };
  checkTable(std::begin(kCases), std::end(kCases),
             [](std::string_view s) { return parseRfc2822(s); });
}

TEST(Rfc2822, ParsesObsoleteSyntax) {
  const Case kCases[] = {
      // Names are case-insensitive.
      {"tue, 10 oct 2023 10:00:00 gmt", at(kOct10)},
      {"TUE, 10 OCT 2023 10:00:00 Gmt", at(kOct10)},
      // Obsolete zones of section 4.3.
      {"Tue, 10 Oct 2023 10:00:00 UT", at(kOct10)},
      {"Tue, 10 Oct 2023 10:00:00 EST", at(1696950000)},
      {"Tue, 10 Oct 2023 10:00:00 EDT", at(1696946400)},
      {"Tue, 10 Oct 2023 10:00:00 CST", at(1696953600)},
      {"Tue, 10 Oct 2023 10:00:00 CDT", at(1696950000)},
      {"Tue, 10 Oct 2023 10:00:00 MST", at(1696957200)},
      {"Tue, 10 Oct 2023 10:00:00 MDT", at(1696953600)},
      {"Tue, 10 Oct 2023 10:00:00 PST", at(1696960800)},
      {"Tue, 10 Oct 2023 10:00:00 PDT", at(1696957200)},
      // Military zones all read as -0000.
      {"Tue, 10 Oct 2023 10:00:00 Z", at(kOct10)},
      {"Tue, 10 Oct 2023 10:00:00 z", at(kOct10)},
      {"Tue, 10 Oct 2023 10:00:00 A", at(kOct10)},
      {"Tue, 10 Oct 2023 10:00:00 M", at(kOct10)},
      {"Tue, 10 Oct 2023 10:00:00 N", at(kOct10)},
      {"Tue, 10 Oct 2023 10:00:00 y", at(kOct10)},
      // Two- and three-digit years.
      {"10 Oct 23 10:00:00 +0000", at(kOct10)},
      {"10 Oct 49 10:00:00 +0000", at(2517472800)},
      {"10 Oct 50 10:00:00 +0000", at(-606751200)},
      {"10 Oct 99 10:00:00 +0000", at(939549600)},
      {"10 Oct 00 10:00:00 +0000", at(971172000)},
      {"10 Oct 123 10:00:00 +0000", at(kOct10)},
      {"10 Oct 099 10:00:00 +0000", at(939549600)},
      // Comments and folding white space between the tokens.
      {"Tue, 10 Oct 2023 10:00:00 +0000 (UTC)", at(kOct10)},
      {"Tue, 10 Oct 2023 10:00:00 (noon-ish) +0000", at(kOct10)},
      {"Tue, 10 Oct 2023 10:00:00 +0000 (a (nested) one)", at(kOct10)},
      {"Tue, 10 Oct 2023 10:00:00 +0000 (a \\) quoted pair)", at(kOct10)},
      {"(x) Tue (y) , (z) 10 (a) Oct (b) 2023 (c) 10 (d) : (e) 00 (f) : (g) "
       "00 (h) +0000 (i)",
       at(kOct10)},
      {"(x)Tue(y),(z)10(a)Oct(b)2023 10(d):(e)00(f):(g)00 +0000(i)",
       at(kOct10)},
      {"Tue, 10 Oct 2023 10:00 (no seconds) +0000", at(kOct10)},
      {"Tue, 10 Oct 2023 10:00:00 ( multi\r\n line\r\n ) +0000", at(kOct10)},
      // The fold before the zone must end in white space, and the date and
      // time must be split by white space, not only by a comment.
      {"Tue, 10 Oct 2023 10:00:00 (c)+0000", kNone},
      {"Tue, 10 Oct 2023(c)10:00:00 +0000", kNone},
      {"Tue, 10 Oct 2023 10:00:00 +0000 (open", kNone},
      {"Tue, 10 Oct 2023 10:00:00 +0000 (a (b)", kNone},
      {"Tue, 10 Oct 2023 10:00:00 +0000 (x\\", kNone},
      {"Tue, 10 Oct 2023 10:00:00 +0000 )", kNone},
      {"Tue, 10 Oct 2023 10:00:00 +0000 (caf\xC3\xA9)", kNone},
      {"Tue, 10 Oct 1 10:00:00 +0000", kNone},
  };
  checkTable(std::begin(kCases), std::end(kCases),
             [](std::string_view s) { return parseRfc2822(s); });
}

TEST(Rfc2822, UsualFormReadsAsTheGrammar) {
  const std::vector<Usual> kUsual = {
      {"Tue, 10 Oct 2023 10:00:00 +0000", true},
      {"Tue, 10 Oct 2023 10:00:00 GMT", true},
      {"tUE, 10 oCT 2023 10:00:00 gMT", true},
      {"10 Oct 2023 10:00:00 -0000", true},
      {"Thu, 5 Oct 2023 10:00:00 +0000", true},
      {"5 Oct 2023 10:00 +0000", true},
      {"Tue, 10 Oct 2023 10:00 +0530", true},
      {"Tue, 10 Oct 2023 10:00:00 -0930", true},
      {"Tue, 10 Oct 2023 10:00:00 +9959", true},
      {"Tue, 10 Oct 2023 10:00:00 EDT", true},
      {"Tue, 10 Oct 2023 10:00:00 pst", true},
      {"Tue, 10 Oct 2023 10:00:00 UT", true},
      {"Tue, 10 Oct 2023 10:00:00 Z", true},
      {"Sat, 31 Dec 2016 23:59:60 +0000", true},
      {"Thu, 29 Feb 2024 10:00:00 +0000", true},
      {"Mon, 1 Jan 1900 00:00:00 +0000", true},
      {"31 Dec 9999 23:59:59 -2359", true},
      // Of the usual form, but no date or time.
      {"Wed, 10 Oct 2023 10:00:00 +0000", false},
      {"29 Feb 2023 10:00:00 +0000", false},
      {"0 Oct 2023 10:00:00 +0000", false},
      {"31 Dec 1899 10:00:00 +0000", false},
      {"10 Oct 2023 24:00:00 +0000", false},
      {"10 Oct 2023 10:60:00 +0000", false},
      {"10 Oct 2023 10:00:61 +0000", false},
      {"10 Oct 2023 10:00:00 +0060", false},
      {"Tue, 10 Oct 2023 10:00:00 J", false},
      {"Tue, 10 Oct 2023 10:00:00 UTC", false},
  };
  checkFastPath(
      kUsual, [](std::string_view s) { return parseUsualRfc2822(s); },
      [](std::string_view s) { return detail::parseRfc2822Grammar(s); },
      [](std::string_view s) { return parseRfc2822(s); });
}

TEST(Rfc2822, EveryPrefixOfAValidTextIsRefused) {
  const std::string_view text =
      "(x) Tue (y), 10 Oct 2023 10 : 00 : 00 (c \\) d) +0000 (e (f))";
  ASSERT_TRUE(parseRfc2822(text));
  for (size_t n = 0; n < text.size(); ++n) {
    const auto got = onExactCopy(
        text.substr(0, n), [](std::string_view s) { return parseRfc2822(s); });
    // Only the cuts right after the zone, or after the space behind it,
    // leave a complete date-time.
    const size_t zoneEnd = text.find("+0000") + 5;
    const bool complete = n == zoneEnd || n == zoneEnd + 1;
    const std::string_view prefix = text.substr(0, n);
    EXPECT_EQ(got.has_value(), complete) << n << ": " << prefix;
  }
}

TEST(FixedFormat, ReadsDayMonthYearTimeOffset) {
  constexpr std::string_view kFormat = "%d %b %Y %H:%M:%S %z";
  const Case kCases[] = {
      {"10 Oct 2023 10:00:00 +0000", at(kOct10)},
      {"10 oct 2023 10:00:00 +0000", at(kOct10)},
      {"10 OCT 2023 10:00:00 -0000", at(kOct10)},
      {"10 Oct 2023 10:00:00 +01:30", at(1696926600)},
      {"5 Oct 2023 9:5:7 -0200", at(1696503907)},
      {"10  Oct\t2023 10:00:00   +0000", at(kOct10)},
      {"10Oct2023 10:00:00+0000", at(kOct10)},
      {"29 Feb 2024 10:00:00 +0000", at(1709200800)},
      {"10 Oct 2023 23:59:60 +0000", at(kOct10 + 14 * 3600)},
      {"29 Feb 2023 10:00:00 +0000", kNone},
      {"31 Apr 2023 10:00:00 +0000", kNone},
      {"10 October 2023 10:00:00 +0000", kNone},
      {"Tue, 10 Oct 2023 10:00:00 +0000", kNone},
      {"10 Oct 23 10:00:00 +0000", kNone},
      {"10 Oct 20234 10:00:00 +0000", kNone},
      {"10 Oct 2023 10:00 +0000", kNone},
      {"10 Oct 2023 24:00:00 +0000", kNone},
      {"10 Oct 2023 10:00:00 +2400", kNone},
      {"10 Oct 2023 10:00:00 +0060", kNone},
      {"10 Oct 2023 10:00:00 +000", kNone},
      {"10 Oct 2023 10:00:00 Z", kNone},
      {"10 Oct 2023 10:00:00 GMT", kNone},
      {"10 Oct 2023 10:00:00", kNone},
      {"10 Oct 2023 10:00:00 +0000 ", kNone},
      {"100 Oct 2023 10:00:00 +0000", kNone},
      {"", kNone},
  };
  checkTable(std::begin(kCases), std::end(kCases),
             [&](std::string_view s) { return parseWithFormat(s, kFormat); });
}

TEST(FixedFormat, LiteralsDefaultsAndUnknownDirectives) {
  struct Row {
    std::string_view text;
    std::string_view format;
    std::optional<Instant> expected;
  };
  const Row kRows[] = {
      {"2023%10", "%Y%%%d", at(1673308800)},  // 2023-01-10
      {"2023-Oct-10", "%Y-%b-%d", at(1696896000)},
      {"", "", at(0)},
      {"x", "", kNone},
      {"2023", "%Y%", kNone},
      {"2023", "%y", kNone},
      {"2023-10", "%Y/%d", kNone},
  };
  for (const Row& r : kRows) {
    EXPECT_EQ(show(parseWithFormat(r.text, r.format)), show(r.expected))
        << r.text << " / " << r.format;
  }
}

}  // namespace
}  // namespace platform::datetime
