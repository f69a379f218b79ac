// The WHATWG basic URL parser and serialiser: one pass over the input that
// writes the serialisation directly and records the offsets of its parts.
#include "platform/url/url.h"

#include <array>
#include <bit>
#include <cstddef>  // ptrdiff_t
#include <cstring>
#include <string>

#include "platform/unicode/unicode.h"
#include "platform/url/idna.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace platform::url {

std::string_view message(UrlError error) {
  switch (error) {
    case UrlError::RelativeUrlWithoutBase:
      return "relative URL without a base";
    case UrlError::EmptyHost:
      return "empty host";
    case UrlError::InvalidPort:
      return "invalid port number";
    case UrlError::InvalidIpv4Address:
      return "invalid IPv4 address";
    case UrlError::InvalidIpv6Address:
      return "invalid IPv6 address";
    case UrlError::InvalidDomainCharacter:
      return "invalid domain character";
    case UrlError::InvalidInternationalDomainName:
      return "invalid international domain name";
    case UrlError::RelativeUrlWithCannotBeABaseBase:
      return "relative URL with a cannot-be-a-base base";
    case UrlError::Overflow:
      return "URLs more than 4 GB are not supported";
  }
  return "invalid URL";
}

std::string_view Url::scheme() const {
  return std::string_view(href_).substr(0, schemeEnd_);
}
std::string_view Url::host() const {
  return std::string_view(href_).substr(hostStart_, hostEnd_ - hostStart_);
}
std::string_view Url::username() const {
  if (!hasHost_) return {};
  return std::string_view(href_).substr(schemeEnd_ + 3,
                                        usernameEnd_ - (schemeEnd_ + 3));
}
std::string_view Url::password() const {
  if (passwordEnd_ <= usernameEnd_) return {};
  return std::string_view(href_).substr(usernameEnd_ + 1,
                                        passwordEnd_ - usernameEnd_ - 1);
}
std::string_view Url::port() const {
  if (port_ == kNone) return {};
  return std::string_view(href_).substr(hostEnd_ + 1,
                                        pathStart_ - hostEnd_ - 1);
}
std::optional<uint16_t> Url::portNumber() const {
  if (port_ == kNone) return std::nullopt;
  return static_cast<uint16_t>(port_);
}
std::string_view Url::pathname() const {
  uint32_t end = queryStart_ != kNone ? queryStart_
                 : fragmentStart_ != kNone
                     ? fragmentStart_
                     : static_cast<uint32_t>(href_.size());
  return std::string_view(href_).substr(pathStart_, end - pathStart_);
}
std::string_view Url::query() const {
  if (queryStart_ == kNone) return {};
  uint32_t end = fragmentStart_ != kNone ? fragmentStart_
                                         : static_cast<uint32_t>(href_.size());
  return std::string_view(href_).substr(queryStart_ + 1, end - queryStart_ - 1);
}
std::string_view Url::fragment() const {
  if (fragmentStart_ == kNone) return {};
  return std::string_view(href_).substr(fragmentStart_ + 1);
}

namespace {

enum SchemeKind : uint8_t {
  kNotSpecial = 0,
  kHttp,
  kHttps,
  kWs,
  kWss,
  kFtp,
  kFile,
};

constexpr uint32_t kNoPort = 0xFFFFFFFFu;

// `scheme` is already lower-case.
uint8_t schemeKindOf(std::string_view scheme) {
  switch (scheme.size()) {
    case 2:
      return scheme == "ws" ? kWs : kNotSpecial;
    case 3:
      return scheme == "wss" ? kWss : scheme == "ftp" ? kFtp : kNotSpecial;
    case 4:
      return scheme == "http" ? kHttp : scheme == "file" ? kFile : kNotSpecial;
    case 5:
      return scheme == "https" ? kHttps : kNotSpecial;
    default:
      return kNotSpecial;
  }
}

uint32_t defaultPort(uint8_t kind) {
  switch (kind) {
    case kHttp:
    case kWs:
      return 80;
    case kHttps:
    case kWss:
      return 443;
    case kFtp:
      return 21;
    default:
      return kNoPort;
  }
}

// Byte classes: the percent-encode sets of the URL Standard (section 1.3),
// each a superset of the one before it except where noted, plus the host
// code point classes (section 3.2).
enum : uint16_t {
  kC0ControlSet = 1 << 0,
  kFragmentSet = 1 << 1,
  kQuerySet = 1 << 2,
  kSpecialQuerySet = 1 << 3,
  kPathSet = 1 << 4,
  kUserinfoSet = 1 << 5,
  kForbiddenHost = 1 << 6,
  kForbiddenDomain = 1 << 7,
  kSchemeChar = 1 << 8,
  kLowerDomain = 1 << 9,  // a-z, 0-9, '-', '.': domain bytes needing no mapping
};

constexpr std::array<uint16_t, 256> makeClasses() {
  std::array<uint16_t, 256> t{};
  for (unsigned c = 0; c < 256; ++c) {
    uint16_t v = 0;
    bool c0 = c < 0x20 || c > 0x7E;
    if (c0) v |= kC0ControlSet;
    bool fragment =
        c0 || c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    if (fragment) v |= kFragmentSet;
    bool query = c0 || c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    if (query) v |= kQuerySet;
    if (query || c == '\'') v |= kSpecialQuerySet;
    bool path =
        query || c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
    if (path) v |= kPathSet;
    if (path || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
        (c >= '[' && c <= ']') || c == '|') {
      v |= kUserinfoSet;
    }
    bool forbiddenHost =
        c == 0 || c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '#' ||
        c == '/' || c == ':' || c == '<' || c == '>' || c == '?' || c == '@' ||
        c == '[' || c == '\\' || c == ']' || c == '^' || c == '|';
    if (forbiddenHost) v |= kForbiddenHost;
    if (forbiddenHost || c < 0x20 || c == '%' || c == 0x7F) {
      v |= kForbiddenDomain;
    }
    bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    bool digit = c >= '0' && c <= '9';
    if (alpha || digit || c == '+' || c == '-' || c == '.') v |= kSchemeChar;
    if ((c >= 'a' && c <= 'z') || digit || c == '-' || c == '.') {
      v |= kLowerDomain;
    }
    t[c] = v;
  }
  return t;
}

constexpr std::array<uint16_t, 256> kClasses = makeClasses();

inline uint16_t classOf(char c) { return kClasses[static_cast<uint8_t>(c)]; }
inline bool isAsciiAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isAsciiHex(char c) {
  return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline unsigned hexValue(char c) {
  if (c <= '9') return static_cast<unsigned>(c - '0');
  return static_cast<unsigned>((c | 0x20) - 'a' + 10);
}
inline char toLowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

constexpr char kHex[] = "0123456789ABCDEF";

inline void appendPercent(std::string& out, uint8_t byte) {
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

// Appends `s` UTF-8 percent-encoded with the percent-encode set `set`.
// Ill-formed UTF-8 is encoded as U+FFFD, as decoding the input would give.
void appendEncoded(std::string& out, std::string_view s, uint16_t set) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    size_t run = i;
    while (run < n && (classOf(s[run]) & set) == 0) ++run;
    out.append(s.data() + i, run - i);
    i = run;
    if (i >= n) break;
    uint8_t byte = static_cast<uint8_t>(s[i]);
    if (byte < 0x80) {
      appendPercent(out, byte);
      ++i;
      continue;
    }
    // A well-formed sequence is encoded as its bytes; an ill-formed one
    // reads as U+FFFD, whose bytes the input U+FFFD would also give.
    const platform::unicode::Utf8Step step =
        platform::unicode::decodeUtf8Step(s, i);
    if (step.codePoint == platform::unicode::kReplacementCharacter) {
      out += "%EF%BF%BD";
    } else {
      for (size_t k = 0; k < step.length; ++k) {
        appendPercent(out, static_cast<uint8_t>(s[i + k]));
      }
    }
    i += step.length;
  }
}

bool isWindowsDriveLetter(std::string_view s) {
  return s.size() == 2 && isAsciiAlpha(s[0]) && (s[1] == ':' || s[1] == '|');
}
bool isNormalizedWindowsDriveLetter(std::string_view s) {
  return s.size() == 2 && isAsciiAlpha(s[0]) && s[1] == ':';
}
bool startsWithWindowsDriveLetter(std::string_view s) {
  if (s.size() < 2 || !isWindowsDriveLetter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

bool equalsLower(std::string_view s, std::string_view lower) {
  if (s.size() != lower.size()) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (toLowerAscii(s[i]) != lower[i]) return false;
  }
  return true;
}
bool isSingleDot(std::string_view s) {
  return s == "." || equalsLower(s, "%2e");
}
bool isDoubleDot(std::string_view s) {
  return s == ".." || equalsLower(s, ".%2e") || equalsLower(s, "%2e.") ||
         equalsLower(s, "%2e%2e");
}

// ---- Hosts -----------------------------------------------------------------

// The IPv4 number parser: nullopt on failure, values saturate above 2^32
// (every such value fails later anyway). `nonDecimal` is not needed since
// validation errors are not reported.
std::optional<uint64_t> parseIpv4Number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  unsigned radix = 10;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    radix = 16;
    s.remove_prefix(2);
  } else if (s.size() >= 2 && s[0] == '0') {
    radix = 8;
    s.remove_prefix(1);
  }
  uint64_t value = 0;
  for (char c : s) {
    unsigned digit;
    if (radix == 16) {
      if (!isAsciiHex(c)) return std::nullopt;
      digit = hexValue(c);
    } else {
      if (!isAsciiDigit(c)) return std::nullopt;
      digit = static_cast<unsigned>(c - '0');
      if (digit >= radix) return std::nullopt;
    }
    value = value * radix + digit;
    if (value > (uint64_t{1} << 40)) value = uint64_t{1} << 40;
  }
  return value;
}

