// Tests for the unsigned integer and double readers.
#include "platform/numbers/numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>  // std::errc
#include <vector>

namespace {

using platform::numbers::parseDecimal;
using platform::numbers::parseDecimalFloat;
using platform::numbers::parseDouble;
using platform::numbers::parseUnsigned32;
using platform::numbers::parseUnsigned64;

// Runs `parse` over an exact-size heap copy, so ASan sees any over-read.
template <typename F>
auto parseCopy(F parse, std::string_view text) {
  // A string literal's view has a terminating NUL right after it, which could hide a reader that
  // runs one byte too far. The vector ends at the last character, with no NUL behind it.
  std::vector<char> copy(text.begin(), text.end());
  // The copy dies on return, which is fine because the parsers return numbers by value, with
  // nothing that points into the text.
  return parse(std::string_view(copy.data(), copy.size()));
}

// One input with the expected answer of both widths, so that a number too big for 32 bits shows up
// as a refusal in one column and a value in the other.
struct UnsignedCase {
  std::string_view text;
  std::optional<uint32_t> as32;
  std::optional<uint64_t> as64;
};

TEST(ParseUnsigned, Table) {
  constexpr std::nullopt_t no = std::nullopt;
  // The rows around each maximum aim at the overflow test made before a digit is added. For 32
  // bits, 429496729 followed by 5 passes, since (4294967295 - 5) / 10 is 429496729; followed by 6
  // the bound drops to 429496728 and the text is refused. "18446744073709551620" fails for 64 bits
  // already because its first nineteen digits exceed the maximum divided by ten.
  const UnsignedCase cases[] = {
      {"0", 0, 0},
      {"7", 7, 7},
      {"90", 90, 90},
      {"007", 7, 7},
      {"+1", 1, 1},
      {"+0", 0, 0},
      {"4294967295", 4294967295u, 4294967295u},
      {"+4294967295", 4294967295u, 4294967295u},
      {"4294967296", no, 4294967296u},
      {"42949672950", no, 42949672950u},
      {"0000000000004294967295", 4294967295u, 4294967295u},
      {"18446744073709551615", no, UINT64_MAX},
      {"18446744073709551616", no, no},
      {"18446744073709551620", no, no},
      {"99999999999999999999", no, no},
      {"184467440737095516150", no, no},
      // Not the accepted form.
      {"", no, no},
      {"+", no, no},
      {"++1", no, no},
      {"+-1", no, no},
      {"-0", no, no},
      {"-1", no, no},
      {" 1", no, no},
      {"1 ", no, no},
      {"\t1", no, no},
      {"1,000", no, no},
      {"1_000", no, no},
      {"1.0", no, no},
      {"1e3", no, no},
      {"0x10", no, no},
      {"1:30", no, no},
      {"12a", no, no},
      {"\xD9\xA1", no, no},      // Arabic-Indic one: ASCII digits only
      {"\xEF\xBC\x91", no, no},  // fullwidth one
  };
  for (const UnsignedCase& c : cases) {
    // The checks below are shared by the whole table, so the trace is what names the failing row.
    SCOPED_TRACE(std::string(c.text));
    std::optional<uint32_t> got32 = parseCopy(parseUnsigned32, c.text);
    std::optional<uint64_t> got64 = parseCopy(parseUnsigned64, c.text);
    // Comparing the optionals themselves covers both outcomes: two empty ones are equal, and an
    // empty one differs from a present value, 0 included.
    EXPECT_EQ(got32, c.as32);
    EXPECT_EQ(got64, c.as64);
  }
}

struct DoubleCase {
  std::string_view text;
  std::optional<double> value;  // NaN means "parses as a NaN"
};

TEST(ParseDouble, Table) {
  constexpr std::nullopt_t no = std::nullopt;
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  // The out-of-range rows check which way the range was left, which the sign of the exponent alone
  // can't tell. In "0.00001e314" there is one digit before the point, five leading zeros and an
  // exponent of 314: 1 - 5 + 314 is 310, above zero, so the result is an infinity. "1e-400" gives
  // 1 - 0 - 400, which is negative, so the result is a zero.
  const DoubleCase cases[] = {
      {"0", 0.0},
      {"4.5", 4.5},
      {"+4.5", 4.5},
      {"-4.5", -4.5},
      {"10", 10.0},
      {"007.250", 7.25},
      {"5.", 5.0},
      {".5", 0.5},
      {"-.5", -0.5},
      {"1e3", 1000.0},
      {"1E3", 1000.0},
      {"1e+3", 1000.0},
      {"2.5e-3", 0.0025},
      {"0.1", 0.1},
      {"3.14159265358979323846264338327950288", 3.141592653589793},
      {"1.7976931348623157e308", std::numeric_limits<double>::max()},
      {"4.9e-324", std::numeric_limits<double>::denorm_min()},
      {"2.2250738585072014e-308", std::numeric_limits<double>::min()},
      // Beyond the range: an infinity or a zero, keeping the sign.
      {"1.7976931348623159e308", inf},
      {"1e400", inf},
      {"-1e400", -inf},
      {"123456789e99999999999999999999", inf},
      {"0.000001e-320", 0.0},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"0.0000000000000000000000000000001e-300", 0.0},
      {"1000000000000000000000000000000e-400", 0.0},
      {"0.00001e314", inf},
      // Words, in any letter case, with a sign.
      {"inf", inf},
      {"INF", inf},
      {"+Inf", inf},
      {"-inf", -inf},
      {"infinity", inf},
      {"-InFiNiTy", -inf},
      {"nan", nan},
      {"NaN", nan},
      {"-nan", nan},
      {"+NAN", nan},
      // Not decimal notation.
      {"", no},
      {"+", no},
      {"-", no},
      {".", no},
      {"+.", no},
      {"e3", no},
      {"1e", no},
      {"1e+", no},
      {"1.5.2", no},
      {"++1", no},
      {"+-1", no},
      {"--1", no},
      {" 4.5", no},
      {"4.5 ", no},
      {"4.5\n", no},
      {"4,5", no},
      {"1_000", no},
      {"0x1p3", no},
      {"0x10", no},
      {"in", no},
      {"infin", no},
      {"infinityy", no},
      {"nan(1)", no},
      {"nan()", no},
      {"nana", no},
      {"- inf", no},
      {"4.5f", no},
      {"\xD9\xA4", no},  // Arabic-Indic four
  };
  for (const DoubleCase& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    std::optional<double> got = parseCopy(parseDouble, c.text);
    // Has to be an ASSERT: the lines below dereference both optionals, which is valid only once
    // they are known to agree on holding a value.
    ASSERT_EQ(got.has_value(), c.value.has_value());
    if (!got) continue;
    // A NaN compares unequal to itself, so EXPECT_EQ would fail even on the right answer. The sign
    // of a NaN is not checked.
    if (std::isnan(*c.value)) {
      EXPECT_TRUE(std::isnan(*got)) << *got;
    } else {
      // Exact equality, with no tolerance: a result one unit off in the last place is a failure.
      EXPECT_EQ(*got, *c.value);
      // Needed beside the equality because -0.0 == 0.0 holds; without it "-1e-400" could lose its
      // sign unnoticed.
      EXPECT_EQ(std::signbit(*got), std::signbit(*c.value));
    }
  }
}

