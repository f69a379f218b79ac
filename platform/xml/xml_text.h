// XML character data helpers: checking UTF-8 and expanding the predefined
// entities and character references (XML 1.0 section 4.6, 4.1).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/result/result.h"
#include "platform/xml/xml_pull_error.h"

namespace platform::xml {

// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// `text` with `&lt;`, `&gt;`, `&amp;`, `&apos;`, `&quot;` and decimal or
// hexadecimal character references replaced: a view of `text` itself when it
// has no '&', else of the start of `scratch`, which is overwritten and left at
// least as long as `text` (so that a buffer reused from text to text is
// written without regrowth). No other entity is known. The error texts name
// byte ranges relative to the start of `text`, and an error's offset is that
// of the '&' of the reference that failed.
Result<std::string_view, PullError> unescape(std::string_view text,
                                             std::string& scratch);

}  // namespace platform::xml
