// Decoding of document bytes and expansion of XML entity references.
#include "platform/xml/xml_text.h"

#include <array>

#include "platform/unicode/message_text.h"
#include "platform/unicode/unicode.h"

namespace platform::xml {

namespace {

bool isAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char asciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

struct Label {
  std::string_view name;
  Encoding encoding;
};

// WHATWG Encoding Standard labels of UTF-8 and windows-1252. The UTF-16
// labels are here too: a document whose declaration could be read as ASCII
// bytes is not UTF-16, and the Standard's XML rule reads it as UTF-8.
constexpr std::array kLabels = {
    Label{"unicode-1-1-utf-8", Encoding::Utf8},
    Label{"unicode11utf8", Encoding::Utf8},
    Label{"unicode20utf8", Encoding::Utf8},
    Label{"utf-8", Encoding::Utf8},
    Label{"utf8", Encoding::Utf8},
    Label{"x-unicode20utf8", Encoding::Utf8},
    Label{"csunicode", Encoding::Utf8},
    Label{"iso-10646-ucs-2", Encoding::Utf8},
    Label{"ucs-2", Encoding::Utf8},
    Label{"unicode", Encoding::Utf8},
    Label{"unicodefeff", Encoding::Utf8},
    Label{"utf-16", Encoding::Utf8},
    Label{"utf-16le", Encoding::Utf8},
    Label{"unicodefffe", Encoding::Utf8},
    Label{"utf-16be", Encoding::Utf8},
    Label{"ansi_x3.4-1968", Encoding::Windows1252},
    Label{"ascii", Encoding::Windows1252},
    Label{"cp1252", Encoding::Windows1252},
    Label{"cp819", Encoding::Windows1252},
    Label{"csisolatin1", Encoding::Windows1252},
    Label{"ibm819", Encoding::Windows1252},
    Label{"iso-8859-1", Encoding::Windows1252},
    Label{"iso-ir-100", Encoding::Windows1252},
    Label{"iso8859-1", Encoding::Windows1252},
    Label{"iso88591", Encoding::Windows1252},
    Label{"iso_8859-1", Encoding::Windows1252},
    Label{"iso_8859-1:1987", Encoding::Windows1252},
    Label{"l1", Encoding::Windows1252},
    Label{"latin1", Encoding::Windows1252},
    Label{"us-ascii", Encoding::Windows1252},
    Label{"windows-1252", Encoding::Windows1252},
    Label{"x-cp1252", Encoding::Windows1252},
};

// windows-1252 bytes 0x80..0x9F; the others equal their code point.
constexpr std::array<uint16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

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
// (occupying bytes [start, end) of the chunk) into `out`.
Result<Unit, PullError> appendCharRef(std::string_view digits, size_t start,
                                      size_t end, std::string& out) {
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
  platform::unicode::appendUtf8(out, static_cast<uint32_t>(value));
  return Unit{};
}

}  // namespace

std::optional<Encoding> encodingForLabel(std::string_view label) {
  while (!label.empty() && isAsciiSpace(label.front())) label.remove_prefix(1);
  while (!label.empty() && isAsciiSpace(label.back())) label.remove_suffix(1);
  if (label.empty() || label.size() > 20) return std::nullopt;
  char lower[20];
  for (size_t i = 0; i < label.size(); ++i) lower[i] = asciiLower(label[i]);
  std::string_view key(lower, label.size());
  for (const Label& entry : kLabels) {
    if (entry.name == key) return entry.encoding;
  }
  return std::nullopt;
}

bool isValidUtf8(std::string_view bytes) {
  return platform::unicode::validUtf8Length(bytes) == bytes.size();
}

std::optional<std::string_view> decode(Encoding encoding, std::string_view raw,
                                       std::string& scratch) {
  switch (encoding) {
    case Encoding::Utf8:
      if (!isValidUtf8(raw)) return std::nullopt;
      return raw;
    case Encoding::Windows1252: {
      if (platform::unicode::asciiLength(raw) == raw.size()) return raw;
      scratch.clear();
      scratch.reserve(raw.size() * 2);  // at most three bytes per byte
      for (char c : raw) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
          scratch.push_back(c);
        } else if (b < 0xA0) {
          platform::unicode::appendUtf8(scratch, kWindows1252High[b - 0x80]);
        } else {
          platform::unicode::appendUtf8(scratch, b);
        }
      }
      return std::string_view(scratch);
    }
  }
  return std::nullopt;
}

Result<std::string_view, PullError> unescape(std::string_view text,
                                             std::string& scratch) {
  size_t amp = text.find('&');
  if (amp == std::string_view::npos) return text;
  scratch.clear();
  size_t pos = 0;
  while (amp != std::string_view::npos) {
    scratch.append(text.data() + pos, amp - pos);
    size_t semi = text.find(';', amp + 1);
    if (semi == std::string_view::npos) {
      return Err(escapeError(amp, text.size(), "Cannot find ';' after '&'"));
    }
    std::string_view name = text.substr(amp + 1, semi - amp - 1);
    if (name == "lt") {
      scratch.push_back('<');
    } else if (name == "gt") {
      scratch.push_back('>');
    } else if (name == "amp") {
      scratch.push_back('&');
    } else if (name == "apos") {
      scratch.push_back('\'');
    } else if (name == "quot") {
      scratch.push_back('"');
    } else if (!name.empty() && name[0] == '#') {
      auto r = appendCharRef(name.substr(1), amp + 1, semi, scratch);
      if (!r) return Err(std::move(r).error());
    } else {
      return Err(escapeError(amp + 1, semi,
                             "Unrecognized escape symbol: \"" +
                                 platform::unicode::textForMessage(name) +
                                 "\""));
    }
    pos = semi + 1;
    amp = text.find('&', pos);
  }
  scratch.append(text.data() + pos, text.size() - pos);
  return std::string_view(scratch);
}

}  // namespace platform::xml