TEST(ParseDouble, RoundTripsShortestForms) {
  // Values whose shortest decimal form has to round to exactly themselves.
  const double values[] = {0.1,   0.2,    0.3,    1.0 / 3.0, 2.0 / 3.0,
                           1e23,  5e-324, 1e-300, 123.456,   9007199254740993.0,
                           1e308, 4.35,   0.035,  2.675};
  // The literals are themselves rounded: 9007199254740993 is 2^53 + 1, which a double can't hold,
  // so that entry is tested as 9007199254740992.
  for (double v : values) {
    char buffer[64];
    // Without a format or precision, to_chars writes the shortest text that reads back as the same
    // double, so a correctly rounding parser must return exactly `v`.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    ASSERT_EQ(ec, std::errc());
    // to_chars adds no terminating NUL, so the string is built from the end pointer it returns.
    std::string text(buffer, end);
    // An empty optional is unequal to a plain double, so a refused text fails here too.
    EXPECT_EQ(parseDouble(text), v) << text;
    EXPECT_EQ(parseDouble("-" + text), -v) << text;
  }
}

// The shape-checked core that the JSON reader and the date fractions use:
// the same results from std::from_chars and from the strtod/strtof form of
// builds whose library lacks it.
TEST(ParseDecimal, Table) {
  struct Case {
    std::string_view text;
    std::optional<double> value;  // nothing: no number
    // Defaults to false so that rows within the range can leave it out.
    bool outOfRange = false;
  };
  // The two out-of-range rows carry 0.0 just to make the optional non-empty: the text must still
  // be recognized as a number. "+1" is refused here although parseDouble takes it, since
  // parseDouble strips the sign before calling this core.
  const Case cases[] = {
      {"1.5", 1.5},
      {"-2e3", -2000.0},
      {"0.1", 0.1},
      {"5e-324", 5e-324},
      {"1e400", 0.0, true},
      {"1e-400", 0.0, true},
      {"", std::nullopt},
      {"+1", std::nullopt},    // strtod alone would take
                               // the sign
      {" 1", std::nullopt},    // and the white space
      {"0x10", std::nullopt},  // and hexadecimal
      {"1e", std::nullopt},
      {"inf", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    const auto got = parseCopy(parseDecimal, c.text);
    ASSERT_EQ(got.has_value(), c.value.has_value());
    if (!got) continue;
    EXPECT_EQ(got->outOfRange, c.outOfRange);
    // `value` is unspecified once the range was left, so comparing it would test an accident of
    // the library in use.
    if (!c.outOfRange) {
      EXPECT_EQ(got->value, *c.value);
    }
  }
  const auto third = parseDecimalFloat("0.3333333333333333");
  ASSERT_TRUE(third.has_value());
  EXPECT_EQ(third->value, 1.0f / 3.0f);
  // 1e39 fits a double but exceeds the largest float, about 3.4e38, so this shows that the range
  // applied is the float's own.
  EXPECT_TRUE(parseDecimalFloat("1e39")->outOfRange);
}

}  // namespace
