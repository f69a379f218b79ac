// Hand-written leftmost-first matchers for the date repair and duration
// patterns. Each runs in time linear in the text: the patterns are fixed, so
// the backtracking a general engine would do is worked out once here (see
// the notes at each matcher) instead of being repeated per call.
#include "feed/parser/util/rewrite.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/unicode/unicode.h"

namespace feed::parser::util {

namespace {

constexpr size_t npos = std::string_view::npos;

// The byte length of the code point at `pos` when it is a decimal digit
// (General_Category Nd), else 0.
size_t digitLength(std::string_view text, size_t pos) {
  if (pos >= text.size()) return 0;
  const auto byte = static_cast<unsigned char>(text[pos]);
  if (byte < 0x80) return byte >= '0' && byte <= '9' ? 1 : 0;
  size_t next = pos;
  const char32_t cp = platform::unicode::decodeUtf8(text, next);
  if (cp == platform::unicode::kInvalid) return 0;
  return platform::unicode::decimalDigitValue(cp) >= 0 ? next - pos : 0;
}

// The end of the run of decimal digits that starts at `pos`.
size_t digitRunEnd(std::string_view text, size_t pos) {
  while (size_t n = digitLength(text, pos)) pos += n;
  return pos;
}

// The end of exactly `count` decimal digits at `pos`, or npos.
size_t digitsEnd(std::string_view text, size_t pos, int count) {
  for (int i = 0; i < count; ++i) {
    const size_t n = digitLength(text, pos);
    if (n == 0) return npos;
    pos += n;
  }
  return pos;
}

// The position after the code point at `pos` (one byte for invalid UTF-8).
size_t nextCodePoint(std::string_view text, size_t pos) {
  if (static_cast<unsigned char>(text[pos]) < 0x80) return pos + 1;
  platform::unicode::decodeUtf8(text, pos);
  return pos;
}

constexpr bool isLowerAscii(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool isAlphaAscii(char c) {
  return isLowerAscii(c) || (c >= 'A' && c <= 'Z');
}

Match makeMatch(size_t begin, size_t end) {
  Match m;
  m.groups[0] = Span{begin, end};
  return m;
}

// (\+|-)(\d{2})(\d{2}): a sign and four digits; each start is tried once.
std::optional<Match> findOffsetWithoutColon(std::string_view text) {
  // Dates are short: a plain loop, where a library search costs more.
  for (size_t pos = 0; pos < text.size(); ++pos) {
    if (text[pos] != '+' && text[pos] != '-') continue;
    const size_t middle = digitsEnd(text, pos + 1, 2);
    if (middle == npos) continue;
    const size_t end = digitsEnd(text, middle, 2);
    if (end == npos) continue;
    Match m = makeMatch(pos, end);
    m.groups[1] = Span{pos, pos + 1};
    m.groups[2] = Span{pos + 1, middle};
    m.groups[3] = Span{middle, end};
    return m;
  }
  return std::nullopt;
}

// -\d{2}$: the text ends in "-" and two digits. Walking forward by code
// points finds the last three as a forward regex scan would see them.
std::optional<Match> findFinalDay(std::string_view text) {
  size_t last[3] = {npos, npos, npos};
  for (size_t pos = 0; pos < text.size(); pos = nextCodePoint(text, pos)) {
    last[0] = last[1];
    last[1] = last[2];
    last[2] = pos;
  }
  if (last[0] == npos || text[last[0]] != '-') return std::nullopt;
  if (digitsEnd(text, last[1], 2) != text.size()) return std::nullopt;
  return makeMatch(last[0], text.size());
}

// (UTC|-0000$): whichever alternative starts first; at one start "UTC" is
// tried before "-0000$", but the two cannot start at the same place.
std::optional<Match> findUtcOrFinalMinusZero(std::string_view text) {
  size_t begin = text.find("UTC");
  size_t end = begin == npos ? npos : begin + 3;
  constexpr std::string_view kMinusZero = "-0000";
  if (text.size() >= kMinusZero.size() &&
      text.substr(text.size() - kMinusZero.size()) == kMinusZero &&
      text.size() - kMinusZero.size() < begin) {
    begin = text.size() - kMinusZero.size();
    end = text.size();
  }
  if (begin == npos) return std::nullopt;
  Match m = makeMatch(begin, end);
  m.groups[1] = m.groups[0];
  return m;
}

// Three bytes as one number, so that a name is found with one comparison.
constexpr uint32_t threeBytes(std::string_view s, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(s[at])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2]));
}

