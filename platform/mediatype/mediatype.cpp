// Media-type parsing by the RFC 9110 grammar and the lower-cased text form.
#include "platform/mediatype/mediatype.h"

#include <array>
#include <cassert>

namespace platform::mediatype {
namespace {

// tchar of RFC 9110 section 5.6.2.
constexpr std::array<bool, 256> kTokenChar = [] {
  std::array<bool, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[static_cast<size_t>(c)] = true;
  for (int c = 'a'; c <= 'z'; ++c) table[static_cast<size_t>(c)] = true;
  for (int c = 'A'; c <= 'Z'; ++c) table[static_cast<size_t>(c)] = true;
  for (char c : std::string_view("!#$%&'*+-.^_`|~")) {
    table[static_cast<unsigned char>(c)] = true;
  }
  return table;
}();

// qdtext of RFC 9110 section 5.6.4: HTAB, SP, visible ASCII except '"' and
// '\', and obs-text (0x80-0xFF).
constexpr std::array<bool, 256> kQuotedTextChar = [] {
  std::array<bool, 256> table{};
  table['\t'] = true;
  for (int c = 0x20; c <= 0xFF; ++c) table[static_cast<size_t>(c)] = true;
  table['"'] = false;
  table['\\'] = false;
  table[0x7F] = false;
  return table;
}();

bool isQuotedPairChar(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b == '\t' || (b >= 0x20 && b != 0x7F);
}

bool isTokenChar(char c) { return kTokenChar[static_cast<unsigned char>(c)]; }

bool isOws(char c) { return c == ' ' || c == '\t'; }

// Length of the token at the start of `text` (0 when there is none).
size_t tokenLength(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && isTokenChar(text[n])) ++n;
  return n;
}

// Length of the quoted string at the start of `text`, quotes included, or 0
// when it is not one.
size_t quotedStringLength(std::string_view text) {
  if (text.empty() || text.front() != '"') return 0;
  for (size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') return i + 1;
    if (c == '\\') {
      // quoted-pair = "\" ( HTAB / SP / VCHAR / obs-text )
      ++i;
      if (i == text.size() || !isQuotedPairChar(text[i])) return 0;
    } else if (!kQuotedTextChar[static_cast<unsigned char>(c)]) {
      return 0;
    }
  }
  return 0;
}

void lowerAscii(std::string& text, size_t begin, size_t end) {
  for (size_t i = begin; i < end; ++i) {
    const char c = text[i];
    if (c >= 'A' && c <= 'Z') text[i] = static_cast<char>(c - 'A' + 'a');
  }
}

bool isCharset(std::string_view name) {
  constexpr std::string_view kCharset = "charset";
  if (name.size() != kCharset.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kCharset[i]) return false;
  }
  return true;
}

// Length of the essence (type "/" subtype) at the start of `text`.
size_t essenceLength(std::string_view text) {
  const size_t slash = text.find('/');
  if (slash == std::string_view::npos) return tokenLength(text);
  return slash + 1 + tokenLength(text.substr(slash + 1));
}

}  // namespace

std::string_view MediaType::type() const {
  // '/' is not a token character, so the type token ends at it.
  return std::string_view(text).substr(0, tokenLength(text));
}

std::string_view MediaType::subtype() const {
  std::string_view full = essence();
  const size_t slash = full.find('/');
  if (slash == std::string_view::npos) return {};
  full.remove_prefix(slash + 1);
  return full.substr(0, full.rfind('+'));
}

std::string_view MediaType::suffix() const {
  std::string_view full = essence();
  const size_t slash = full.find('/');
  if (slash == std::string_view::npos) return {};
  full.remove_prefix(slash + 1);
  const size_t plus = full.rfind('+');
  if (plus == std::string_view::npos) return {};
  return full.substr(plus + 1);
}

std::string_view MediaType::essence() const {
  std::string_view t(text);
  return t.substr(0, essenceLength(t));
}

std::optional<std::string> MediaType::charset() const {
  // `text` is known to match the grammar, so parameters are found by their
  // delimiters alone.
  std::string_view rest = std::string_view(text).substr(essence().size());
  while (!rest.empty()) {
    while (!rest.empty() && (isOws(rest.front()) || rest.front() == ';')) {
      rest.remove_prefix(1);
    }
    const size_t nameLength = tokenLength(rest);
    if (nameLength == 0) break;
    const std::string_view name = rest.substr(0, nameLength);
    rest.remove_prefix(nameLength + 1);  // and the '='
    size_t valueLength = tokenLength(rest);
    const bool quoted = valueLength == 0;
    if (quoted) valueLength = quotedStringLength(rest);
    const std::string_view value = rest.substr(0, valueLength);
    rest.remove_prefix(valueLength);
    if (!isCharset(name)) continue;
    if (!quoted) return std::string(value);
    std::string unquoted;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
      if (value[i] == '\\') ++i;
      unquoted.push_back(value[i]);
    }
    return unquoted;
  }
  return std::nullopt;
}