// The "ends in a number" checker (URL Standard, host parsing).
bool endsInNumber(std::string_view s) {
  if (!s.empty() && s.back() == '.') s.remove_suffix(1);
  size_t dot = s.rfind('.');
  std::string_view last = dot == std::string_view::npos ? s : s.substr(dot + 1);
  if (last.empty()) return false;
  bool digits = true;
  for (char c : last) digits = digits && isAsciiDigit(c);
  if (digits) return true;
  if (last.size() >= 2 && last[0] == '0' &&
      (last[1] == 'x' || last[1] == 'X')) {
    for (char c : last.substr(2)) {
      if (!isAsciiHex(c)) return false;
    }
    return true;
  }
  return false;
}

void appendDecimal(std::string& out, uint32_t v) {
  char buf[10];
  int n = 0;
  do {
    buf[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) out += buf[--n];
}

// The IPv4 parser; appends the serialised address.
bool parseIpv4(std::string_view s, std::string& out) {
  std::array<uint64_t, 4> numbers{};
  size_t count = 0;
  if (!s.empty() && s.back() == '.') s.remove_suffix(1);
  // "." alone strictly splits into two empty parts; after dropping the last
  // one, the remaining empty part fails below.
  size_t start = 0;
  for (;;) {
    size_t dot = s.find('.', start);
    std::string_view part =
        s.substr(start, dot == std::string_view::npos ? std::string_view::npos
                                                      : dot - start);
    if (count == 4) return false;
    std::optional<uint64_t> value = parseIpv4Number(part);
    if (!value) return false;
    numbers[count++] = *value;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  for (size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return false;
  }
  uint64_t last = numbers[count - 1];
  if (last >= (uint64_t{1} << (8 * (5 - count)))) return false;
  uint64_t ipv4 = last;
  for (size_t i = 0; i + 1 < count; ++i) ipv4 += numbers[i] << (8 * (3 - i));
  for (int i = 3; i >= 0; --i) {
    appendDecimal(out, static_cast<uint32_t>((ipv4 >> (8 * i)) & 255));
    if (i != 0) out += '.';
  }
  return true;
}

// The IPv6 parser; appends the serialised address with its brackets.
bool parseIpv6(std::string_view s, std::string& out) {
  std::array<uint16_t, 8> address{};
  size_t pieceIndex = 0;
  int compress = -1;
  size_t p = 0;
  const size_t n = s.size();
  auto c = [&]() -> char { return p < n ? s[p] : '\0'; };
  auto eof = [&]() { return p >= n; };
  if (c() == ':') {
    if (p + 1 >= n || s[p + 1] != ':') return false;
    p += 2;
    ++pieceIndex;
    compress = static_cast<int>(pieceIndex);
  }
  while (!eof()) {
    if (pieceIndex == 8) return false;
    if (c() == ':') {
      if (compress >= 0) return false;
      ++p;
      ++pieceIndex;
      compress = static_cast<int>(pieceIndex);
      continue;
    }
    unsigned value = 0;
    size_t length = 0;
    while (length < 4 && !eof() && isAsciiHex(c())) {
      value = value * 16 + hexValue(c());
      ++p;
      ++length;
    }
    if (!eof() && c() == '.') {
      if (length == 0) return false;
      p -= length;
      if (pieceIndex > 6) return false;
      int numbersSeen = 0;
      while (!eof()) {
        int ipv4Piece = -1;
        if (numbersSeen > 0) {
          if (c() == '.' && numbersSeen < 4) {
            ++p;
          } else {
            return false;
          }
        }
        if (eof() || !isAsciiDigit(c())) return false;
        while (!eof() && isAsciiDigit(c())) {
          int number = c() - '0';
          if (ipv4Piece == -1) {
            ipv4Piece = number;
          } else if (ipv4Piece == 0) {
            return false;
          } else {
            ipv4Piece = ipv4Piece * 10 + number;
          }
          if (ipv4Piece > 255) return false;
          ++p;
        }
        address[pieceIndex] =
            static_cast<uint16_t>(address[pieceIndex] * 0x100 + ipv4Piece);
        ++numbersSeen;
        if (numbersSeen == 2 || numbersSeen == 4) ++pieceIndex;
      }
      if (numbersSeen != 4) return false;
      break;
    }
    if (!eof() && c() == ':') {
      ++p;
      if (eof()) return false;
    } else if (!eof()) {
      return false;
    }
    address[pieceIndex] = static_cast<uint16_t>(value);
    ++pieceIndex;
  }
  if (compress >= 0) {
    size_t swaps = pieceIndex - static_cast<size_t>(compress);
    pieceIndex = 7;
    while (pieceIndex != 0 && swaps > 0) {
      std::swap(address[pieceIndex],
                address[static_cast<size_t>(compress) + swaps - 1]);
      --pieceIndex;
      --swaps;
    }
  } else if (pieceIndex != 8) {
    return false;
  }
  // Serialise with the longest run of two or more zero pieces compressed
  // (RFC 5952 section 4.2), the first such run on a tie.
  int longestIndex = -1, longestSize = 1, foundIndex = -1, foundSize = 0;
  for (int i = 0; i < 8; ++i) {
    if (address[static_cast<size_t>(i)] != 0) {
      if (foundSize > longestSize) {
        longestIndex = foundIndex;
        longestSize = foundSize;
      }
      foundIndex = -1;
      foundSize = 0;
    } else {
      if (foundIndex < 0) foundIndex = i;
      ++foundSize;
    }
  }
  if (foundSize > longestSize) longestIndex = foundIndex;
  out += '[';
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    uint16_t piece = address[static_cast<size_t>(i)];
    if (ignore0 && piece == 0) continue;
    ignore0 = false;
    if (longestIndex == i) {
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      unsigned digit = (static_cast<unsigned>(piece) >> shift) & 15u;
      if (digit != 0 || started || shift == 0) {
        out += "0123456789abcdef"[digit];
        started = true;
      }
    }
    if (i != 7) out += ':';
  }
  out += ']';
  return true;
}

// The domain part of the host parser for special URLs: `ascii` is the
// lower-cased ASCII domain.
std::optional<UrlError> finishDomain(std::string_view ascii, std::string& out) {
  if (ascii.empty()) return UrlError::InvalidInternationalDomainName;
  for (char c : ascii) {
    if (classOf(c) & kForbiddenDomain) return UrlError::InvalidDomainCharacter;
  }
  if (endsInNumber(ascii)) {
    if (!parseIpv4(ascii, out)) return UrlError::InvalidIpv4Address;
    return std::nullopt;
  }
  out += ascii;
  return std::nullopt;
}

// The host parser (URL Standard section 3.5): appends the serialised host
// of `input` to `out`. `special` selects domain parsing over opaque hosts.
std::optional<UrlError> parseHost(std::string_view input, bool special,
                                  std::string& out) {
  if (!input.empty() && input[0] == '[') {
    if (input.size() < 2 || input.back() != ']') {
      return UrlError::InvalidIpv6Address;
    }
    if (!parseIpv6(input.substr(1, input.size() - 2), out)) {
      return UrlError::InvalidIpv6Address;
    }
    return std::nullopt;
  }
  if (!special) {
    for (char c : input) {
      if (classOf(c) & kForbiddenHost) return UrlError::InvalidDomainCharacter;
    }
    appendEncoded(out, input, kC0ControlSet);
    return std::nullopt;
  }
  // Common case: a lower-case ASCII domain needs no decoding, mapping or
  // forbidden code point check. Other ASCII domains are only lower-cased:
  // the domain parser skips ToASCII for them, so "xn--" labels stay as
  // written even when their Punycode is invalid.
  bool simple = true;
  bool ascii = true;
  for (char c : input) {
    uint16_t cls = classOf(c);
    if ((cls & kLowerDomain) == 0) {
      simple = false;
      if (static_cast<uint8_t>(c) >= 0x80 || c == '%') ascii = false;
    }
  }
  if (simple) {
    if (endsInNumber(input)) {
      if (!parseIpv4(input, out)) return UrlError::InvalidIpv4Address;
      return std::nullopt;
    }
    out += input;
    return std::nullopt;
  }
  if (ascii) {
    std::string lower(input);
    for (char& c : lower) c = toLowerAscii(c);
    return finishDomain(lower, out);
  }
  std::string decoded;
  decoded.reserve(input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '%' && i + 2 < input.size() && isAsciiHex(input[i + 1]) &&
        isAsciiHex(input[i + 2])) {
      decoded += static_cast<char>(hexValue(input[i + 1]) * 16 +
                                   hexValue(input[i + 2]));
      i += 2;
    } else {
      decoded += input[i];
    }
  }
  bool decodedAscii = true;
  for (char c : decoded) {
    decodedAscii = decodedAscii && static_cast<uint8_t>(c) < 0x80;
  }
  if (decodedAscii) {
    for (char& c : decoded) c = toLowerAscii(c);
    return finishDomain(decoded, out);
  }
  std::u32string codePoints;
  codePoints.reserve(decoded.size());
  for (size_t i = 0; i < decoded.size();) {
    uint8_t byte = static_cast<uint8_t>(decoded[i]);
    if (byte < 0x80) {
      codePoints += static_cast<char32_t>(byte);
      ++i;
      continue;
    }
    const platform::unicode::Utf8Step step =
        platform::unicode::decodeUtf8Step(decoded, i);
    // U+FFFD, read or standing for ill-formed UTF-8, is disallowed in
    // domains (UTS #46 mapping table), so it fails here as in toAscii.
    if (step.codePoint == platform::unicode::kReplacementCharacter) {
      return UrlError::InvalidInternationalDomainName;
    }
    codePoints += step.codePoint;
    i += step.length;
  }
  std::string asciiDomain;
  if (!idna::toAscii(codePoints, asciiDomain)) {
    return UrlError::InvalidInternationalDomainName;
  }
  return finishDomain(asciiDomain, out);
}