template <size_t N>
constexpr std::array<uint32_t, N> keysOf(
    const std::array<std::string_view, N>& names) {
  std::array<uint32_t, N> keys{};
  for (size_t i = 0; i < N; ++i) keys[i] = threeBytes(names[i], 0);
  return keys;
}

// The start of one of the three-letter names of `keys` at `pos`, if any.
// This runs at every position of every RSS date.
template <size_t N>
bool startsWithName(std::string_view text, size_t pos,
                    const std::array<uint32_t, N>& keys) {
  if (text.size() - pos < 3) return false;
  const uint32_t here = threeBytes(text, pos);
  bool found = false;
  for (const uint32_t key : keys) found |= here == key;
  return found;
}

constexpr std::array<uint32_t, 7> kDayNames =
    keysOf<7>({"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"});
constexpr std::array<uint32_t, 12> kMonthNames =
    keysOf<12>({"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep",
                "Oct", "Nov", "Dec"});

// (Sun|Mon|Tue|Wed|Thu|Fri|Sat)[a-z]*, : giving back letters of [a-z]*
// cannot help, since ", " does not start with a letter, so the run is taken
// whole. Starts are capitalised, so no run is walked twice.
std::optional<Match> findDayName(std::string_view text) {
  for (size_t pos = 0; pos + 3 <= text.size(); ++pos) {
    if (!startsWithName(text, pos, kDayNames)) continue;
    size_t end = pos + 3;
    while (end < text.size() && isLowerAscii(text[end])) ++end;
    if (text.substr(end, 2) != ", ") continue;
    Match m = makeMatch(pos, end + 2);
    m.groups[1] = Span{pos, pos + 3};
    return m;
  }
  return std::nullopt;
}

// (Jan|...|Dec)[a-z]*: the first month abbreviation and the letters after it.
std::optional<Match> findMonthName(std::string_view text) {
  for (size_t pos = 0; pos + 3 <= text.size(); ++pos) {
    if (!startsWithName(text, pos, kMonthNames)) continue;
    size_t end = pos + 3;
    while (end < text.size() && isLowerAscii(text[end])) ++end;
    Match m = makeMatch(pos, end);
    m.groups[1] = Span{pos, pos + 3};
    return m;
  }
  return std::nullopt;
}

// " 24:"
std::optional<Match> findHour24(std::string_view text) {
  const size_t pos = text.find(" 24:");
  if (pos == npos) return std::nullopt;
  return makeMatch(pos, pos + 4);
}

// " ([0-9]):"
std::optional<Match> findSingleDigitHour(std::string_view text) {
  for (size_t pos = text.find(' '); pos != npos;
       pos = text.find(' ', pos + 1)) {
    if (pos + 2 < text.size() && text[pos + 1] >= '0' && text[pos + 1] <= '9' &&
        text[pos + 2] == ':') {
      Match m = makeMatch(pos, pos + 3);
      m.groups[1] = Span{pos + 1, pos + 2};
      return m;
    }
  }
  return std::nullopt;
}

// " Z$"
std::optional<Match> findFinalZ(std::string_view text) {
  if (text.size() < 2 || text.substr(text.size() - 2) != " Z") {
    return std::nullopt;
  }
  return makeMatch(text.size() - 2, text.size());
}

// "^[[:alpha:]]{3}, "
std::optional<Match> findLeadingDayName(std::string_view text) {
  if (text.size() < 5 || !isAlphaAscii(text[0]) || !isAlphaAscii(text[1]) ||
      !isAlphaAscii(text[2]) || text[3] != ',' || text[4] != ' ') {
    return std::nullopt;
  }
  return makeMatch(0, 5);
}

