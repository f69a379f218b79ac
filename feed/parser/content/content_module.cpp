// content:encoded into an entry's content.
#include "feed/parser/content/content_module.h"

#include <string>
#include <utility>

#include "feed/parser/common/link.h"
#include "platform/mediatype/mediatype.h"

namespace feed::parser::content {

platform::Result<std::optional<model::Content>, FeedError> readRss2Encoded(
    xml::Element& element) {
  auto markup = element.innerMarkup(xml::MarkupMode::Html);
  if (!markup) return platform::Err(fromXml(std::move(markup).error()));
  std::string body = std::move(markup).value();
  if (body.empty()) return std::optional<model::Content>();
  model::Content content;
  content.body = std::move(body);
  content.contentType = platform::mediatype::fromKnown("text/html");
  if (element.baseUri) {
    content.src = common::linkFromHref(element.baseUri->href(), nullptr);
  }
  return std::optional<model::Content>(std::move(content));
}

model::Content contentFromEncoded(model::Text encoded) {
  model::Content content;
  content.body = std::move(encoded.content);
  content.contentType = std::move(encoded.contentType);
  return content;
}

}  // namespace feed::parser::content
