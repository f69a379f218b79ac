// Document text as error messages quote it: bounded in length and free of
// control characters, so that a document can neither blow up a message nor
// forge lines in a log that records it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::unicode {

// At most this many characters of escaped text appear in one quote.
inline constexpr size_t kMessageTextChars = 200;

// `text` (UTF-8) for a message, with U+0000 to U+001F and U+007F written as
// \u00XX (lower-case hex, \u000a for a line feed), cut to at most
// kMessageTextChars characters of that escaped text, followed by an
// ellipsis (U+2026) when it was cut. An escape is never cut in two. A byte
// that does not start a valid UTF-8 sequence counts as one character and is
// kept as it is. Text that is short and has no control character comes
// back unchanged.
std::string textForMessage(std::string_view text);

}  // namespace platform::unicode
