// linkFromHref and the normalise-or-keep rule for hrefs.
#include "feed/parser/common/link.h"

#include <string>

#include "platform/unicode/unicode.h"

namespace feed::parser::common {

std::optional<std::string> absoluteUrl(std::string_view value,
                                       const platform::url::Url* base) {
  auto absolute = platform::url::parse(value);
  if (absolute) return std::move(absolute).value().takeHref();
  if (absolute.error() != platform::url::UrlError::RelativeUrlWithoutBase ||
      base == nullptr) {
    return std::nullopt;
  }
  auto resolved = platform::url::parse(value, base);
  if (!resolved) return std::nullopt;
  return std::move(resolved).value().takeHref();
}

std::string resolveHref(std::string_view href, const platform::url::Url* base) {
  if (std::optional<std::string> url = absoluteUrl(href, base)) {
    return *std::move(url);
  }
  return std::string(href);
}

model::Link linkFromHref(std::string_view href,
                         const platform::url::Url* base) {
  model::Link link;
  // A serialisation is ASCII that starts with a letter and holds no
  // unencoded space or control at its end, so trimming leaves it as it is;
  // only an href kept as written is trimmed.
  if (std::optional<std::string> url = absoluteUrl(href, base)) {
    link.href = *std::move(url);
  } else {
    link.href = std::string(platform::unicode::trimWhiteSpace(href));
  }
  return link;
}

}  // namespace feed::parser::common
