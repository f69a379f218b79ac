// XML character data helpers: decoding document bytes to UTF-8 and expanding
// the predefined entities and character references (XML 1.0 section 4.6, 4.1).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result/result.h"
#include "platform/xml/xml_pull_error.h"

namespace platform::xml {

// The encodings a byte document can be read in. Text handed over as a string
// is already UTF-8 and is always read as `Utf8`.
enum class Encoding : uint8_t { Utf8, Windows1252 };

// The encoding named by a WHATWG Encoding Standard label (ASCII white space
// trimmed, ASCII case-insensitive), among those supported here; nothing for
// an unknown or unsupported label.
std::optional<Encoding> encodingForLabel(std::string_view label);

// True when `bytes` is well-formed UTF-8 (no overlong forms, surrogates or
// code points above U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// `raw` decoded from `encoding` to UTF-8: a view of `raw` itself when no
// conversion is needed, else of `scratch` (overwritten). Nothing when `raw`
// holds bytes the encoding cannot decode.
std::optional<std::string_view> decode(Encoding encoding, std::string_view raw,
                                       std::string& scratch);

// `text` with `&lt;`, `&gt;`, `&amp;`, `&apos;`, `&quot;` and decimal or
// hexadecimal character references replaced: a view of `text` itself when it
// has no '&', else of `scratch` (overwritten). No other entity is known. The
// error texts name byte ranges relative to the start of `text`.
Result<std::string_view, PullError> unescape(std::string_view text,
                                             std::string& scratch);

}  // namespace platform::xml