// ^(Sun|Mon|Tue|Wed|Thu|Fri|Sat)[a-z]* ([0-9]): as findDayName, at the
// start only, for a day name written without its comma and followed by the
// day. A comma after white space or a comment ("Thu (x), 16 Feb") is RFC
// 2822's own syntax and is left to it.
std::optional<Match> findLeadingDayNameWithoutComma(std::string_view text) {
  if (!startsWithName(text, 0, kDayNames)) return std::nullopt;
  size_t end = 3;
  while (end < text.size() && isLowerAscii(text[end])) ++end;
  if (end + 1 >= text.size() || text[end] != ' ' || text[end + 1] < '0' ||
      text[end + 1] > '9') {
    return std::nullopt;
  }
  Match m = makeMatch(0, end + 2);
  m.groups[1] = Span{0, 3};
  m.groups[2] = Span{end + 1, end + 2};
  return m;
}

constexpr RewriteRule kRfc3339Fixups[] = {
    {"(\\+|-)(\\d{2})(\\d{2})", findOffsetWithoutColon, "${1}${2}:${3}"},
    {"-\\d{2}$", findFinalDay, "${0}T00:00:00+00:00"},
};

constexpr RewriteRule kRfc2822Fixups[] = {
    {"(UTC|-0000$)", findUtcOrFinalMinusZero, "+0000"},
    {"(Sun|Mon|Tue|Wed|Thu|Fri|Sat)[a-z]*, ", findDayName, ""},
    {"(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)[a-z]*", findMonthName,
     "$1"},
    {" 24:", findHour24, " 00:"},
    {" ([0-9]):", findSingleDigitHour, " 0${1}:"},
    // A day name without its comma (one with it is gone by now); like that
    // one, it is dropped without being checked against the date.
    {"^(Sun|Mon|Tue|Wed|Thu|Fri|Sat)[a-z]* ([0-9])",
     findLeadingDayNameWithoutComma, "${2}"},
};

constexpr RewriteRule kFallbackFixups[] = {
    {" Z$", findFinalZ, " +0000"},
    {"^[[:alpha:]]{3}, ", findLeadingDayName, ""},
};

// Expands $N and ${N} (N a single digit 0 to 3) in `replacement`; a group
// that did not take part inserts nothing. The replacements are fixed, so no
// other "$" form occurs.
std::string expand(std::string_view replacement, std::string_view text,
                   const Match& match) {
  std::string out;
  for (size_t i = 0; i < replacement.size(); ++i) {
    const char c = replacement[i];
    size_t group = npos;
    if (c == '$' && i + 1 < replacement.size()) {
      if (replacement[i + 1] >= '0' && replacement[i + 1] <= '3') {
        group = static_cast<size_t>(replacement[i + 1] - '0');
        i += 1;
      } else if (replacement[i + 1] == '{' && i + 3 < replacement.size() &&
                 replacement[i + 2] >= '0' && replacement[i + 2] <= '3' &&
                 replacement[i + 3] == '}') {
        group = static_cast<size_t>(replacement[i + 2] - '0');
        i += 3;
      }
    }
    if (group == npos) {
      out.push_back(c);
    } else if (const Span& span = match.groups[group]; span.matched()) {
      out.append(text.substr(span.begin, span.end - span.begin));
    }
  }
  return out;
}

// Finishes a duration match whose seconds group ends at `end`: the optional
// (\.(?P<f>\d+))? is taken whenever a dot and at least one digit follow, with
// the whole digit run (greedy).
DurationMatch finishDuration(std::string_view text, size_t begin, size_t end) {
  DurationMatch match;
  if (end < text.size() && text[end] == '.' && digitLength(text, end + 1)) {
    const size_t fractionEnd = digitRunEnd(text, end + 1);
    match.fraction = text.substr(end + 1, fractionEnd - end - 1);
    end = fractionEnd;
  }
  match.whole = text.substr(begin, end - begin);
  return match;
}