// ---- The plain-URL scan ---------------------------------------------------
//
// Most feed links are "http://" or "https://", a lower-case ASCII domain,
// perhaps a port, and a path, query and fragment of bytes that no
// percent-encode set holds. Such an input is its own serialisation, save a
// default port dropped and a "/" for an empty path. The scan proves that
// sixteen bytes at a time and leaves every other input, from its first
// byte, to the state machine.

// The part of the URL the scan is in, which decides what it looks at.
enum class PlainPart : uint8_t { Path, Query, Fragment };

enum : uint8_t {
  kScanDomain = 1 << 0,  // a-z 0-9 - .: copied as written by the host parser
  // Control, space, non-ASCII, and " ' < > \ ^ ` { }: every other byte is
  // copied as written in a special URL's path, query and fragment ('\' is
  // a path separator there, and ' is encoded in the query).
  kScanOther = 1 << 1,
  kScanQuestion = 1 << 2,
  kScanHash = 1 << 3,
  kScanDotOrPercent = 1 << 4,  // what a dot segment starts with
};

constexpr std::array<uint8_t, 256> makeScanClasses() {
  std::array<uint8_t, 256> t{};
  for (unsigned c = 0; c < 256; ++c) {
    uint8_t v = 0;
    if (c <= 0x20 || c >= 0x7F || c == '"' || c == '\'' || c == '<' ||
        c == '>' || c == '\\' || c == '^' || c == '`' || c == '{' || c == '}') {
      v |= kScanOther;
    }
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.') {
      v |= kScanDomain;
    }
    if (c == '?') v |= kScanQuestion;
    if (c == '#') v |= kScanHash;
    if (c == '.' || c == '%') v |= kScanDotOrPercent;
    t[c] = v;
  }
  return t;
}

constexpr std::array<uint8_t, 256> kScanClasses = makeScanClasses();

inline uint8_t scanClassOf(char c) {
  return kScanClasses[static_cast<uint8_t>(c)];
}

// Bit k set when the k-th of the `count` (at most 16) bytes at `p` is not a
// domain byte, one byte at a time: for short inputs, and the whole scan
// where SSE2 is missing.
uint32_t notDomainScalar(const char* p, size_t count) {
  uint32_t bits = 0;
  for (size_t k = 0; k < count; ++k) {
    bits |= static_cast<uint32_t>((scanClassOf(p[k]) & kScanDomain) == 0) << k;
  }
  return bits;
}

// Bit k set when the k-th of the `count` (at most 16) bytes at `p` needs a
// closer look in `part`: a byte of kScanOther anywhere; '#' before the
// fragment; in the path, '?' and a '.' or '%' right after a '/'. p[-1] is
// readable.
uint32_t attentionScalar(const char* p, size_t count, PlainPart part) {
  const uint8_t wanted = kScanOther |
                         (part != PlainPart::Fragment ? kScanHash : 0) |
                         (part == PlainPart::Path ? kScanQuestion : 0);
  uint32_t bits = 0;
  for (size_t k = 0; k < count; ++k) {
    const uint8_t v = scanClassOf(p[k]);
    bool look = (v & wanted) != 0 ||
                (part == PlainPart::Path && (v & kScanDotOrPercent) != 0 &&
                 p[static_cast<ptrdiff_t>(k) - 1] == '/');
    bits |= static_cast<uint32_t>(look) << k;
  }
  return bits;
}

