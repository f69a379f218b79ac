// Leftmost-first matchers for the fixed patterns that repair feed date texts
// and find durations, and the first-match rewrite that applies them.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace feed::parser::util {

// The bytes [begin, end) of the searched text; begin is npos when the group
// took no part in the match.
struct Span {
  size_t begin = std::string_view::npos;
  size_t end = std::string_view::npos;
  bool matched() const { return begin != std::string_view::npos; }
};

// A match: groups[0] is the whole match, groups[1] to [3] the numbered groups.
struct Match {
  std::array<Span, 4> groups;
};

// One row of a rewrite table. `find` returns the leftmost match of `pattern`
// exactly as a backtracking regular-expression engine would report it, with
// `\d` any code point of General_Category Nd and [a-z], [0-9] and
// [[:alpha:]] ASCII only. In `replacement`, $N and ${N} insert group N.
struct RewriteRule {
  std::string_view pattern;
  std::optional<Match> (*find)(std::string_view text);
  std::string_view replacement;
};

// Repairs applied before the RFC 3339 parse: the missing colon of a numeric
// offset, and midnight UTC for a bare date.
std::span<const RewriteRule> rfc3339Fixups();
// Repairs applied before the RFC 2822 parse: UTC and a final -0000, long day
// and month names, hour 24, single-digit hours, a leading day name without
// its comma.
std::span<const RewriteRule> rfc2822Fixups();
// Repairs applied before the fixed-format parse: a final Z and a leading day
// name.
std::span<const RewriteRule> fallbackFixups();

// Replaces the leftmost match of `rule` in `text` (only that one) by its
// expanded replacement; returns whether there was a match.
bool applyRewrite(const RewriteRule& rule, std::string& text);

// Applies every rule in order, each to the output of the one before, and
// returns the result. It is a view of `text` for as long as the rules
// change nothing or only drop a prefix, the common case, which copies
// nothing; once one changes more, `storage` holds the result.
std::string_view applyRewrites(std::span<const RewriteRule> rules,
                               std::string_view text, std::string& storage);

// A duration pattern's leftmost match, as views into the searched text.
// `hours` and `minutes` are empty when the pattern has no such group, and
// `fraction` is absent when the optional fraction did not match.
struct DurationMatch {
  std::string_view whole;
  std::string_view hours;
  std::string_view minutes;
  std::string_view seconds;
  std::optional<std::string_view> fraction;
};

// Whether one of the English day names (Sun, Mon, ...) starts at `pos` of
// `text`, written as RSS dates write them: capitalised, three letters.
bool isDayNameAt(std::string_view text, size_t pos);

// (?P<h>\d+):(?P<m>\d{2}):(?P<s>\d{2})(\.(?P<f>\d+))?
std::optional<DurationMatch> findDurationHms(std::string_view text);
// (?P<m>\d+):(?P<s>\d{2})(\.(?P<f>\d+))?
std::optional<DurationMatch> findDurationMinutesSeconds(std::string_view text);
// (?P<s>\d+)(\.(?P<f>\d+))?
std::optional<DurationMatch> findDurationSeconds(std::string_view text);

}  // namespace feed::parser::util
