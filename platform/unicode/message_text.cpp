// Document text as error messages quote it: cut to a bound and with
// control characters escaped.
#include "platform/unicode/message_text.h"

#include "platform/unicode/unicode.h"

namespace platform::unicode {

std::string textForMessage(std::string_view text) {
  std::string out;
  out.reserve(text.size() < 2 * kMessageTextChars ? text.size()
                                                  : 2 * kMessageTextChars);
  // Characters of `out`; an escape is six. Counting what is written, not
  // what is read, is what bounds a message that quotes control characters.
  size_t chars = 0;
  for (size_t pos = 0; pos < text.size();) {
    const size_t start = pos;
    char32_t cp = decodeUtf8(text, pos);
    const bool control = cp < 0x20 || cp == 0x7F;
    const size_t width = control ? 6 : 1;
    if (chars + width > kMessageTextChars) {
      out += "\xE2\x80\xA6";  // U+2026 HORIZONTAL ELLIPSIS
      break;
    }
    chars += width;
    if (control) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\u00";
      out += kHex[cp >> 4];
      out += kHex[cp & 0xF];
    } else {
      out.append(text.substr(start, pos - start));
    }
  }
  return out;
}

}  // namespace platform::unicode