#if defined(__SSE2__)
// The same bits for the sixteen bytes at `p`. Bytes from 0x80 are negative
// as signed chars, so "below '!'" holds them with the controls and space.
[[gnu::always_inline]] inline __m128i equals(__m128i x, char c) {
  return _mm_cmpeq_epi8(x, _mm_set1_epi8(c));
}
[[gnu::always_inline]] inline uint32_t bitsOf(__m128i v) {
  return static_cast<uint32_t>(_mm_movemask_epi8(v));
}
[[gnu::always_inline]] inline uint32_t notDomain16(const char* p) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i letter =
      _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8('a' - 1)),
                    _mm_cmplt_epi8(x, _mm_set1_epi8('z' + 1)));
  // '-', '.' and the digits are 0x2D to 0x39, but for '/'.
  const __m128i punct = _mm_andnot_si128(
      equals(x, '/'), _mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8('-' - 1)),
                                    _mm_cmplt_epi8(x, _mm_set1_epi8('9' + 1))));
  return ~bitsOf(_mm_or_si128(letter, punct)) & 0xFFFFu;
}
[[gnu::always_inline]] inline uint32_t attention16(const char* p,
                                                   PlainPart part) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  // Setting bit 1 pairs '<' with '>' and '\' with '^'.
  const __m128i x2 = _mm_or_si128(x, _mm_set1_epi8(2));
  __m128i look = _mm_or_si128(
      _mm_or_si128(_mm_cmplt_epi8(x, _mm_set1_epi8('!')), equals(x, 0x7F)),
      _mm_or_si128(_mm_or_si128(equals(x, '"'), equals(x, '\'')),
                   _mm_or_si128(equals(x2, '>'), equals(x2, '^'))));
  look = _mm_or_si128(
      look, _mm_or_si128(equals(x, '`'),
                         _mm_or_si128(equals(x, '{'), equals(x, '}'))));
  if (part != PlainPart::Fragment) look = _mm_or_si128(look, equals(x, '#'));
  if (part == PlainPart::Path) {
    const __m128i before =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p - 1));
    const __m128i dotStart = _mm_and_si128(
        equals(before, '/'), _mm_or_si128(equals(x, '.'), equals(x, '%')));
    look = _mm_or_si128(look, _mm_or_si128(equals(x, '?'), dotStart));
  }
  return bitsOf(look);
}
#endif

// The bits for in[pos, pos + 16), cut at the end of `in`: bits at and past
// the end are clear. pos is at least 1.
[[gnu::always_inline]] inline uint32_t notDomainAt(std::string_view in,
                                                   size_t pos) {
  const size_t left = in.size() - pos;
#if defined(__SSE2__)
  if (left >= 16) return notDomain16(in.data() + pos);
  // The last sixteen bytes, shifted down to `pos`.
  if (in.size() >= 17)
    return notDomain16(in.data() + in.size() - 16) >> (16 - left);
#endif
  return notDomainScalar(in.data() + pos, left < 16 ? left : 16);
}
#if defined(__x86_64__) && defined(__GNUC__)
#define FEED_URL_AVX2_SCAN 1
// The byte classes of the thirty-two-byte scan. AVX2 can look bytes up in
// a sixteen-entry table, so a byte's classes are those that both its low
// nibble's entry and its high nibble's entry hold; each class is a set of
// high nibbles by a set of low ones (bit k of a mask for nibble k).
struct NibbleClass {
  uint8_t bit;
  uint16_t highs;
  uint16_t lows;
};
constexpr NibbleClass kNibbleClasses[] = {
    {0x01, 0xFF03, 0xFFFF},  // controls, and bytes from 0x80
    {0x02, 0x0004, 0x0085},  // space " '
    {0x04, 0x0028, 0x5000},  // < > \ ^
    {0x08, 0x0040, 0x0001},  // `
    {0x10, 0x0080, 0xA800},  // { } DEL
    {0x20, 0x0004, 0x0008},  // #
    {0x40, 0x0008, 0x8000},  // ?
    {0x80, 0x0004, 0x4020},  // . %
};
constexpr uint8_t kNibbleOther = 0x1F;
constexpr uint8_t kNibbleHash = 0x20;
constexpr uint8_t kNibbleQuestion = 0x40;
constexpr uint8_t kNibbleDotOrPercent = 0x80;  // the sign bit

// The two tables, each repeated for both 128-bit lanes of a lookup.
struct alignas(32) NibbleTable {
  uint8_t entries[32];
};
constexpr NibbleTable makeNibbleTable(bool high) {
  NibbleTable t{};
  for (unsigned k = 0; k < 32; ++k) {
    for (const NibbleClass& c : kNibbleClasses) {
      if (((high ? c.highs : c.lows) >> (k % 16)) & 1) {
        t.entries[k] = static_cast<uint8_t>(t.entries[k] | c.bit);
      }
    }
  }
  return t;
}
constexpr NibbleTable kByLowNibble = makeNibbleTable(false);
constexpr NibbleTable kByHighNibble = makeNibbleTable(true);

// The tables give every byte the classes kScanClasses gives it.
constexpr bool nibbleTablesAgree() {
  for (unsigned c = 0; c < 256; ++c) {
    const uint8_t v =
        kByLowNibble.entries[c & 15] & kByHighNibble.entries[c >> 4];
    const uint8_t scan = kScanClasses[c];
    if (((v & kNibbleOther) != 0) != ((scan & kScanOther) != 0) ||
        ((v & kNibbleHash) != 0) != ((scan & kScanHash) != 0) ||
        ((v & kNibbleQuestion) != 0) != ((scan & kScanQuestion) != 0) ||
        ((v & kNibbleDotOrPercent) != 0) != ((scan & kScanDotOrPercent) != 0)) {
      return false;
    }
  }
  return true;
}
static_assert(nibbleTablesAgree());

// attention16 for thirty-two bytes, for the processors that have AVX2:
// compiled for them alone and chosen at run time. Out of line, since code
// for AVX2 cannot be inlined into code for any x86-64; the call costs less
// than the second sixteen-byte block it saves.
[[gnu::target("avx2")]] uint32_t attention32(const char* p, PlainPart part) {
  const __m256i byLow =
      _mm256_load_si256(reinterpret_cast<const __m256i*>(kByLowNibble.entries));
  const __m256i byHigh = _mm256_load_si256(
      reinterpret_cast<const __m256i*>(kByHighNibble.entries));
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  const __m256i classes = _mm256_and_si256(
      _mm256_shuffle_epi8(byLow, _mm256_and_si256(x, nibble)),
      _mm256_shuffle_epi8(byHigh,
                          _mm256_and_si256(_mm256_srli_epi16(x, 4), nibble)));
  const char wanted = static_cast<char>(
      kNibbleOther | (part != PlainPart::Fragment ? kNibbleHash : 0) |
      (part == PlainPart::Path ? kNibbleQuestion : 0));
  const __m256i none =
      _mm256_cmpeq_epi8(_mm256_and_si256(classes, _mm256_set1_epi8(wanted)),
                        _mm256_setzero_si256());
  uint32_t look = ~static_cast<uint32_t>(_mm256_movemask_epi8(none));
  if (part == PlainPart::Path) {
    // '.' or '%' (kNibbleDotOrPercent, the sign bit) right after a '/'.
    const __m256i before =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1));
    look |= static_cast<uint32_t>(_mm256_movemask_epi8(classes)) &
            static_cast<uint32_t>(_mm256_movemask_epi8(
                _mm256_cmpeq_epi8(before, _mm256_set1_epi8('/'))));
  }
  return look;
}
#endif