namespace {

// Walks `input` by the media-type grammar. When `form` is given (a copy of
// the input), lower-cases in it the ranges the text form lower-cases.
// Returns whether the input is a media type.
bool scan(std::string_view input, std::string* form) {
  const size_t typeLength = tokenLength(input);
  if (typeLength == 0 || typeLength == input.size() ||
      input[typeLength] != '/') {
    return false;
  }
  size_t pos = typeLength + 1;
  const size_t subtypeLength = tokenLength(input.substr(pos));
  if (subtypeLength == 0) return false;
  pos += subtypeLength;
  if (form) lowerAscii(*form, 0, pos);

  while (pos < input.size()) {
    // OWS ";" OWS [ parameter ]
    while (pos < input.size() && isOws(input[pos])) ++pos;
    if (pos == input.size() || input[pos] != ';') return false;
    ++pos;
    while (pos < input.size() && isOws(input[pos])) ++pos;
    if (pos == input.size() || input[pos] == ';') continue;

    const size_t nameBegin = pos;
    const size_t nameLength = tokenLength(input.substr(pos));
    if (nameLength == 0) return false;
    pos += nameLength;
    if (pos == input.size() || input[pos] != '=') return false;
    ++pos;
    const size_t valueBegin = pos;
    size_t valueLength = tokenLength(input.substr(pos));
    if (valueLength == 0) valueLength = quotedStringLength(input.substr(pos));
    if (valueLength == 0) return false;
    pos += valueLength;

    if (form) {
      lowerAscii(*form, nameBegin, nameBegin + nameLength);
      if (isCharset(input.substr(nameBegin, nameLength))) {
        lowerAscii(*form, valueBegin, pos);
      }
    }
  }
  return true;
}

// Whether `input` is of the usual form: a type, "/" and a subtype, then
// either the end or ";", an optional space and a charset parameter whose
// value is a token, such as "audio/mpeg" or "text/html; charset=UTF-8". The
// text form of such an input is the input in ASCII lower case, since the
// grammar lower-cases each of its parts. Other inputs may still be media
// types. `hasUpper` tells whether any byte is an upper-case ASCII letter.
bool isUsualForm(std::string_view input, bool& hasUpper) {
  size_t slash = 0;
  size_t pos = 0;
  unsigned upper = 0;
  for (; pos < input.size(); ++pos) {
    const auto c = static_cast<unsigned char>(input[pos]);
    if (kTokenChar[c]) {
      upper |= static_cast<unsigned>(c - 'A') < 26;
    } else if (c == '/' && slash == 0 && pos != 0) {
      slash = pos;
    } else {
      break;
    }
  }
  if (slash == 0 || slash + 1 == pos) return false;
  if (pos != input.size()) {
    // "; charset=" or ";charset=", then a token to the end.
    if (input[pos] != ';') return false;
    ++pos;
    if (pos < input.size() && input[pos] == ' ') ++pos;
    constexpr std::string_view kCharsetIs = "charset=";
    if (input.size() - pos <= kCharsetIs.size() ||
        input[pos + kCharsetIs.size() - 1] != '=' ||
        !isCharset(input.substr(pos, kCharsetIs.size() - 1))) {
      return false;
    }
    for (const char c : input.substr(pos)) {
      upper |= static_cast<unsigned>(static_cast<unsigned char>(c) - 'A') < 26;
    }
    pos += kCharsetIs.size();
    if (tokenLength(input.substr(pos)) != input.size() - pos) return false;
  }
  hasUpper = upper != 0;
  return true;
}

// Each sets `result` to the text form of `input` and returns true when it
// reads `input`: readUsualForm only the usual form, checked in one pass and
// lower-cased whole, readByGrammar any media type. They fill the caller's
// result, so that no string is moved on the way out.

bool readUsualForm(std::string_view input, std::optional<MediaType>& result) {
  bool hasUpper = false;
  if (!isUsualForm(input, hasUpper)) return false;
  std::string& text = result.emplace().text;
  text.assign(input);
  if (hasUpper) lowerAscii(text, 0, text.size());
  return true;
}

bool readByGrammar(std::string_view input, std::optional<MediaType>& result) {
  // Validate first so that a rejected input allocates nothing.
  if (!scan(input, nullptr)) return false;
  std::string& text = result.emplace().text;
  text.assign(input);
  scan(input, &text);
  return true;
}

}  // namespace

std::optional<MediaType> parse(std::string_view input) {
  // Nearly every enclosure and media:content type is of the usual form.
  std::optional<MediaType> result;
  if (!readUsualForm(input, result)) readByGrammar(input, result);
  return result;
}

std::optional<MediaType> detail::parseUsualForm(std::string_view input) {
  std::optional<MediaType> result;
  readUsualForm(input, result);
  return result;
}

std::optional<MediaType> detail::parseByGrammar(std::string_view input) {
  std::optional<MediaType> result;
  readByGrammar(input, result);
  return result;
}

MediaType fromKnown(std::string_view lowerCaseText) {
  MediaType result{std::string(lowerCaseText)};
#ifndef NDEBUG
  std::optional<MediaType> parsed = parse(lowerCaseText);
  assert(parsed && *parsed == result);
#endif
  return result;
}

}  // namespace platform::mediatype