// Tries `matchAt` at the start of each digit run, leftmost first. Every
// pattern here begins with \d+, which at any start inside a run takes the
// rest of that run; what follows the run decides the match, so a start
// inside a run succeeds exactly when the run's first position does, and the
// first position is the leftmost.
template <typename MatchAt>
std::optional<DurationMatch> findAtDigitRuns(std::string_view text,
                                             MatchAt matchAt) {
  size_t pos = 0;
  while (pos < text.size()) {
    if (digitLength(text, pos) == 0) {
      pos = nextCodePoint(text, pos);
      continue;
    }
    const size_t runEnd = digitRunEnd(text, pos);
    if (auto match = matchAt(pos, runEnd)) return match;
    pos = runEnd;
  }
  return std::nullopt;
}

}  // namespace

std::span<const RewriteRule> rfc3339Fixups() { return kRfc3339Fixups; }
std::span<const RewriteRule> rfc2822Fixups() { return kRfc2822Fixups; }
std::span<const RewriteRule> fallbackFixups() { return kFallbackFixups; }

bool applyRewrite(const RewriteRule& rule, std::string& text) {
  const auto match = rule.find(text);
  if (!match) return false;
  const Span whole = match->groups[0];
  const std::string replacement = expand(rule.replacement, text, *match);
  text.replace(whole.begin, whole.end - whole.begin, replacement);
  return true;
}

std::string_view applyRewrites(std::span<const RewriteRule> rules,
                               std::string_view text, std::string& storage) {
  std::string_view current = text;
  bool owned = false;
  for (const RewriteRule& rule : rules) {
    const auto match = rule.find(current);
    if (!match) continue;
    const Span whole = match->groups[0];
    const std::string replacement = expand(rule.replacement, current, *match);
    if (current.substr(whole.begin, whole.end - whole.begin) == replacement) {
      continue;
    }
    if (!owned && whole.begin == 0 && replacement.empty()) {
      current.remove_prefix(whole.end);
      continue;
    }
    if (!owned) {
      storage.assign(current);
      owned = true;
    }
    storage.replace(whole.begin, whole.end - whole.begin, replacement);
    current = storage;
  }
  return current;
}

std::optional<DurationMatch> findDurationHms(std::string_view text) {
  return findAtDigitRuns(
      text,
      [text](size_t begin, size_t hoursEnd) -> std::optional<DurationMatch> {
        if (hoursEnd >= text.size() || text[hoursEnd] != ':')
          return std::nullopt;
        const size_t minutesEnd = digitsEnd(text, hoursEnd + 1, 2);
        if (minutesEnd == npos || minutesEnd >= text.size() ||
            text[minutesEnd] != ':') {
          return std::nullopt;
        }
        const size_t secondsEnd = digitsEnd(text, minutesEnd + 1, 2);
        if (secondsEnd == npos) return std::nullopt;
        DurationMatch match = finishDuration(text, begin, secondsEnd);
        match.hours = text.substr(begin, hoursEnd - begin);
        match.minutes = text.substr(hoursEnd + 1, minutesEnd - hoursEnd - 1);
        match.seconds =
            text.substr(minutesEnd + 1, secondsEnd - minutesEnd - 1);
        return match;
      });
}

std::optional<DurationMatch> findDurationMinutesSeconds(std::string_view text) {
  return findAtDigitRuns(
      text,
      [text](size_t begin, size_t minutesEnd) -> std::optional<DurationMatch> {
        if (minutesEnd >= text.size() || text[minutesEnd] != ':') {
          return std::nullopt;
        }
        const size_t secondsEnd = digitsEnd(text, minutesEnd + 1, 2);
        if (secondsEnd == npos) return std::nullopt;
        DurationMatch match = finishDuration(text, begin, secondsEnd);
        match.minutes = text.substr(begin, minutesEnd - begin);
        match.seconds =
            text.substr(minutesEnd + 1, secondsEnd - minutesEnd - 1);
        return match;
      });
}

std::optional<DurationMatch> findDurationSeconds(std::string_view text) {
  return findAtDigitRuns(
      text,
      [text](size_t begin, size_t secondsEnd) -> std::optional<DurationMatch> {
        DurationMatch match = finishDuration(text, begin, secondsEnd);
        match.seconds = text.substr(begin, secondsEnd - begin);
        return match;
      });
}

bool isDayNameAt(std::string_view text, size_t pos) {
  return startsWithName(text, pos, kDayNames);
}

}  // namespace feed::parser::util