// The bits for in[pos, pos + width), cut at the end of `in`: bits at and
// past the end are clear. Sets `width` to 32 when `wide` (the processor has
// AVX2) and more than sixteen bytes are left, else to 16. pos is at least 1.
[[gnu::always_inline]] inline uint32_t attentionAt(std::string_view in,
                                                   size_t pos, PlainPart part,
                                                   [[maybe_unused]] bool wide,
                                                   size_t& width) {
  const size_t left = in.size() - pos;
#if defined(FEED_URL_AVX2_SCAN)
  if (wide && left >= 32) {
    width = 32;
    return attention32(in.data() + pos, part);
  }
  if (wide && in.size() >= 33 && left > 16) {
    // The last thirty-two bytes, shifted down to `pos`.
    width = 32;
    return attention32(in.data() + in.size() - 32, part) >> (32 - left);
  }
#endif
  width = 16;
#if defined(__SSE2__)
  if (left >= 16) return attention16(in.data() + pos, part);
  if (in.size() >= 17) {
    return attention16(in.data() + in.size() - 16, part) >> (16 - left);
  }
#endif
  return attentionScalar(in.data() + pos, left < 16 ? left : 16, part);
}

// Whether the plain scan may use AVX2 here.
inline bool hasAvx2() {
#if defined(FEED_URL_AVX2_SCAN)
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

// True when the path segment starting at in[start] is "." or ".." in any
// of their percent-encoded spellings (URL Standard, single-dot and
// double-dot segments).
bool isDotSegmentAt(std::string_view in, size_t start) {
  size_t end = start;
  // No dot segment is longer than "%2e%2e".
  while (end < in.size() && end - start <= 6 && in[end] != '/' &&
         in[end] != '?' && in[end] != '#') {
    ++end;
  }
  std::string_view segment = in.substr(start, end - start);
  return isSingleDot(segment) || isDoubleDot(segment);
}

// Scans in[pos, end) as the rest of a special URL from `part` on: plain
// bytes only, the first '?' of the path starting the query (its offset
// into `question`), the first '#' before the fragment starting it (into
// `hash`), and no path segment that is a dot segment. False when the state
// machine must decide. pos is at least 1.
[[gnu::always_inline]] inline bool scanPlainRest(std::string_view in,
                                                 size_t pos, PlainPart part,
                                                 size_t& question,
                                                 size_t& hash) {
  const size_t n = in.size();
  const bool wide = hasAvx2();
  while (pos < n) {
    size_t width;
    const uint32_t look = attentionAt(in, pos, part, wide, width);
    if (look == 0) {
      pos += width;
      continue;
    }
    pos += static_cast<size_t>(std::countr_zero(look));
    const char c = in[pos];
    if (c == '#') {
      hash = pos;
      part = PlainPart::Fragment;
    } else if (c == '?') {
      question = pos;
      part = PlainPart::Query;
    } else if (c == '.' || c == '%') {
      if (isDotSegmentAt(in, pos)) return false;
    } else {
      return false;
    }
    ++pos;
  }
  return true;
}

}  // namespace

// Writes a Url's serialisation front to back while the parser walks its
// input; every part is appended in serialisation order, so only path
// shortening and the "/." path prefix ever touch earlier bytes.
class Builder {
 public:
  Builder(std::string_view input, const Url* base) : in_(input), base_(base) {}

  Result<Url, UrlError> run();

  // The common feed link: "http://" or "https://", a lower-case ASCII
  // domain whose last label does not start with a digit, an optional port
  // without a leading zero, and a path, query and fragment of plain bytes
  // with no dot segment. Fills `url` with what the state machine would
  // give, in one scan and one allocation, and returns true; returns false,
  // leaving `url` untouched, for any other input.
  static bool plainAbsolute(std::string_view input, Url& url);
  // A relative reference of the same plain bytes against an http(s) `base`
  // with a host: a path ("post/1.html", "/2024/post"), a query or a
  // fragment, with no dot segment, no scheme and no "//". The base's text
  // up to where the reference replaces it, then the reference: one scan,
  // one allocation. False, leaving `url` untouched, for any other input.
  static bool plainRelative(std::string_view input, const Url& base, Url& url);

 private:
  enum class State : uint8_t {
    NoScheme,
    SpecialRelativeOrAuthority,
    PathOrAuthority,
    Relative,
    RelativeSlash,
    SpecialAuthoritySlashes,
    SpecialAuthorityIgnoreSlashes,
    Authority,
    File,
    FileSlash,
    FileHost,
    PathStart,
    Path,
    OpaquePath,
    Query,
    Fragment,
    Done,
  };

  bool special() const { return u_.schemeKind_ != kNotSpecial; }
  bool isFile() const { return u_.schemeKind_ == kFile; }
  char at(size_t i) const { return i < in_.size() ? in_[i] : '\0'; }
  bool eofAt(size_t i) const { return i >= in_.size(); }
  uint32_t size() const { return static_cast<uint32_t>(h().size()); }
  std::string& h() { return u_.href_; }
  const std::string& h() const { return u_.href_; }

  void writeScheme(std::string_view lowerScheme, uint8_t kind) {
    h().append(lowerScheme);
    u_.schemeEnd_ = static_cast<uint32_t>(lowerScheme.size());
    h() += ':';
    u_.schemeKind_ = kind;
    u_.usernameEnd_ = u_.passwordEnd_ = u_.hostStart_ = u_.hostEnd_ = size();
  }
  // Starts an authority with no credentials and an empty host.
  void startAuthority() {
    h() += "//";
    u_.hasHost_ = true;
    u_.usernameEnd_ = u_.passwordEnd_ = u_.hostStart_ = u_.hostEnd_ = size();
  }
  void beginPath() {
    if (!pathStarted_) {
      u_.pathStart_ = size();
      pathStarted_ = true;
    }
  }
  // Copies the base's credentials, host and port (nothing if it has no host).
  void copyAuthority() {
    if (!base_->hasHost_) return;
    uint32_t from = base_->schemeEnd_ + 1;
    uint32_t delta = size() - from;
    h().append(base_->href_, from, base_->pathStart_ - from);
    u_.hasHost_ = true;
    u_.usernameEnd_ = base_->usernameEnd_ + delta;
    u_.passwordEnd_ = base_->passwordEnd_ + delta;
    u_.hostStart_ = base_->hostStart_ + delta;
    u_.hostEnd_ = base_->hostEnd_ + delta;
    u_.port_ = base_->port_;
  }
  void setHostToBaseHost() {
    h().resize(u_.hostStart_);
    h().append(base_->host());
    u_.hostEnd_ = size();
  }
  void copyPath() {
    beginPath();
    h().append(base_->pathname());
  }
  void copyQuery() {
    if (!base_->hasQuery()) return;
    beginPath();
    u_.queryStart_ = size();
    uint32_t end = base_->fragmentStart_ != Url::kNone
                       ? base_->fragmentStart_
                       : static_cast<uint32_t>(base_->href_.size());
    h().append(base_->href_, base_->queryStart_, end - base_->queryStart_);
  }
  std::string_view path() const {
    return std::string_view(h()).substr(u_.pathStart_);
  }
  // "Shorten a URL's path": drops the last segment, except a file URL's
  // lone drive letter.
  void shortenPath() {
    std::string_view p = path();
    if (isFile() && p.size() == 3 && p.find('/', 1) == std::string_view::npos &&
        isNormalizedWindowsDriveLetter(p.substr(1))) {
      return;
    }
    size_t slash = p.rfind('/');
    if (slash != std::string_view::npos) h().resize(u_.pathStart_ + slash);
  }

