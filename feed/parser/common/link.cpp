// linkFromHref and the normalise-or-keep rule for hrefs.
#include "feed/parser/common/link.h"

#include <string>

#include "platform/unicode/unicode.h"

namespace feed::parser::common {

namespace {

// The serialisation of `href` parsed as an absolute URL, or resolved against
// `base` when it is relative; nothing when neither parses.
std::optional<std::string> serialisation(std::string_view href,
                                         const platform::url::Url* base) {
  auto absolute = platform::url::parse(href);
  if (absolute) return std::move(absolute).value().takeHref();
  if (absolute.error() != platform::url::UrlError::RelativeUrlWithoutBase ||
      base == nullptr) {
    return std::nullopt;
  }
  auto resolved = platform::url::parse(href, base);
  if (!resolved) return std::nullopt;
  return std::move(resolved).value().takeHref();
}

}  // namespace

std::string resolveHref(std::string_view href, const platform::url::Url* base) {
  if (std::optional<std::string> url = serialisation(href, base)) {
    return *std::move(url);
  }
  return std::string(href);
}

std::optional<std::string> absoluteUrl(std::string_view value,
                                       const platform::url::Url* base) {
  return serialisation(value, base);
}

model::Link linkFromHref(std::string_view href,
                         const platform::url::Url* base) {
  model::Link link;
  // A serialisation is ASCII that starts with a letter and holds no
  // unencoded space or control at its end, so trimming leaves it as it is;
  // only an href kept as written is trimmed.
  if (std::optional<std::string> url = serialisation(href, base)) {
    link.href = *std::move(url);
  } else {
    link.href = std::string(platform::unicode::trimWhiteSpace(href));
  }
  return link;
}

}  // namespace feed::parser::common
