// linkFromHref: an href text into a Link, normalised or resolved when it is a
// URL.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "feed/model/feed.h"
#include "platform/url/url.h"

namespace feed::parser::common {

// The href as an absolute URL's serialisation; else, when it is relative and
// `base` is given, resolved against `base`; else the text as written. The
// result is not trimmed. Never fails.
std::string resolveHref(std::string_view href, const platform::url::Url* base);

// `value` parsed as an absolute URL, or resolved against `base` when it is
// relative; its serialisation, or nothing when neither parses. Unlike
// resolveHref nothing is kept as written: media and enclosure URLs must be
// URLs.
std::optional<std::string> absoluteUrl(std::string_view value,
                                       const platform::url::Url* base);

// A Link whose href is `resolveHref` trimmed of White_Space at both ends;
// every other field absent. Never fails.
model::Link linkFromHref(std::string_view href, const platform::url::Url* base);

}  // namespace feed::parser::common