  State authority();
  State fileState();
  State fileSlash();
  State fileHost();
  State pathState();

  std::string_view in_;
  const Url* base_;
  size_t p_ = 0;
  Url u_;
  bool pathStarted_ = false;
  std::optional<UrlError> error_;
};

Builder::State Builder::authority() {
  // The authority runs to the first '/', '?', '#' (or '\' for special
  // URLs); its last '@' ends the credentials, as the authority state's
  // buffer handling yields.
  size_t end = p_;
  const bool sp = special();
  while (end < in_.size()) {
    char c = in_[end];
    if (c == '/' || c == '?' || c == '#' || (sp && c == '\\')) break;
    ++end;
  }
  std::string_view auth = in_.substr(p_, end - p_);
  startAuthority();
  size_t at = auth.rfind('@');
  std::string_view hostPort = auth;
  if (at != std::string_view::npos) {
    std::string_view userinfo = auth.substr(0, at);
    size_t colon = userinfo.find(':');
    uint32_t userStart = size();
    appendEncoded(h(), userinfo.substr(0, colon), kUserinfoSet);
    u_.usernameEnd_ = size();
    if (colon != std::string_view::npos) {
      h() += ':';
      appendEncoded(h(), userinfo.substr(colon + 1), kUserinfoSet);
      if (size() == u_.usernameEnd_ + 1) h().pop_back();
    }
    u_.passwordEnd_ = size();
    if (size() > userStart) h() += '@';
    u_.hostStart_ = size();
    hostPort = auth.substr(at + 1);
    if (hostPort.empty()) {
      error_ = UrlError::EmptyHost;
      return State::Done;
    }
  }
  size_t colon = std::string_view::npos;
  bool insideBrackets = false;
  for (size_t i = 0; i < hostPort.size(); ++i) {
    char c = hostPort[i];
    if (c == ':' && !insideBrackets) {
      colon = i;
      break;
    }
    if (c == '[') insideBrackets = true;
    if (c == ']') insideBrackets = false;
  }
  std::string_view hostText = hostPort.substr(0, colon);
  if (hostText.empty() && (colon != std::string_view::npos || sp)) {
    error_ = UrlError::EmptyHost;
    return State::Done;
  }
  if (std::optional<UrlError> e = parseHost(hostText, sp, h())) {
    error_ = *e;
    return State::Done;
  }
  u_.hostEnd_ = size();
  if (colon != std::string_view::npos) {
    std::string_view digits = hostPort.substr(colon + 1);
    uint32_t port = 0;
    for (char c : digits) {
      if (!isAsciiDigit(c)) {
        error_ = UrlError::InvalidPort;
        return State::Done;
      }
      port = port * 10 + static_cast<uint32_t>(c - '0');
      if (port > 65535) {
        error_ = UrlError::InvalidPort;
        return State::Done;
      }
    }
    if (!digits.empty() && port != defaultPort(u_.schemeKind_)) {
      h() += ':';
      appendDecimal(h(), port);
      u_.port_ = port;
    }
  }
  p_ = end;
  return State::PathStart;
}

Builder::State Builder::fileState() {
  startAuthority();
  char c = at(p_);
  if (c == '/' || c == '\\') {
    ++p_;
    return State::FileSlash;
  }
  if (base_ != nullptr && base_->schemeKind_ == kFile) {
    setHostToBaseHost();
    copyPath();
    if (c == '?') {
      ++p_;
      return State::Query;
    }
    if (c == '#') {
      copyQuery();
      ++p_;
      return State::Fragment;
    }
    if (eofAt(p_)) {
      copyQuery();
      return State::Done;
    }
    if (!startsWithWindowsDriveLetter(in_.substr(p_))) {
      shortenPath();
    } else {
      h().resize(u_.pathStart_);
    }
    return State::Path;
  }
  return State::Path;
}

Builder::State Builder::fileSlash() {
  char c = at(p_);
  if (c == '/' || c == '\\') {
    ++p_;
    return State::FileHost;
  }
  if (base_ != nullptr && base_->schemeKind_ == kFile) {
    setHostToBaseHost();
    beginPath();
    std::string_view basePath = base_->pathname();
    if (!startsWithWindowsDriveLetter(in_.substr(p_)) && basePath.size() >= 3 &&
        isNormalizedWindowsDriveLetter(basePath.substr(1, 2)) &&
        (basePath.size() == 3 || basePath[3] == '/')) {
      h().append(basePath.substr(0, 3));
    }
  }
  return State::Path;
}

Builder::State Builder::fileHost() {
  size_t end = p_;
  while (end < in_.size()) {
    char c = in_[end];
    if (c == '/' || c == '\\' || c == '?' || c == '#') break;
    ++end;
  }
  std::string_view buffer = in_.substr(p_, end - p_);
  // A drive letter here is the path's first segment, not a host.
  if (isWindowsDriveLetter(buffer)) return State::Path;
  if (!buffer.empty()) {
    if (std::optional<UrlError> e = parseHost(buffer, true, h())) {
      error_ = *e;
      return State::Done;
    }
    if (std::string_view(h()).substr(u_.hostStart_) == "localhost") {
      h().resize(u_.hostStart_);
    }
    u_.hostEnd_ = size();
  }
  p_ = end;
  return State::PathStart;
}

Builder::State Builder::pathState() {
  beginPath();
  const bool sp = special();
  for (;;) {
    size_t end = p_;
    while (end < in_.size()) {
      char c = in_[end];
      if (c == '/' || c == '?' || c == '#' || (sp && c == '\\')) break;
      ++end;
    }
    char c = at(end);
    bool slash = end < in_.size() && (c == '/' || c == '\\');
    uint32_t mark = size();
    h() += '/';
    appendEncoded(h(), in_.substr(p_, end - p_), kPathSet);
    std::string_view segment = std::string_view(h()).substr(mark + 1);
    if (isDoubleDot(segment)) {
      h().resize(mark);
      shortenPath();
      if (!slash) h() += '/';
    } else if (isSingleDot(segment)) {
      h().resize(mark);
      if (!slash) h() += '/';
    } else if (isFile() && mark == u_.pathStart_ &&
               isWindowsDriveLetter(segment)) {
      h()[mark + 2] = ':';
    }
    p_ = end;
    if (eofAt(p_)) return State::Done;
    ++p_;
    if (slash) continue;
    return c == '?' ? State::Query : State::Fragment;
  }
}

