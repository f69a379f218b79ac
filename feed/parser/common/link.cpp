// linkFromHref and the normalise-or-keep rule for hrefs.
#include "feed/parser/common/link.h"

#include <string>

#include "platform/unicode/unicode.h"

namespace feed::parser::common {

std::string resolveHref(std::string_view href, const platform::url::Url* base) {
  auto absolute = platform::url::parse(href);
  if (absolute) return std::move(absolute).value().takeHref();
  if (absolute.error() == platform::url::UrlError::RelativeUrlWithoutBase &&
      base != nullptr) {
    auto resolved = platform::url::parse(href, base);
    if (resolved) return std::move(resolved).value().takeHref();
  }
  return std::string(href);
}

std::optional<std::string> absoluteUrl(std::string_view value,
                                       const platform::url::Url* base) {
  auto parsed = platform::url::parse(value);
  if (parsed) return std::move(parsed).value().takeHref();
  if (parsed.error() != platform::url::UrlError::RelativeUrlWithoutBase ||
      base == nullptr) {
    return std::nullopt;
  }
  auto resolved = platform::url::parse(value, base);
  if (!resolved) return std::nullopt;
  return std::move(resolved).value().takeHref();
}

model::Link linkFromHref(std::string_view href,
                         const platform::url::Url* base) {
  model::Link link;
  std::string text = resolveHref(href, base);
  std::string_view trimmed = platform::unicode::trimWhiteSpace(text);
  if (trimmed.size() == text.size()) {
    link.href = std::move(text);
  } else {
    link.href = std::string(trimmed);
  }
  return link;
}

}  // namespace feed::parser::common
