// Tests for the lenient feed date and duration readers. Expected instants
// were computed with Python's calendar.timegm and the float32 millisecond
// values with Python's struct-packed single precision, not with this code.
#include "feed/parser/util/dates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/datetime/near_miss_testing.h"

namespace feed::parser::util {
namespace {

using model::Duration;
using model::Timestamp;

constexpr int64_t kOct5 = 1696500000;   // 2023-10-05T10:00:00Z
constexpr int64_t kOct10 = 1696932000;  // 2023-10-10T10:00:00Z

std::optional<Timestamp> at(int64_t seconds, uint32_t nanos = 0) {
  return Timestamp{seconds, nanos};
}
std::optional<Duration> lasting(uint64_t seconds, uint32_t ms = 0) {
  return Duration{seconds, ms * 1'000'000};
}

// An exact-size heap copy of `text`, so that ASan reports any read past it.
class ExactCopy {
 public:
  explicit ExactCopy(std::string_view text)
      : bytes_(std::make_unique<char[]>(text.empty() ? 1 : text.size())),
        size_(text.size()) {
    if (!text.empty()) std::memcpy(bytes_.get(), text.data(), text.size());
  }
  std::string_view view() const { return {bytes_.get(), size_}; }

 private:
  std::unique_ptr<char[]> bytes_;
  size_t size_;
};

template <typename T>
std::string show(const std::optional<T>& value) {
  if (!value) return "nothing";
  return std::to_string(value->seconds) + "s " + std::to_string(value->nanos) +
         "ns";
}

template <typename T>
struct Case {
  std::string_view text;
  std::optional<T> expected;
};

template <typename T, size_t N, typename Parse>
void checkTable(const Case<T> (&cases)[N], Parse parse) {
  for (const Case<T>& c : cases) {
    const ExactCopy copy(c.text);
    EXPECT_EQ(show(parse(copy.view())), show(c.expected))
        << "input: \"" << c.text << "\"";
  }
}

// Runs `check` on an exact-size copy of each of `texts` and of every text
// one edit away from it by the bytes of `edits`, naming the text on failure.
template <size_t N, typename Check>
void forEachNearText(const std::string_view (&texts)[N], std::string_view edits,
                     Check check) {
  for (const std::string_view text : texts) {
    std::vector<std::string> near = platform::testing::oneEditAway(text, edits);
    near.emplace_back(text);
    for (const std::string& edited : near) {
      SCOPED_TRACE("input: \"" + edited + "\"");
      const ExactCopy copy(edited);
      check(copy.view());
    }
  }
}

TEST(ParseRfc3339Timestamp, RepairsAndReadsAtomDates) {
  const Case<Timestamp> kCases[] = {
      {"2023-10-05T10:00:00Z", at(kOct5)},
      {"2023-10-05t10:00:00z", at(kOct5)},
      {"2023-10-05 10:00:00Z", at(kOct5)},
      {"2023-10-05T10:00:00+01:00", at(kOct5 - 3600)},
      // The colon is put into an offset written without it.
      {"2023-10-05T10:00:00+0100", at(kOct5 - 3600)},
      {"2023-10-05T10:00:00-0530", at(kOct5 + 19800)},
      {"2023-10-05T10:00:00-0000", at(kOct5)},
      {"2023-10-05T10:00:00.5+0100", at(kOct5 - 3600, 500000000)},
      {"2023-10-05 10:00:00.250-02:00", at(kOct5 + 7200, 250000000)},
      {"2023-10-05T10:00:00.123456789Z", at(kOct5, 123456789)},
      // The usual form, read without searching for repairs, beside forms
      // that are not it.
      {"2023-10-05T10:00:00-05:30", at(kOct5 + 19800)},
      {"2023-10-05T10:00:00.5Z", at(kOct5, 500000000)},
      {"2023-10-05T10:00:00+01:00 ", at(kOct5 - 3600)},
      {"2023-10-05T10:00:00+01:0", std::nullopt},
      {"2023-10-05T10:00:00.Z", std::nullopt},
      {"2023-10-05T10:00:00\xE2\x88\x92"
       "01:00",
       at(kOct5 + 3600)},
      // Only an ASCII sign gets its colon put in.
      {"2023-10-05T10:00:00\xE2\x88\x92"
       "0100",
       std::nullopt},
      {"1969-07-20T20:17:40Z", at(-14182940)},
      // A bare date is midnight UTC.
      {"2023-10-05", at(1696464000)},
      {"1900-01-01", at(-2208988800)},
      // Unicode white space around the text, NO-BREAK SPACE and IDEOGRAPHIC
      // SPACE included.
      {"  2023-10-05T10:00:00Z \n", at(kOct5)},
      {"\xC2\xA0"
       "2023-10-05T10:00:00Z\xE3\x80\x80",
       at(kOct5)},
      {"\t2023-10-05 \r\n", at(1696464000)},
      // Dates and times that do not exist.
      {"2023-02-30T00:00:00Z", std::nullopt},
      {"2023-02-29", std::nullopt},
      {"2023-10-05T24:00:00Z", std::nullopt},
      {"2023-10-05T10:00:00+2400", std::nullopt},
      // Completing "-05" as a date makes the text invalid.
      {"2023-10-05T10:00:00-05", std::nullopt},
      // Non-ASCII digits pass the repairs but not the date-time grammar:
      // ARABIC-INDIC and FULLWIDTH digits.
      {"2023-10-05T10:00:00+\xD9\xA0\xD9\xA1\xD9\xA0\xD9\xA0", std::nullopt},
      {"2023-10-\xD9\xA0\xD9\xA5", std::nullopt},
      {"\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x93-10-05T10:00:00Z",
       std::nullopt},
      {"2023-10-05T10:00:00Z+0100", std::nullopt},
      {"20231005", std::nullopt},
      // W3C-DTF: minutes without seconds, a year or month alone, and a
      // date-time without an offset, which is UTC.
      {"2023-10-05T10:00+01:00", at(kOct5 - 3600)},
      {"2023-10-05T10:00+0100", at(kOct5 - 3600)},
      {"2023-10-05T10:00Z", at(kOct5)},
      {"2023-10-05T10:00", at(kOct5)},
      {"2023-10-05T10:00:00", at(kOct5)},
      {"2023-10-05 10:00:00", at(kOct5)},
      {"2023-10-05 10:00:00.25", at(kOct5, 250000000)},
      {" 2023-10-05T10:00 ", at(kOct5)},
      {"2023-10", at(1696118400)},
      {"2023", at(1672531200)},
      {"2023-10-05T10:00-05", std::nullopt},
      {"2023-10-05T10", std::nullopt},
      {"2023-10-05T10:00:00 +01:00", std::nullopt},
      {"2023-10-05 T10:00:00", std::nullopt},
      {"2023-1", std::nullopt},
      {"202310", std::nullopt},
      {"Tue, 10 Oct 2023 10:00:00 GMT", std::nullopt},
      {"", std::nullopt},
      {" \xC2\xA0 ", std::nullopt},
  };
  checkTable(kCases, parseRfc3339Timestamp);
}

TEST(ParseRfc2822Timestamp, ReadsRssDatesAndTheirBrokenForms) {
  const Case<Timestamp> kCases[] = {
      {"Tue, 10 Oct 2023 10:00:00 GMT", at(kOct10)},
      {"Tue, 10 Oct 2023 10:00:00 +0000", at(kOct10)},
      {"Tue, 10 Oct 2023 10:00:00 +0200", at(kOct10 - 7200)},
      {"Tue, 10 Oct 2023 10:00:00 EST", at(kOct10 + 5 * 3600)},
      {"Tue, 10 Oct 2023 10:00:00 PDT", at(kOct10 + 7 * 3600)},
      {"Tue, 10 Oct 2023 10:00:00 UT", at(kOct10)},
      {"Tue, 10 Oct 2023 10:00:00 Z", at(kOct10)},
      {"Tue, 10 Oct 2023 10:00 GMT", at(kOct10)},
      {"Tue, 10 Oct 23 10:00:00 GMT", at(kOct10)},
      {"Thu, 01 Jan 1970 00:00:00 GMT", at(0)},
      // The usual form, read without searching for repairs, and forms
      // beside it that still take one.
      {"Tue, 10 Oct 2023 10:00:00 -0130", at(kOct10 + 5400)},
      {"10 Oct 2023 10:00:00 +0000", at(kOct10)},
      {"Tue, 10 Oct 2023 10:00:00 -0000", at(kOct10)},
      {"Tue, 10 Oct 2023 10:00:00 UTC", at(kOct10)},
      {"Tue, 10 Oct 2023 10:00:00 pst", at(kOct10 + 8 * 3600)},
      {"Tue, 10 Oct 2023 24:00:00 GMT", at(1696896000)},
      {"Tue, 10 oct 2023 10:00:00 GMT", at(kOct10)},
      {"Tue, 10 Oct 2023 10:00:00 +0000 ", at(kOct10)},
      {"Tue, 10 Oct 2023 10:00:00 +0000 (UTC)", at(kOct10)},
      // Full day and month names and "UTC".
      {"Tuesday, 10 October 2023 10:00:00 UTC", at(kOct10)},
      {"Wednesday, 11 October 2023 08:30:00 PST", at(1697041800)},
      {"10 Sept 2023 10:00:00 GMT", at(1694340000)},
      {"Tue, 10 Oct 2023 10:00:00 UTC (UTC)", at(kOct10)},
      // Hour 24 is 00 of the same day, not of the next.
      {"Tue, 10 Oct 2023 24:00:00 +0000", at(1696896000)},
      {"Tue, 10 Oct 2023 24:30:00 +0000", at(1696897800)},
      // Single-digit hours.
      {"Tue, 10 Oct 2023 9:05:00 +0000", at(kOct10 - 3300)},
      {"Tue, 10 Oct 2023 9:05 GMT", at(kOct10 - 3300)},
      {"10 Oct 2023 10:00:00 -0000", at(kOct10)},
      // A day name is dropped before the date is read, so a wrong one is
      // not noticed; without the space after its comma it stays and must
      // match the date.
      {"Wed, 10 Oct 2023 10:00:00 GMT", at(kOct10)},
      {"Tue,10 Oct 2023 10:00:00 GMT", at(kOct10)},
      {"Wed,10 Oct 2023 10:00:00 GMT", std::nullopt},
      // A day name without its comma is dropped too.
      {"Tue 10 Oct 2023 10:00:00 GMT", at(kOct10)},
      {"Tuesday 10 October 2023 10:00:00 GMT", at(kOct10)},
      {"Wed 10 Oct 2023 10:00:00 GMT", at(kOct10)},
      {"Sun Jan  4 16:29:06 PST 2004", std::nullopt},
      {"Tue10 Oct 2023 10:00:00 GMT", std::nullopt},
      // RFC 2822 allows white space and comments before the comma.
      {"Tue , 10 Oct 2023 10:00:00 GMT", at(kOct10)},
      {"Tue (today), 10 Oct 2023 10:00:00 GMT", at(kOct10)},
      // RFC 3339 texts, first attempt.
      {"2023-10-10T10:00:00Z", at(kOct10)},
      {"2023-10-10T12:00:00+0200", at(kOct10)},
      {"2023-10-10", at(1696896000)},
      {"2023-10-10T10:00", at(kOct10)},
      {"2023-10-10 12:00+02:00", at(kOct10)},
      // The fixed-format attempt: an offset with a colon, one-digit
      // minutes, no space before the offset, a wrong day name.
      {"Tue, 10 Oct 2023 10:00:00 +01:00", at(kOct10 - 3600)},
      {"Mon, 10 Oct 2023 10:00:00 +01:00", at(kOct10 - 3600)},
      {"10 Oct 2023 10:0:0 +0000", at(kOct10)},
      {"10 Oct 2023 10:00:00+0000", at(kOct10)},
      // White space around the text.
      {"\xC2\xA0Tue, 10 Oct 2023 10:00:00 GMT\n", at(kOct10)},
      {"  Tue, 10 Oct 2023 10:00:00 -0000  ", at(kOct10)},
      // Nothing to be had.
      {"yesterday", std::nullopt},
      {"", std::nullopt},
      {"Tue, 10 Oct 2023", std::nullopt},
      {"Sun, 30 Feb 2023 10:00:00 GMT", std::nullopt},
      {"Tue, 10 Oct 2023 10:00:00 CEST", std::nullopt},
      {"Tue, 10 Oct 2023 10:00:00 UTC UTC", std::nullopt},
      {"Tue, 10 Oct 2023 25:00:00 GMT", std::nullopt},
      {"Tue, 10 Oct \xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x93 10:00:00 "
       "GMT",
       std::nullopt},
      {"Tue, 1\xD9\xA0 Oct 2023 10:00:00 GMT", std::nullopt},
  };
  checkTable(kCases, parseRfc2822Timestamp);
}

// Both date readers take a fast path for the usual forms. On each of these
// texts, and on every text one edit away, they must read as the whole way
// of repairs and strict readers does.
TEST(FeedDates, UsualFormsReadAsTheWholeWay) {
  const std::string_view kTexts[] = {
      "Tue, 10 Oct 2023 10:00:00 GMT",
      "Tue, 10 Oct 2023 10:00:00 -0000",
      "Thu, 5 Oct 2023 10:00 +0130",
      "5 Oct 2023 10:00:00 pst",
      // The day name is dropped unchecked when capitalised, checked when not.
      "Wed, 10 Oct 2023 10:00:00 EDT",
      "WED, 10 Oct 2023 10:00:00 EDT",
      "TUE, 10 oct 2023 10:00:00 Z",
      "Mon, Tue, 10 Oct 2023 10:00:00 +0000",
      "Sat, 31 Dec 2016 23:59:60 +0000",
      "\xC2\xA0Tue, 10 Oct 2023 10:00:00 UT\n",
      "2023-10-05T10:00:00Z",
      "2023-10-05T10:00:00.250-02:00",
      " 2023-10-05T10:00:00+23:59\t",
  };
  constexpr std::string_view kEditBytes =
      "024aAeEdDjJtTuUzZCS :,.+-()\t\n\x80\xC2\xA0\xE2";
  forEachNearText(kTexts, kEditBytes, [](std::string_view text) {
    EXPECT_EQ(show(parseRfc2822Timestamp(text)),
              show(detail::parseRfc2822TimestampByRepairs(text)));
    EXPECT_EQ(show(parseRfc3339Timestamp(text)),
              show(detail::parseRfc3339TimestampByRepairs(text)));
  });
}

// parseDuration takes a fast path for ASCII "h:mm:ss", "m:ss" and seconds;
// on these texts and every text one edit away it must read as the
// matchers do.
TEST(ParseDuration, UsualFormsReadAsTheMatchers) {
  const std::string_view kTexts[] = {
      "1:02:03",   "12:34",           "1234",     "0",
      "123456789", "123456789:59:59", "99:99:99",
  };
  // ARABIC-INDIC DIGIT ONE is a digit to the matchers, not to the fast path.
  constexpr std::string_view kEditBytes = "059:. a\t\xD9\xA1";
  forEachNearText(kTexts, kEditBytes, [](std::string_view text) {
    EXPECT_EQ(show(parseDuration(text)),
              show(detail::parseDurationByMatchers(text)));
  });
}

TEST(ParseDuration, ReadsHoursMinutesSecondsAndFractions) {
  const Case<Duration> kCases[] = {
      {"1:02:03", lasting(3723)},
      {"01:00:00", lasting(3600)},
      {"100:00:00", lasting(360000)},
      {"1:02:03.5", lasting(3723, 500)},
      {"00:10:05 extra", lasting(605)},
      {"1:02:03:04", lasting(3723)},
      {"3600", lasting(3600)},
      {"12.25", lasting(12, 250)},
      {"1.5", lasting(1, 500)},
      {"1.", lasting(1)},
      {".5", lasting(5)},
      {"-5", lasting(5)},
      {"1,5", lasting(1)},
      {"PT5M", lasting(5)},
      {"duration: 42 seconds", lasting(42)},
      // Minutes and seconds.
      {"5:30", lasting(330)},
      {"65:04", lasting(3904)},
      {"5:30.5", lasting(330, 500)},
      {"0:07", lasting(7)},
      {"12:345", lasting(754)},
      {"1:2:03", lasting(123)},
      {"10:5", lasting(10)},
      // The fraction is read in single precision and cut to milliseconds.
      {"0.9999999999", lasting(1)},
      {"0.99999999", lasting(1)},
      {"0.99999", lasting(0, 999)},
      {"0.0005", lasting(0)},
      {"0.001", lasting(0, 1)},
      {"0.007", lasting(0, 7)},
      {"2.345", lasting(2, 345)},
      {"2.123456", lasting(2, 123)},
      // Too many digits for single precision: the quotient is not a number.
      {"1.999999999999999999999999999999999999999999999999999999999999",
       lasting(1)},
      {"1.0000000000000000000000000000000000000000001", lasting(1)},
      // Any decimal digits: ARABIC-INDIC, FULLWIDTH, DEVANAGARI.
      {"\xD9\xA1:\xD9\xA0\xD9\xA2:\xD9\xA0\xD9\xA3", lasting(3723)},
      {"\xEF\xBC\x93\xEF\xBC\x96\xEF\xBC\x90\xEF\xBC\x90", lasting(3600)},
      {"1:\xE0\xA5\xA6\xE0\xA5\xAB", lasting(65)},
      {"\xD9\xA1\xD9\xA2.\xD9\xA5", lasting(12, 500)},
      // SUPERSCRIPT TWO is not a decimal digit; a stray byte is skipped.
      {"\xC2\xB2", std::nullopt},
      {"\xFF"
       "5:30",
       lasting(330)},
      // The 64-bit range.
      {"18446744073709551615", lasting(18446744073709551615u)},
      {"18446744073709551615.99999", lasting(18446744073709551615u, 999)},
      {"18446744073709551616", std::nullopt},
      {"18446744073709551615.99999999", std::nullopt},
      {"5124095576030431:00:00", lasting(18446744073709551600u)},
      {"5124095576030432:00:00", std::nullopt},
      {"5124095576030431:00", lasting(307445734561825860)},
      {"abc", std::nullopt},
      {"", std::nullopt},
      {"::", std::nullopt},
  };
  checkTable(kCases, parseDuration);
}

// Any prefix of a valid text reads as something or nothing, never worse.
TEST(FeedDates, EveryPrefixIsHandled) {
  const std::string_view kTexts[] = {
      "\xC2\xA0Tuesday, 10 October 2023 9:05:00 UTC\xE3\x80\x80",
      "2023-10-05T10:00:00.250-0200",
      "\xD9\xA1:\xD9\xA0\xD9\xA2:\xD9\xA0\xD9\xA3.\xD9\xA5",
  };
  for (const std::string_view text : kTexts) {
    for (size_t n = 0; n <= text.size(); ++n) {
      const ExactCopy copy(text.substr(0, n));
      for (const auto& t : {parseRfc3339Timestamp(copy.view()),
                            parseRfc2822Timestamp(copy.view())}) {
        if (t) {
          EXPECT_LT(t->nanos, 1'000'000'000u);
        }
      }
      if (const auto d = parseDuration(copy.view())) {
        EXPECT_EQ(d->nanos % 1'000'000, 0u);
      }
    }
  }
  // The complete texts read as their instants.
  EXPECT_EQ(show(parseRfc2822Timestamp(kTexts[0])), show(at(kOct10 - 3300)));
  EXPECT_EQ(show(parseRfc3339Timestamp(kTexts[1])),
            show(at(kOct5 + 7200, 250000000)));
  EXPECT_EQ(show(parseDuration(kTexts[2])), show(lasting(3723, 500)));
}

}  // namespace
}  // namespace feed::parser::util