Result<Url, UrlError> Builder::run() {
  if (in_.size() >= Url::kNone / 4) return Err(UrlError::Overflow);
  State st;
  size_t i = 0;
  if (!in_.empty() && isAsciiAlpha(in_[0])) {
    i = 1;
    while (i < in_.size() && (classOf(in_[i]) & kSchemeChar)) ++i;
  }
  if (i > 0 && i < in_.size() && in_[i] == ':') {
    char buf[16];
    std::string lowerLong;
    std::string_view lower;
    if (i <= sizeof buf) {
      for (size_t k = 0; k < i; ++k) buf[k] = toLowerAscii(in_[k]);
      lower = std::string_view(buf, i);
    } else {
      lowerLong.assign(in_.substr(0, i));
      for (char& c : lowerLong) c = toLowerAscii(c);
      lower = lowerLong;
    }
    uint8_t kind = schemeKindOf(lower);
    writeScheme(lower, kind);
    p_ = i + 1;
    if (kind == kFile) {
      st = State::File;
    } else if (kind != kNotSpecial && base_ != nullptr &&
               base_->schemeKind_ == kind) {
      st = State::SpecialRelativeOrAuthority;
    } else if (kind != kNotSpecial) {
      st = State::SpecialAuthoritySlashes;
    } else if (at(p_) == '/' && !eofAt(p_)) {
      ++p_;
      st = State::PathOrAuthority;
    } else {
      st = State::OpaquePath;
    }
  } else {
    // A relative reference with no base fails before anything is
    // allocated: feed readers try every href alone before resolving it.
    if (base_ == nullptr) return Err(UrlError::RelativeUrlWithoutBase);
    st = State::NoScheme;
  }
  // The scheme is at most in the string's own buffer so far.
  h().reserve(in_.size() + (base_ != nullptr ? base_->href_.size() : 0) + 1);

  for (;;) {
    switch (st) {
      case State::NoScheme: {
        char c = at(p_);
        bool hash = !eofAt(p_) && c == '#';
        if (base_ == nullptr) return Err(UrlError::RelativeUrlWithoutBase);
        if (base_->opaquePath_ && !hash) {
          return Err(UrlError::RelativeUrlWithCannotBeABaseBase);
        }
        if (base_->opaquePath_) {
          writeScheme(base_->scheme(), base_->schemeKind_);
          u_.opaquePath_ = true;
          copyPath();
          copyQuery();
          ++p_;
          st = State::Fragment;
        } else if (base_->schemeKind_ != kFile) {
          writeScheme(base_->scheme(), base_->schemeKind_);
          st = State::Relative;
        } else {
          writeScheme("file", kFile);
          st = State::File;
        }
        break;
      }
      case State::SpecialRelativeOrAuthority:
        if (at(p_) == '/' && at(p_ + 1) == '/') {
          p_ += 2;
          st = State::SpecialAuthorityIgnoreSlashes;
        } else {
          st = State::Relative;
        }
        break;
      case State::PathOrAuthority:
        if (!eofAt(p_) && at(p_) == '/') {
          ++p_;
          st = State::Authority;
        } else {
          st = State::Path;
        }
        break;
      case State::Relative: {
        char c = at(p_);
        bool eof = eofAt(p_);
        if (!eof && (c == '/' || (special() && c == '\\'))) {
          ++p_;
          st = State::RelativeSlash;
          break;
        }
        copyAuthority();
        copyPath();
        if (eof) {
          copyQuery();
          st = State::Done;
        } else if (c == '?') {
          ++p_;
          st = State::Query;
        } else if (c == '#') {
          copyQuery();
          ++p_;
          st = State::Fragment;
        } else {
          shortenPath();
          st = State::Path;
        }
        break;
      }
      case State::RelativeSlash: {
        char c = at(p_);
        bool eof = eofAt(p_);
        if (!eof && special() && (c == '/' || c == '\\')) {
          ++p_;
          st = State::SpecialAuthorityIgnoreSlashes;
        } else if (!eof && c == '/') {
          ++p_;
          st = State::Authority;
        } else {
          copyAuthority();
          st = State::Path;
        }
        break;
      }
      case State::SpecialAuthoritySlashes:
        if (at(p_) == '/' && at(p_ + 1) == '/') p_ += 2;
        st = State::SpecialAuthorityIgnoreSlashes;
        break;
      case State::SpecialAuthorityIgnoreSlashes:
        while (!eofAt(p_) && (in_[p_] == '/' || in_[p_] == '\\')) ++p_;
        st = State::Authority;
        break;
      case State::Authority:
        st = authority();
        break;
      case State::File:
        st = fileState();
        break;
      case State::FileSlash:
        st = fileSlash();
        break;
      case State::FileHost:
        st = fileHost();
        break;
      case State::PathStart: {
        beginPath();
        char c = at(p_);
        bool eof = eofAt(p_);
        if (special()) {
          if (!eof && (c == '/' || c == '\\')) ++p_;
          st = State::Path;
        } else if (!eof && c == '?') {
          ++p_;
          st = State::Query;
        } else if (!eof && c == '#') {
          ++p_;
          st = State::Fragment;
        } else if (!eof) {
          if (c == '/') ++p_;
          st = State::Path;
        } else {
          st = State::Done;
        }
        break;
      }
      case State::Path:
        st = pathState();
        break;
      case State::OpaquePath: {
        u_.opaquePath_ = true;
        beginPath();
        size_t end = p_;
        while (end < in_.size() && in_[end] != '?' && in_[end] != '#') ++end;
        std::string_view text = in_.substr(p_, end - p_);
        // A space right before '?' or '#' is encoded so that the path
        // keeps it when the serialisation is parsed again.
        if (!text.empty() && text.back() == ' ' && end < in_.size()) {
          appendEncoded(h(), text.substr(0, text.size() - 1), kC0ControlSet);
          h() += "%20";
        } else {
          appendEncoded(h(), text, kC0ControlSet);
        }
        p_ = end;
        if (eofAt(p_)) {
          st = State::Done;
        } else {
          st = in_[p_] == '?' ? State::Query : State::Fragment;
          ++p_;
        }
        break;
      }
      case State::Query: {
        beginPath();
        u_.queryStart_ = size();
        h() += '?';
        size_t end = in_.find('#', p_);
        if (end == std::string_view::npos) end = in_.size();
        appendEncoded(h(), in_.substr(p_, end - p_),
                      special() ? kSpecialQuerySet : kQuerySet);
        p_ = end;
        if (eofAt(p_)) {
          st = State::Done;
        } else {
          ++p_;
          st = State::Fragment;
        }
        break;
      }
      case State::Fragment:
        beginPath();
        u_.fragmentStart_ = size();
        h() += '#';
        appendEncoded(h(), in_.substr(p_), kFragmentSet);
        p_ = in_.size();
        st = State::Done;
        break;
      case State::Done: {
        if (error_) return Err(*error_);
        beginPath();
        // A URL without a host whose path starts with an empty segment
        // gets "/." before the path, so that the serialisation does not
        // read as an authority when parsed again.
        if (!u_.hasHost_ && !u_.opaquePath_) {
          std::string_view pth = u_.pathname();
          if (pth.size() >= 2 && pth[0] == '/' && pth[1] == '/') {
            h().insert(u_.pathStart_, "/.");
            u_.pathStart_ += 2;
            if (u_.queryStart_ != Url::kNone) u_.queryStart_ += 2;
            if (u_.fragmentStart_ != Url::kNone) u_.fragmentStart_ += 2;
          }
        }
        if (h().size() >= Url::kNone) return Err(UrlError::Overflow);
        return std::move(u_);
      }
    }
  }
}

