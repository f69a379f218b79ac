// Placeholder URL parser: accepts nothing; replaced by the real parser.
#include "platform/url/url.h"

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
bool Url::hasHost() const { return hostEnd_ > hostStart_; }
std::string_view Url::host() const {
  return std::string_view(href_).substr(hostStart_, hostEnd_ - hostStart_);
}

Result<Url, UrlError> parse(std::string_view input, const Url* base) {
  (void)input;
  (void)base;
  return Err(UrlError::RelativeUrlWithoutBase);
}

}  // namespace platform::url
