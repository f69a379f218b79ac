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
constexpr bool isAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Whether `text` (at least as long as `pattern`) starts with `pattern`,
// where 'd' stands for an ASCII digit and 'M' for any byte.
bool startsWithShape(std::string_view text, std::string_view pattern) {
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char p = pattern[i];
    if (p == 'd' ? !isAsciiDigit(text[i]) : p != 'M' && text[i] != p) {
      return false;
    }
  }
  return true;
}

// The text that the RFC 2822 repairs make of `trimmed` when it is an RSS
// date in the usual form, "Thu, 01 Jan 2026 08:00:00 +0000" (the day name
// and its comma optional; the zone a numeric offset or up to five ASCII
// letters), or nothing. For such a text every repair is known in advance:
// the only one that applies drops the leading day name with its comma (no
// "UTC", no final "-0000", a month name without letters after it, a
// two-digit hour that is not 24, no day name elsewhere before a comma), so
// the rules need not be searched for.
std::optional<std::string_view> usualRssDate(std::string_view trimmed) {
  std::string_view rest = trimmed;
  if (rest.size() > 5 && rest[3] == ',' && rest[4] == ' ' &&
      isDayNameAt(rest, 0)) {
    rest.remove_prefix(5);
  }
  constexpr std::string_view kShape = "dd MMM dddd dd:dd:dd ";
  if (rest.size() <= kShape.size() || rest.size() > kShape.size() + 5 ||
      !startsWithShape(rest, kShape) || !isMonthNameAt(rest, 3) ||
      (rest[12] == '2' && rest[13] == '4')) {
    return std::nullopt;
  }
  const std::string_view zone = rest.substr(kShape.size());
  if (zone.size() == 5 && (zone[0] == '+' || zone[0] == '-') &&
      startsWithShape(zone.substr(1), "dddd")) {
    if (zone == "-0000") return std::nullopt;
    return rest;
  }
  for (const char c : zone) {
    if (!isAsciiLetter(c)) return std::nullopt;
  }
  if (zone.find("UTC") != std::string_view::npos) return std::nullopt;
  return rest;
}

// Whether `trimmed` is an RFC 3339 date-time in the usual form,
// "2026-01-01T06:00:00Z" (a fraction of a second optional, the offset Z or
// a sign, two digits, a colon and two digits). On such a text the repairs
// do nothing: every sign is followed by two digits and then no digit, and
// it does not end in a sign and two digits.
bool isUsualRfc3339(std::string_view trimmed) {
  constexpr std::string_view kShape = "dddd-dd-ddTdd:dd:dd";
  if (trimmed.size() < kShape.size() + 1 || !startsWithShape(trimmed, kShape)) {
    return false;
  }
  size_t pos = kShape.size();
  if (trimmed[pos] == '.') {
    const size_t digits = ++pos;
    while (pos < trimmed.size() && isAsciiDigit(trimmed[pos])) ++pos;
    if (pos == digits) return false;
  }
  const std::string_view zone = trimmed.substr(pos);
  if (zone == "Z") return true;
  return zone.size() == 6 && (zone[0] == '+' || zone[0] == '-') &&
         startsWithShape(zone.substr(1), "dd:dd");
}

// parseRfc3339Timestamp of a text without white space around it.
std::optional<model::Timestamp> rfc3339Trimmed(std::string_view trimmed) {
  // The usual form needs no repair; one that the strict reader still
  // refuses takes the whole way, which reads it the same and goes on.
  if (isUsualRfc3339(trimmed)) {
    if (auto instant = platform::datetime::parseRfc3339(trimmed)) {
      return toTimestamp(instant);
    }
  }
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

}  // namespace

std::optional<model::Timestamp> parseRfc3339Timestamp(std::string_view text) {
  return rfc3339Trimmed(platform::unicode::trimWhiteSpace(text));
}

std::optional<model::Timestamp> parseRfc2822Timestamp(std::string_view text) {
  const std::string_view trimmed = platform::unicode::trimWhiteSpace(text);
  // Most RSS dates: no RFC 3339 reading (it wants a digit first) and no
  // search for repairs. One that still fails takes the whole way below,
  // which reads it exactly as this would and then tries the rest.
  if (const auto usual = usualRssDate(trimmed)) {
    if (auto instant = platform::datetime::parseRfc2822(*usual)) {
      return toTimestamp(instant);
    }
  }
  if (auto timestamp = rfc3339Trimmed(trimmed)) return timestamp;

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

std::optional<model::Duration> parseDuration(std::string_view text) {
  // Minutes and seconds come before a bare number: podcast feeds often write
  // "5:30", which must not read as 5 seconds.
  if (auto match = findDurationHms(text)) return toDuration(*match);
  if (auto match = findDurationMinutesSeconds(text)) return toDuration(*match);
  if (auto match = findDurationSeconds(text)) return toDuration(*match);
  return std::nullopt;
}

}  // namespace feed::parser::util
