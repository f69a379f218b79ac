// WHATWG URL Standard parsing and serialisation: absolute URLs, resolution
// against a base, and the failure kinds a parse reports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result/result.h"

namespace platform::url {

// Why a parse failed. Each kind has one message (`message`), the texts that
// reach users inside "Url error: ..." messages.
enum class UrlError : uint8_t {
  RelativeUrlWithoutBase,        // "relative URL without a base"
  EmptyHost,                     // "empty host"
  InvalidPort,                   // "invalid port number"
  InvalidIpv4Address,            // "invalid IPv4 address"
  InvalidIpv6Address,            // "invalid IPv6 address"
  InvalidDomainCharacter,        // "invalid domain character"
  InvalidInternationalDomainName,  // "invalid international domain name"
  RelativeUrlWithCannotBeABaseBase,  // "relative URL with a cannot-be-a-base base"
  Overflow,                      // "URLs more than 4 GB are not supported"
};

std::string_view message(UrlError error);

// A parsed absolute URL: its serialisation plus the offsets of its parts.
class Url {
 public:
  // The serialisation (the `href` of JavaScript's URL).
  const std::string& href() const { return href_; }

  std::string_view scheme() const;  // without ':'
  bool hasHost() const;
  std::string_view host() const;  // serialised host, empty when none

 private:
  friend Result<Url, UrlError> parse(std::string_view, const Url*);
  std::string href_;
  uint32_t schemeEnd_ = 0;  // offset of ':'
  uint32_t hostStart_ = 0;
  uint32_t hostEnd_ = 0;
};

// Parses `input` with the basic URL parser, against `base` when given.
// Leading and trailing C0 control or space, and ASCII tab or newline inside,
// are removed as the Standard says. Never throws; allocates the result's
// string (once on the common http(s) path).
Result<Url, UrlError> parse(std::string_view input, const Url* base = nullptr);

}  // namespace platform::url
