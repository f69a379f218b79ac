// Lenient readers for the date, time and duration texts of feeds: RFC 3339
// (Atom, JSON Feed), RFC 2822 (RSS) and media and podcast durations.
#pragma once

#include <optional>
#include <string_view>

#include "feed/model/feed.h"

namespace feed::parser::util {

// An RFC 3339 date-time, after trimming Unicode white space and repairing
// two common breakages: an offset without its colon ("+0100") and a bare
// date ("2023-10-05", read as midnight UTC); else a W3C-DTF date-time
// ("2023", "2023-10", "2023-10-05T10:00+01:00"), where a date-time without
// an offset ("2023-10-05 10:00:00") is UTC. Nothing when neither reads;
// never fails otherwise.
std::optional<model::Timestamp> parseRfc3339Timestamp(std::string_view text);

// An RSS date: first tried as RFC 3339 (many feeds use it), then as RFC 2822
// after repairing "UTC", a final "-0000", long day and month names, hour 24
// (read as 00 of the same day), single-digit hours and a leading day name
// without its comma ("Tue 10 Oct 2023 ..."), and last as
// "day month year hh:mm:ss offset" after turning a final " Z" into +0000 and
// dropping a leading day name. Nothing when no attempt succeeds.
std::optional<model::Timestamp> parseRfc2822Timestamp(std::string_view text);

// A duration found anywhere in the text: "h:mm:ss", then "m:ss", then a bare
// number of seconds, each with an optional "." fraction kept to whole
// milliseconds. Any decimal digits count (not only ASCII). Nothing when no
// digits are found or the value does not fit 64-bit seconds.
std::optional<model::Duration> parseDuration(std::string_view text);

namespace detail {

// The readers above without their fast path for the usual forms, so that
// tests and fuzzers can check that each reads every text alike.
std::optional<model::Timestamp> parseRfc3339TimestampByRepairs(
    std::string_view text);
std::optional<model::Timestamp> parseRfc2822TimestampByRepairs(
    std::string_view text);
std::optional<model::Duration> parseDurationByMatchers(std::string_view text);

}  // namespace detail

}  // namespace feed::parser::util