bool Builder::plainAbsolute(std::string_view in, Url& u) {
  const size_t n = in.size();
  size_t hostStart;
  uint8_t kind;
  if (n >= 8 && std::memcmp(in.data(), "https://", 8) == 0) {
    hostStart = 8;
    kind = kHttps;
  } else if (n >= 7 && std::memcmp(in.data(), "http://", 7) == 0) {
    hostStart = 7;
    kind = kHttp;
  } else {
    return false;
  }
  if (n >= Url::kNone / 4) return false;

  // The host: domain bytes up to the first other byte.
  size_t hostEnd = hostStart;
  while (hostEnd < n) {
    uint32_t other = notDomainAt(in, hostEnd);
    if (other != 0) {
      hostEnd += static_cast<size_t>(std::countr_zero(other));
      break;
    }
    hostEnd = n - hostEnd <= 16 ? n : hostEnd + 16;
  }
  if (hostEnd == hostStart) return false;
  // A host whose last label starts with a digit may be an IPv4 address
  // ("ends in a number"); the host parser decides.
  {
    std::string_view host = in.substr(hostStart, hostEnd - hostStart);
    if (host.size() > 1 && host.back() == '.') host.remove_suffix(1);
    size_t dot = host.rfind('.');
    size_t first = dot == std::string_view::npos ? 0 : dot + 1;
    if (first < host.size() && isAsciiDigit(host[first])) return false;
  }

  // An optional port of one to five digits without a leading zero.
  size_t restStart = hostEnd;
  uint32_t port = Url::kNone;
  bool dropPort = false;
  if (restStart < n && in[restStart] == ':') {
    size_t digitsEnd = restStart + 1;
    uint32_t value = 0;
    while (digitsEnd < n && isAsciiDigit(in[digitsEnd]) &&
           digitsEnd - restStart <= 5) {
      value = value * 10 + static_cast<uint32_t>(in[digitsEnd] - '0');
      ++digitsEnd;
    }
    size_t count = digitsEnd - restStart - 1;
    if (count == 0 || in[restStart + 1] == '0' || value > 65535) return false;
    if (value == defaultPort(kind)) {
      dropPort = true;
    } else {
      port = value;
    }
    restStart = digitsEnd;
  }
  if (restStart < n && in[restStart] != '/' && in[restStart] != '?' &&
      in[restStart] != '#') {
    return false;
  }

  size_t question = std::string_view::npos;
  size_t hash = std::string_view::npos;
  if (!scanPlainRest(in, restStart, PlainPart::Path, question, hash)) {
    return false;
  }

  // The serialisation: the input, less a default port, plus "/" for an
  // empty path.
  const bool emptyPath = restStart == n || in[restStart] != '/';
  const size_t pathStart = dropPort ? hostEnd : restStart;
  if (!dropPort && !emptyPath) {
    u.href_.assign(in);
  } else {
    u.href_.reserve(pathStart + 1 + (n - restStart));  // one allocation
    u.href_.append(in.data(), pathStart);
    if (emptyPath) u.href_ += '/';
    u.href_.append(in.data() + restStart, n - restStart);
  }
  // Where in[restStart] lands in the serialisation.
  const size_t shift = pathStart + (emptyPath ? 1 : 0);
  u.schemeKind_ = kind;
  u.hasHost_ = true;
  u.opaquePath_ = false;
  u.schemeEnd_ = static_cast<uint32_t>(hostStart - 3);
  u.usernameEnd_ = u.passwordEnd_ = u.hostStart_ =
      static_cast<uint32_t>(hostStart);
  u.hostEnd_ = static_cast<uint32_t>(hostEnd);
  u.pathStart_ = static_cast<uint32_t>(pathStart);
  u.port_ = port;
  u.queryStart_ = question == std::string_view::npos
                      ? Url::kNone
                      : static_cast<uint32_t>(question - restStart + shift);
  u.fragmentStart_ = hash == std::string_view::npos
                         ? Url::kNone
                         : static_cast<uint32_t>(hash - restStart + shift);
  return true;
}

bool Builder::plainRelative(std::string_view in, const Url& base, Url& u) {
  const size_t n = in.size();
  if (n == 0 || n >= Url::kNone / 4 || !base.hasHost_ ||
      (base.schemeKind_ != kHttp && base.schemeKind_ != kHttps)) {
    return false;
  }
  const char first = in[0];
  if ((scanClassOf(first) & kScanOther) != 0) return false;
  // Letters, digits, '+', '-' and '.' up to a ':' would be a scheme.
  if (isAsciiAlpha(first)) {
    size_t i = 1;
    while (i < n && (classOf(in[i]) & kSchemeChar)) ++i;
    if (i < n && in[i] == ':') return false;
  }
  const std::string_view baseHref(base.href_);
  const std::string_view basePath = base.pathname();
  if (basePath.empty() || basePath[0] != '/') return false;
  // How much of the base the reference keeps, and the part it starts in.
  size_t keep;
  PlainPart part = PlainPart::Path;
  size_t question = std::string_view::npos;
  size_t hash = std::string_view::npos;
  if (first == '#') {
    keep = base.fragmentStart_ != Url::kNone ? base.fragmentStart_
                                             : baseHref.size();
    hash = 0;
    part = PlainPart::Fragment;
  } else if (first == '?') {
    keep = base.queryStart_ != Url::kNone      ? base.queryStart_
           : base.fragmentStart_ != Url::kNone ? base.fragmentStart_
                                               : baseHref.size();
    question = 0;
    part = PlainPart::Query;
  } else if (first == '/') {
    if (n > 1 && in[1] == '/') return false;  // a host follows
    keep = base.pathStart_;
  } else {
    // The base's path less its last segment ("shorten a URL's path").
    if ((first == '.' || first == '%') && isDotSegmentAt(in, 0)) return false;
    keep = base.pathStart_ + basePath.rfind('/') + 1;
  }
  if (!scanPlainRest(in, 1, part, question, hash)) return false;

  u.href_.reserve(keep + n);  // one allocation
  u.href_.append(baseHref.data(), keep);
  u.href_.append(in);
  u.schemeKind_ = base.schemeKind_;
  u.hasHost_ = true;
  u.opaquePath_ = false;
  u.schemeEnd_ = base.schemeEnd_;
  u.usernameEnd_ = base.usernameEnd_;
  u.passwordEnd_ = base.passwordEnd_;
  u.hostStart_ = base.hostStart_;
  u.hostEnd_ = base.hostEnd_;
  u.port_ = base.port_;
  u.pathStart_ = base.pathStart_;
  // A fragment alone keeps the base's query.
  u.queryStart_ = question != std::string_view::npos
                      ? static_cast<uint32_t>(keep + question)
                  : first == '#' ? base.queryStart_
                                 : Url::kNone;
  u.fragmentStart_ = hash != std::string_view::npos
                         ? static_cast<uint32_t>(keep + hash)
                         : Url::kNone;
  return true;
}

namespace {

std::string_view trimC0ControlOrSpace(std::string_view input) {
  size_t begin = 0, end = input.size();
  while (begin < end && static_cast<uint8_t>(input[begin]) <= 0x20) ++begin;
  while (end > begin && static_cast<uint8_t>(input[end - 1]) <= 0x20) --end;
  return input.substr(begin, end - begin);
}

// The state machine over an input already trimmed of leading and trailing
// C0 control or space.
Result<Url, UrlError> parseTrimmed(std::string_view input, const Url* base) {
  // Remove ASCII tab or newline anywhere.
  std::string cleaned;
  if (std::memchr(input.data(), '\t', input.size()) != nullptr ||
      std::memchr(input.data(), '\n', input.size()) != nullptr ||
      std::memchr(input.data(), '\r', input.size()) != nullptr) {
    cleaned.reserve(input.size());
    for (char d : input) {
      if (d != '\t' && d != '\n' && d != '\r') cleaned += d;
    }
    input = cleaned;
  }
  return Builder(input, base).run();
}

}  // namespace

Result<Url, UrlError> parse(std::string_view input, const Url* base) {
  input = trimC0ControlOrSpace(input);
  // The plain path fills the returned record in place; one return keeps
  // it from being moved out.
  Result<Url, UrlError> url{Url()};
  if (!Builder::plainAbsolute(input, *url) &&
      (base == nullptr || !Builder::plainRelative(input, *base, *url))) {
    url = parseTrimmed(input, base);
  }
  return url;
}

namespace detail {

std::optional<Url> parsePlain(std::string_view input, const Url* base) {
  input = trimC0ControlOrSpace(input);
  Url url;
  if (!Builder::plainAbsolute(input, url) &&
      (base == nullptr || !Builder::plainRelative(input, *base, url))) {
    return std::nullopt;
  }
  return url;
}

Result<Url, UrlError> parseByStateMachine(std::string_view input,
                                          const Url* base) {
  return parseTrimmed(trimC0ControlOrSpace(input), base);
}

}  // namespace detail

}  // namespace platform::url
