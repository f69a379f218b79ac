// Date, time and duration readers for feed values: each repairs the text
// with a short ordered table of rewrites and hands it to a strict parser.
#include "feed/parser/util/dates.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "feed/model/feed.h"
#include "feed/parser/util/rewrite.h"
#include "platform/datetime/datetime.h"
#include "platform/numbers/numbers.h"
#include "platform/unicode/unicode.h"

namespace feed::parser::util {

namespace {

std::optional<model::Timestamp> toTimestamp(
    std::optional<platform::datetime::Instant> instant) {
  if (!instant) return std::nullopt;
  return model::Timestamp{instant->seconds, instant->nanos};
}

// The value of a run of decimal digits of any script; nothing when it does
// not fit 64 bits.
std::optional<uint64_t> digitValue(std::string_view digits) {
  uint64_t value = 0;
  size_t pos = 0;
  while (pos < digits.size()) {
    const int digit = platform::unicode::decimalDigitValue(
        platform::unicode::decodeUtf8(digits, pos));
    if (digit < 0) return std::nullopt;
    if (value >
        (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(digit)) /
            10) {
      return std::nullopt;
    }
    value = value * 10 + static_cast<uint64_t>(digit);
  }
  return value;
}

// truncate((v / 10^k) * 1000) in single precision, where the fraction has k
// digits of value v: float rounding can make it 1000 (0.9999999999 gives
// 1000), which the caller carries into the seconds. A not-a-number result
// (a fraction so long that both v and 10^k overflow) counts as 0.
uint64_t fractionMilliseconds(std::string_view fraction) {
  std::string ascii;  // the number reader takes ASCII digits only
  ascii.reserve(fraction.size());
  size_t digits = 0;
  for (size_t pos = 0; pos < fraction.size(); ++digits) {
    const int d = platform::unicode::decimalDigitValue(
        platform::unicode::decodeUtf8(fraction, pos));
    ascii.push_back(static_cast<char>('0' + (d < 0 ? 0 : d)));
  }
  // Digit strings beyond the float range read as infinity.
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  auto asFloat = [&](std::string_view text) {
    const auto read = platform::numbers::parseDecimalFloat(text);
    if (!read) return 0.0f;
    return read->outOfRange ? kInfinity : read->value;
  };
  const float value = asFloat(ascii);
  const float scale = asFloat("1e" + std::to_string(digits));
  const float ms = value / scale * 1000.0f;
  if (!(ms > 0)) return 0;
  if (ms >= 18446744073709551616.0f) {
    return std::numeric_limits<uint64_t>::max();
  }
  return static_cast<uint64_t>(ms);
}

bool addTo(uint64_t& total, uint64_t value) {
  if (value > std::numeric_limits<uint64_t>::max() - total) return false;
  total += value;
  return true;
}

bool multiplyAdd(uint64_t& total, uint64_t value, uint64_t factor) {
  if (factor != 0 && value > std::numeric_limits<uint64_t>::max() / factor) {
    return false;
  }
  return addTo(total, value * factor);
}

std::optional<model::Duration> toDuration(const DurationMatch& match) {
  uint64_t seconds = 0;
  const std::string_view parts[] = {match.hours, match.minutes, match.seconds};
  constexpr uint64_t kFactors[] = {3600, 60, 1};
  for (size_t i = 0; i < 3; ++i) {
    if (parts[i].empty()) continue;
    const auto value = digitValue(parts[i]);
    if (!value || !multiplyAdd(seconds, *value, kFactors[i])) {
      return std::nullopt;
    }
  }
  uint64_t ms = match.fraction ? fractionMilliseconds(*match.fraction) : 0;
  if (!addTo(seconds, ms / 1000)) return std::nullopt;
  return model::Duration{seconds, static_cast<uint32_t>(ms % 1000 * 1'000'000)};
}

constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// A duration of the usual form, as podcast feeds write it: "h:mm:ss",
// "m:ss" or a number of seconds, in ASCII digits and nothing else, with at
// most nine digits before the first colon; nothing for any other text. On
// such a text the matchers find the whole text, as hours, minutes and
// seconds, as minutes and seconds, or as seconds, with no fraction, and no
// sum of its parts can overflow.
std::optional<model::Duration> usualDuration(std::string_view text) {
  uint64_t seconds = 0;
  size_t pos = 0;
  for (; pos < text.size() && isAsciiDigit(text[pos]); ++pos) {
    if (pos == 9) return std::nullopt;
    seconds = seconds * 10 + static_cast<uint64_t>(text[pos] - '0');
  }
  if (pos == 0) return std::nullopt;
  for (int groups = 0; pos < text.size(); ++groups) {
    if (groups == 2 || text.size() - pos < 3 || text[pos] != ':' ||
        !isAsciiDigit(text[pos + 1]) || !isAsciiDigit(text[pos + 2])) {
      return std::nullopt;
    }
    seconds = seconds * 60 + static_cast<uint64_t>((text[pos + 1] - '0') * 10 +
                                                   (text[pos + 2] - '0'));
    pos += 3;
  }
  return model::Duration{seconds, 0};
}

// An RSS date in the usual form, "Thu, 01 Jan 2026 08:00:00 +0000" (see
// parseUsualRfc2822: the day name and its comma optional, a day of one or two
// digits, seconds optional), read as the whole way below reads it, or
// nothing. On such a text the only repair that applies drops a leading
// capitalised day name with its comma, so its day is not checked: no other
// ", " follows a day name, a final "-0000" becomes "+0000" (the same zero
// offset), no "UTC" or month name with letters after it, a two-digit hour
// (24 the strict reader refuses), and no " d:" or leading day name without a
// comma. Its first four bytes are never four digits, so no RFC 3339 or
// W3C-DTF reading takes it first. It starts and ends with a letter or digit,
// so trimming white space leaves it as it is.
std::optional<model::Timestamp> usualRssDate(std::string_view text) {
  if (text.size() > 5 && text[3] == ',' && text[4] == ' ' &&
      isDayNameAt(text, 0)) {
    text.remove_prefix(5);
  }
  return toTimestamp(platform::datetime::parseUsualRfc2822(text));
}

// An RFC 3339 date-time in the usual form (see parseUsualRfc3339), or
// nothing. On such a text the repairs do nothing: every sign is followed by
// two digits and then no digit, and it does not end in a sign and two
// digits. It starts with a digit and ends with "Z" or a digit, so trimming
// white space leaves it as it is.
std::optional<model::Timestamp> usualRfc3339Date(std::string_view text) {
  return toTimestamp(platform::datetime::parseUsualRfc3339(text));
}

// parseRfc3339Timestamp of a text without white space around it, by the
// whole way: the repairs, then the strict readers.
std::optional<model::Timestamp> rfc3339Repaired(std::string_view trimmed) {
  // An RFC 3339 date starts with an ASCII digit, and no repair changes the
  // first character (each replacement starts with the text it replaces):
  // an RSS date such as "Mon, 02 Jan 2006" is turned away at once.
  if (trimmed.empty() || trimmed[0] < '0' || trimmed[0] > '9') {
    return std::nullopt;
  }
  std::string storage;
  const std::string_view repaired = platform::unicode::trimWhiteSpace(
      applyRewrites(rfc3339Fixups(), trimmed, storage));
  if (auto instant = platform::datetime::parseRfc3339(repaired)) {
    return toTimestamp(instant);
  }
  // W3C-DTF, which Dublin Core dates and many JSON Feeds write: minutes
  // without seconds, a year or a month alone, no offset. Its times take the
  // offset repair; a year and month ("2023-10") must be read as written,
  // since the bare-date repair would make it "2023-10T00:00:00+00:00".
  if (auto instant = platform::datetime::parseW3cDtf(repaired)) {
    return toTimestamp(instant);
  }
  return toTimestamp(platform::datetime::parseW3cDtf(trimmed));
}

// parseRfc2822Timestamp of a text without white space around it, by the
// whole way: RFC 3339 first (many feeds use it), then the RFC 2822 repairs,
// then the fixed format.
std::optional<model::Timestamp> rssDateRepaired(std::string_view trimmed) {
  if (auto timestamp = rfc3339Repaired(trimmed)) return timestamp;

  std::string storage;
  if (auto instant = platform::datetime::parseRfc2822(
          applyRewrites(rfc2822Fixups(), trimmed, storage))) {
    return toTimestamp(instant);
  }

  // The last attempt starts again from the trimmed text, not from the output
  // of the RFC 2822 repairs.
  return toTimestamp(platform::datetime::parseWithFormat(
      applyRewrites(fallbackFixups(), trimmed, storage),
      "%d %b %Y %H:%M:%S %z"));
}

}  // namespace

// Most dates are of the usual form, which needs neither trimming nor a
// search for repairs; any other text takes the whole way.

std::optional<model::Timestamp> parseRfc3339Timestamp(std::string_view text) {
  if (auto timestamp = usualRfc3339Date(text)) return timestamp;
  const std::string_view trimmed = platform::unicode::trimWhiteSpace(text);
  if (trimmed.size() != text.size()) {
    if (auto timestamp = usualRfc3339Date(trimmed)) return timestamp;
  }
  return rfc3339Repaired(trimmed);
}

std::optional<model::Timestamp> parseRfc2822Timestamp(std::string_view text) {
  if (auto timestamp = usualRssDate(text)) return timestamp;
  const std::string_view trimmed = platform::unicode::trimWhiteSpace(text);
  if (trimmed.size() != text.size()) {
    if (auto timestamp = usualRssDate(trimmed)) return timestamp;
  }
  // The two usual forms are apart: this one starts with four digits.
  if (auto timestamp = usualRfc3339Date(trimmed)) return timestamp;
  return rssDateRepaired(trimmed);
}

std::optional<model::Timestamp> detail::parseRfc3339TimestampByRepairs(
    std::string_view text) {
  return rfc3339Repaired(platform::unicode::trimWhiteSpace(text));
}

std::optional<model::Timestamp> detail::parseRfc2822TimestampByRepairs(
    std::string_view text) {
  return rssDateRepaired(platform::unicode::trimWhiteSpace(text));
}

std::optional<model::Duration> parseDuration(std::string_view text) {
  if (auto duration = usualDuration(text)) return duration;
  return detail::parseDurationByMatchers(text);
}

std::optional<model::Duration> detail::parseDurationByMatchers(
    std::string_view text) {
  // Minutes and seconds come before a bare number: podcast feeds often write
  // "5:30", which must not read as 5 seconds.
  if (auto match = findDurationHms(text)) return toDuration(*match);
  if (auto match = findDurationMinutesSeconds(text)) return toDuration(*match);
  if (auto match = findDurationSeconds(text)) return toDuration(*match);
  return std::nullopt;
}

}  // namespace feed::parser::util
