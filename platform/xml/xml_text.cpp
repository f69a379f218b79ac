// UTF-8 checks and expansion of XML entity references.
#include "platform/xml/xml_text.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/unicode/message_text.h"
#include "platform/unicode/unicode.h"
#include "platform/xml/find_byte.h"

namespace platform::xml {

namespace {

// The UTF-8 sequence starting at text[i] (one byte when it is not a valid
// lead byte), for naming an offending character in a message.
std::string_view characterAt(std::string_view text, size_t i) {
  auto b = static_cast<unsigned char>(text[i]);
  size_t len = b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
  return text.substr(i, len);
}

std::string range(size_t start, size_t end) {
  return std::to_string(start) + ".." + std::to_string(end);
}

PullError escapeError(size_t start, size_t end, std::string_view what) {
  return {PullErrorKind::Escape, "Error while escaping character at range " +
                                     range(start, end) + ": " +
                                     std::string(what)};
}

// "'" + what + rest, built by appending (GCC 12 misreports the operator+
// chain at -O3 as an overlapping copy).
PullError quotedError(std::string_view what, std::string_view rest) {
  std::string message;
  std::string shown = platform::unicode::textForMessage(what);
  message.reserve(1 + shown.size() + rest.size());
  message.push_back('\'');
  message.append(shown);
  message.append(rest);
  return {PullErrorKind::Escape, std::move(message)};
}

// Expands the character reference whose text after "&#" is `digits`
// (occupying bytes [start, end) of the chunk) at `out`.
Result<Unit, PullError> appendCharRef(std::string_view digits, size_t start,
                                      size_t end, char*& out) {
  bool hex = !digits.empty() && digits[0] == 'x';
  if (hex) digits.remove_prefix(1);
  if (digits.empty()) {
    return Err(escapeError(start, end,
                           std::string("Unrecognized escape symbol: \"") +
                               (hex ? "#x" : "#") + "\""));
  }
  uint64_t value = 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    char c = digits[i];
    uint32_t d;
    if (c >= '0' && c <= '9') {
      d = static_cast<uint32_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      d = static_cast<uint32_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      d = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      return Err(quotedError(characterAt(digits, i),
                             hex ? "' is not a valid hexadecimal character"
                                 : "' is not a valid decimal character"));
    }
    value = value * (hex ? 16 : 10) + d;
    if (value > 0xFFFFFFFFULL) {
      return Err(PullError(PullErrorKind::Escape,
                           hex ? "Cannot convert hexadecimal to utf8"
                               : "Cannot convert decimal to utf8"));
    }
  }
  if (value == 0) {
    return Err(escapeError(start, end, "Null character entity not allowed"));
  }
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return Err(
        quotedError(std::to_string(value), "' is not a valid codepoint"));
  }
  out += platform::unicode::encodeUtf8(static_cast<char32_t>(value), out);
  return Unit{};
}

// The character of one of the five predefined entities, or 0.
char predefinedEntity(std::string_view name) {
  switch (name.size()) {
    case 2:
      if (name[1] != 't') return 0;
      return name[0] == 'l' ? '<' : name[0] == 'g' ? '>' : 0;
    case 3:
      return name == "amp" ? '&' : 0;
    case 4:
      return name == "apos" ? '\'' : name == "quot" ? '"' : 0;
    default:
      return 0;
  }
}

}  // namespace

bool isValidUtf8(std::string_view bytes) {
  return platform::unicode::validUtf8Length(bytes) == bytes.size();
}

Result<std::string_view, PullError> unescape(std::string_view text,
                                             std::string& scratch) {
  size_t amp = findByte(text, '&', 0);
  if (amp == std::string_view::npos) return text;
  // Every reference is longer than the UTF-8 of what it stands for, so the
  // text's size is room enough. The buffer keeps the largest size it had,
  // so a reused one is written without any check or fill.
  if (scratch.size() < text.size()) scratch.resize(text.size());
  char* const begin = scratch.data();
  char* out = begin;
  size_t pos = 0;
  while (amp != std::string_view::npos) {
    std::memcpy(out, text.data() + pos, amp - pos);
    out += amp - pos;
    size_t semi = amp + 1;
    while (semi < text.size() && text[semi] != ';') ++semi;
    if (semi == text.size()) {
      return Err(
          escapeError(amp, text.size(), "Cannot find ';' after '&'").at(amp));
    }
    std::string_view name = text.substr(amp + 1, semi - amp - 1);
    if (const char c = predefinedEntity(name)) {
      *out++ = c;
    } else if (!name.empty() && name[0] == '#') {
      auto r = appendCharRef(name.substr(1), amp + 1, semi, out);
      if (!r) return Err(std::move(r).error().at(amp));
    } else {
      return Err(escapeError(amp + 1, semi,
                             "Unrecognized escape symbol: \"" +
                                 platform::unicode::textForMessage(name) + "\"")
                     .at(amp));
    }
    pos = semi + 1;
    amp = findByte(text, '&', pos);
  }
  std::memcpy(out, text.data() + pos, text.size() - pos);
  out += text.size() - pos;
  return std::string_view(begin, static_cast<size_t>(out - begin));
}

}  // namespace platform::xml
