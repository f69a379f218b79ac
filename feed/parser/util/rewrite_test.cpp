// Tests for the date repair rewrites and the duration matchers: each row is
// what a leftmost-first regular-expression engine gives for the pattern
// (checked against Python's re module, whose \d is also General_Category Nd).
#include "feed/parser/util/rewrite.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace feed::parser::util {
namespace {

// A case runs one rule taken from its table by itself, so `expected` is what that rule alone makes
// of the input, not what the whole table would.
struct RewriteCase {
  // Kept as a function and called when the case runs, so the list of cases holds no table of its
  // own.
  std::span<const RewriteRule> (*table)();
  // Counts from 0 and must lie inside the table, since indexing a span checks no bounds. The notes
  // in the table test below count from 1: their row 4, the hour 24 repair, is index 3 here.
  size_t row;
  std::string_view input;
  std::string_view expected;
  // The pattern matched text that its replacement writes back unchanged.
  bool matchedUnchanged = false;
};

TEST(Rewrite, EachRowReplacesOnlyItsLeftmostMatch) {
  // Besides the plain repair, the cases pin down where a match may start and what it may take. In
  // "TuesDay, Mon, 1" the first day name fails, because [a-z]* stops at the capital D and no comma
  // follows, so "Mon, " is removed instead. In "-0000 -0000" the $ rules out the first offset. The
  // two-byte digits \xD9\xA0 to \xD9\xA9 count for \d but not for [0-9]. A literal is split after
  // \xB2 because a hex escape would take the following 0 as part of itself.
  const RewriteCase kCases[] = {
      // (\+|-)(\d{2})(\d{2}) -> ${1}${2}:${3}
      {rfc3339Fixups, 0, "2023-10-05T10:00:00+0100",
       "2023-10-05T10:00:00+01:00"},
      {rfc3339Fixups, 0, "2023-10-05T10:00:00+01:00",
       "2023-10-05T10:00:00+01:00"},
      {rfc3339Fixups, 0, "2023-10-05", "2023-10-05"},
      {rfc3339Fixups, 0, "+0100 -0200", "+01:00 -0200"},
      {rfc3339Fixups, 0, "-123456", "-12:3456"},
      {rfc3339Fixups, 0, "+\xD9\xA0\xD9\xA1\xD9\xA0\xD9\xA0",
       "+\xD9\xA0\xD9\xA1:\xD9\xA0\xD9\xA0"},
      {rfc3339Fixups, 0,
       "+01\xC2\xB2"
       "0",
       "+01\xC2\xB2"
       "0"},
      // -\d{2}$ -> ${0}T00:00:00+00:00
      {rfc3339Fixups, 1, "2023-10-05", "2023-10-05T00:00:00+00:00"},
      {rfc3339Fixups, 1, "2023-10-05T10:00:00-05",
       "2023-10-05T10:00:00-05T00:00:00+00:00"},
      {rfc3339Fixups, 1, "2023-10-5", "2023-10-5"},
      {rfc3339Fixups, 1, "2023-10-05 ", "2023-10-05 "},
      {rfc3339Fixups, 1, "-\xD9\xA0\xD9\xA5",
       "-\xD9\xA0\xD9\xA5T00:00:00+00:00"},
      {rfc3339Fixups, 1, "-05", "-05T00:00:00+00:00"},
      {rfc3339Fixups, 1, "05", "05"},
      // (UTC|-0000$) -> +0000
      {rfc2822Fixups, 0, "10:00 UTC", "10:00 +0000"},
      {rfc2822Fixups, 0, "UTC UTC", "+0000 UTC"},
      {rfc2822Fixups, 0, "10:00 -0000", "10:00 +0000"},
      {rfc2822Fixups, 0, "-0000 -0000", "-0000 +0000"},
      {rfc2822Fixups, 0, "-0000 UTC", "-0000 +0000"},
      {rfc2822Fixups, 0, "UTC -0000", "+0000 -0000"},
      {rfc2822Fixups, 0, "10:00 -00000", "10:00 -00000"},
      {rfc2822Fixups, 0, "utc", "utc"},
      // (Sun|Mon|Tue|Wed|Thu|Fri|Sat)[a-z]*,  -> ""
      {rfc2822Fixups, 1, "Tue, 10 Oct", "10 Oct"},
      {rfc2822Fixups, 1, "Tuesday, 10 Oct", "10 Oct"},
      {rfc2822Fixups, 1, "Tuesday,10 Oct", "Tuesday,10 Oct"},
      {rfc2822Fixups, 1, "TUE, 10 Oct", "TUE, 10 Oct"},
      {rfc2822Fixups, 1, "Tuex, Mon, 1", "Mon, 1"},
      {rfc2822Fixups, 1, "TuesDay, Mon, 1", "TuesDay, 1"},
      {rfc2822Fixups, 1, "xSunny, 1", "x1"},
      // (Jan|...|Dec)[a-z]* -> $1
      {rfc2822Fixups, 2, "10 October 2023", "10 Oct 2023"},
      {rfc2822Fixups, 2, "10 Oct 2023", "10 Oct 2023", true},
      {rfc2822Fixups, 2, "10 Sept 2023", "10 Sep 2023"},
      {rfc2822Fixups, 2, "June July", "Jun July"},
      {rfc2822Fixups, 2, "MayDay", "MayDay", true},
      {rfc2822Fixups, 2, "Octo-ber", "Oct-ber"},
      {rfc2822Fixups, 2, "10 october", "10 october"},
      //  24:  ->  00:
      {rfc2822Fixups, 3, "2023 24:00:00", "2023 00:00:00"},
      {rfc2822Fixups, 3, "2023 24:24:00 24:", "2023 00:24:00 24:"},
      {rfc2822Fixups, 3, "2023 124:00", "2023 124:00"},
      //  ([0-9]):  ->  0${1}:
      {rfc2822Fixups, 4, "2023 9:05:00", "2023 09:05:00"},
      {rfc2822Fixups, 4, "2023 9:5:0 1:", "2023 09:5:0 1:"},
      {rfc2822Fixups, 4, "2023 10:05", "2023 10:05"},
      {rfc2822Fixups, 4, "2023 \xD9\xA9:05", "2023 \xD9\xA9:05"},
      // ^(Sun|Mon|Tue|Wed|Thu|Fri|Sat)[a-z]* ([0-9]) -> ${2}
      {rfc2822Fixups, 5, "Tue 10 Oct", "10 Oct"},
      {rfc2822Fixups, 5, "Tuesday 10 Oct", "10 Oct"},
      {rfc2822Fixups, 5, "Tue, 10 Oct", "Tue, 10 Oct"},
      {rfc2822Fixups, 5, "Tuesday", "Tuesday"},
      {rfc2822Fixups, 5, "Tue", "Tue"},
      {rfc2822Fixups, 5, " Tue 10", " Tue 10"},
      {rfc2822Fixups, 5, "10 Oct Tue 10", "10 Oct Tue 10"},
      {rfc2822Fixups, 5, "TUE 10", "TUE 10"},
      {rfc2822Fixups, 5, "TueS 10", "TueS 10"},
      {rfc2822Fixups, 5, "Thu , 09 Feb", "Thu , 09 Feb"},
      {rfc2822Fixups, 5, "Thu (x), 16 Feb", "Thu (x), 16 Feb"},
      {rfc2822Fixups, 5, "Tue  10 Oct", "Tue  10 Oct"},
      {rfc2822Fixups, 5, "Tue \xD9\xA1", "Tue \xD9\xA1"},
      //  Z$ ->  +0000
      {fallbackFixups, 0, "10:00:00 Z", "10:00:00 +0000"},
      {fallbackFixups, 0, "10:00:00Z", "10:00:00Z"},
      {fallbackFixups, 0, "10:00:00 Z ", "10:00:00 Z "},
      {fallbackFixups, 0, " Z", " +0000"},
      // ^[[:alpha:]]{3},  -> ""
      {fallbackFixups, 1, "Tue, 10 Oct", "10 Oct"},
      {fallbackFixups, 1, "xyz, 10 Oct", "10 Oct"},
      {fallbackFixups, 1, "Tues, 10 Oct", "Tues, 10 Oct"},
      {fallbackFixups, 1, " Tue, 10 Oct", " Tue, 10 Oct"},
      {fallbackFixups, 1, "T\xC3\xA9u, 10", "T\xC3\xA9u, 10"},
  };
  for (const RewriteCase& c : kCases) {
    const RewriteRule& rule = c.table()[c.row];
    // The rewrite works in place, so it gets a copy and `c.input` stays as it was for the checks
    // below.
    std::string text(c.input);
    const bool matched = applyRewrite(rule, text);
    // All cases share these two checks, so the pattern and input are printed to tell which one
    // failed; EXPECT lets the later cases still run.
    EXPECT_EQ(text, c.expected) << rule.pattern << " on \"" << c.input << "\"";
    // A changed text proves a match, but an unchanged one proves nothing: "10 Oct 2023" matches
    // "Oct" and gets "Oct" back. Such cases must set the flag, or the true result would fail here.
    EXPECT_EQ(matched, c.input != c.expected || c.matchedUnchanged)
        << rule.pattern << " on \"" << c.input << "\"";
  }
}

TEST(Rewrite, TablesApplyInOrderToEachOthersOutput) {
  struct Row {
    std::span<const RewriteRule> (*table)();
    std::string_view input;
    std::string_view expected;
  };
  // The first UTC row passes through five rules: UTC becomes +0000, "Tuesday, " goes, October
  // becomes Oct and " 24:" becomes " 00:"; the single-digit hour rule then finds nothing to pad.
  // In the +0100 row the text ends in ":00" after the first rule, so the bare-date rule leaves it
  // alone.
  const Row kRows[] = {
      {rfc3339Fixups, "2023-10-05", "2023-10-05T00:00:00+00:00"},
      {rfc3339Fixups, "2023-10-05T10:00:00+0100", "2023-10-05T10:00:00+01:00"},
      // Row 1 leaves "-05" at the end for row 2.
      {rfc3339Fixups, "10:00-0530-05", "10:00-05:30-05T00:00:00+00:00"},
      {rfc2822Fixups, "Tuesday, 10 October 2023 24:00:00 UTC",
       "10 Oct 2023 00:00:00 +0000"},
      {rfc2822Fixups, "Sat, 7 Oct 2023 9:05:00 -0000",
       "7 Oct 2023 09:05:00 +0000"},
      // Row 4 makes the hour two digits before row 5 looks for one.
      {rfc2822Fixups, "1 Jan 2023 24:00 5:", "1 Jan 2023 00:00 05:"},
      {fallbackFixups, "Tue, 10 Oct 2023 10:00:00 Z",
       "10 Oct 2023 10:00:00 +0000"},
  };
  for (const Row& r : kRows) {
    // Starts with other text, so a result that was appended to the old contents would show. It
    // must outlive the comparison, as the returned view may point into it.
    std::string storage = "left over";
    EXPECT_EQ(applyRewrites(r.table(), r.input, storage), r.expected)
        << r.input;
  }
}

// One input with the result expected from each of the three matchers.
struct DurationCase {
  std::string_view input;
  // "whole|hours|minutes|seconds|fraction", or "none".
  std::string_view hms;
  std::string_view minutesSeconds;
  std::string_view seconds;
};

// Flattens a match to one string, so a single comparison covers all groups and a failure prints
// them together. A match always gives four bars, so it can't be mistaken for "none".
std::string describe(const std::optional<DurationMatch>& m) {
  if (!m) return "none";
  std::string out(m->whole);
  // A group the pattern lacks is an empty view and leaves two bars side by side: 5:30 as minutes
  // and seconds gives "5:30||5|30|-".
  for (std::string_view part : {m->hours, m->minutes, m->seconds}) {
    out += "|";
    out += part;
  }
  out += "|";
  // A fraction that matched holds at least one digit, so "-" can only mean that there was none.
  out += m->fraction ? std::string(*m->fraction) : std::string("-");
  return out;
}

TEST(Rewrite, DurationPatternsFindTheLeftmostMatch) {
  // In "1:2:03" the minutes pattern fails at the 1, as a lone 2 is not two digits, and matches
  // "2:03" further on. "12:345" stops at "12:34", since nothing demands an end after the seconds.
  // "1." leaves out the dot, which belongs to the match only with a digit after it.
  const DurationCase kCases[] = {
      {"1:02:03", "1:02:03|1|02|03|-", "1:02||1|02|-", "1|||1|-"},
      {"1:02:03.5", "1:02:03.5|1|02|03|5", "1:02||1|02|-", "1|||1|-"},
      {"5:30", "none", "5:30||5|30|-", "5|||5|-"},
      {"5:30.25x", "none", "5:30.25||5|30|25", "5|||5|-"},
      {"x12.5", "none", "none", "12.5|||12|5"},
      {"1.", "none", "none", "1|||1|-"},
      {"1:2:03", "none", "2:03||2|03|-", "1|||1|-"},
      {"12:345", "none", "12:34||12|34|-", "12|||12|-"},
      {"1:02:034", "1:02:03|1|02|03|-", "1:02||1|02|-", "1|||1|-"},
      {"a 10:20:30:40", "10:20:30|10|20|30|-", "10:20||10|20|-", "10|||10|-"},
      {"1:2 3:04:05", "3:04:05|3|04|05|-", "3:04||3|04|-", "1|||1|-"},
      {"\xD9\xA1:\xD9\xA0\xD9\xA2", "none",
       "\xD9\xA1:\xD9\xA0\xD9\xA2||\xD9\xA1|\xD9\xA0\xD9\xA2|-",
       "\xD9\xA1|||\xD9\xA1|-"},
      {"\xC2\xB2:00", "none", "none", "00|||00|-"},
      {"\xFF"
       "1",
       "none", "none", "1|||1|-"},
      {"", "none", "none", "none"},
  };
  // The patterns are not anchored, so the shorter ones also match inside a longer duration:
  // 1:02:03 is "1:02" to the second and "1" to the third. Each input is therefore checked against
  // all three.
  for (const DurationCase& c : kCases) {
    EXPECT_EQ(describe(findDurationHms(c.input)), c.hms) << c.input;
    EXPECT_EQ(describe(findDurationMinutesSeconds(c.input)), c.minutesSeconds)
        << c.input;
    EXPECT_EQ(describe(findDurationSeconds(c.input)), c.seconds) << c.input;
  }
}

}  // namespace
}  // namespace feed::parser::util
