// WHATWG URL Standard parsing and serialisation: absolute URLs, resolution
// against a base, and the failure kinds a parse reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result/result.h"

namespace platform::url {

// Why a parse failed. Each kind has one message (`message`), the texts that
// reach users inside "Url error: ..." messages.
enum class UrlError : uint8_t {
  RelativeUrlWithoutBase,            // "relative URL without a base"
  EmptyHost,                         // "empty host"
  InvalidPort,                       // "invalid port number"
  InvalidIpv4Address,                // "invalid IPv4 address"
  InvalidIpv6Address,                // "invalid IPv6 address"
  InvalidDomainCharacter,            // "invalid domain character"
  InvalidInternationalDomainName,    // "invalid international domain name"
  RelativeUrlWithCannotBeABaseBase,  // "relative URL with a cannot-be-a-base
                                     // base"
  Overflow,                          // "URLs more than 4 GB are not supported"
};

std::string_view message(UrlError error);

// A parsed absolute URL: its serialisation plus the offsets of its parts.
// Copying costs one string copy; the accessors return views into `href()`.
class Url {
 public:
  // The serialisation (the `href` of JavaScript's URL).
  const std::string& href() const { return href_; }
  // Moves the serialisation out; the Url is left empty.
  std::string takeHref() && { return std::move(href_); }

  std::string_view scheme() const;  // without ':'
  // True when the host is non-null: the serialisation has "//" after the
  // scheme. The host itself may be empty ("file:///x").
  bool hasHost() const { return hasHost_; }
  std::string_view host() const;  // serialised host, empty when none
  std::string_view username() const;
  std::string_view password() const;
  // The port digits, empty when the port is null (absent or the default).
  std::string_view port() const;
  std::optional<uint16_t> portNumber() const;
  std::string_view pathname() const;
  // The query without '?'; `hasQuery` tells an empty query from none.
  std::string_view query() const;
  bool hasQuery() const { return queryStart_ != kNone; }
  // The fragment without '#'; `hasFragment` tells an empty one from none.
  std::string_view fragment() const;
  bool hasFragment() const { return fragmentStart_ != kNone; }
  // True for "http", "https", "ws", "wss", "ftp" and "file".
  bool isSpecial() const { return schemeKind_ != 0; }
  // True when the path is one opaque string ("mailto:x", "data:...").
  bool hasOpaquePath() const { return opaquePath_; }

 private:
  friend class Builder;
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  std::string href_;
  uint32_t schemeEnd_ = 0;    // offset of ':'
  uint32_t usernameEnd_ = 0;  // username is [schemeEnd_ + 3, usernameEnd_)
  uint32_t passwordEnd_ = 0;  // password is (usernameEnd_, passwordEnd_)
  uint32_t hostStart_ = 0;
  uint32_t hostEnd_ = 0;
  uint32_t pathStart_ = 0;          // after any ":port" and any "/." prefix
  uint32_t queryStart_ = kNone;     // offset of '?'
  uint32_t fragmentStart_ = kNone;  // offset of '#'
  uint32_t port_ = kNone;           // kNone when null
  uint8_t schemeKind_ = 0;          // 0: not special, see url.cpp
  bool hasHost_ = false;
  bool opaquePath_ = false;
};

// Parses `input` with the basic URL parser, against `base` when given.
// Leading and trailing C0 control or space, and ASCII tab or newline inside,
// are removed as the Standard says. Invalid UTF-8 in `input` is read as
// U+FFFD. Never throws; allocates the result's string (once on the common
// http(s) path).
Result<Url, UrlError> parse(std::string_view input, const Url* base = nullptr);

// The two ways `parse` can take, apart, so that tests and fuzzers can hold
// them against each other. Both trim `input` as `parse` does.
namespace detail {
// The one-scan paths for plain absolute http(s) links and, against an
// http(s) `base`, plain relative ones: the URL `parse` gives, or nullopt
// when the input is not of those forms (`parse` then runs the state
// machine).
std::optional<Url> parsePlain(std::string_view input,
                              const Url* base = nullptr);
// The state machine alone, for any input.
Result<Url, UrlError> parseByStateMachine(std::string_view input,
                                          const Url* base = nullptr);
}  // namespace detail

}  // namespace platform::url
