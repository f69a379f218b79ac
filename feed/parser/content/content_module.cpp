// content:encoded into an entry's content.
#include "feed/parser/content/content_module.h"

#include <string>
#include <utility>

#include "feed/model/feed.h"
#include "feed/parser/common/fields.h"
#include "platform/mediatype/mediatype.h"

namespace feed::parser::content {

platform::Result<std::optional<model::Content>, FeedError> readRss2Encoded(
    xml::Element& element) {
  auto markup = common::readMarkup(element, xml::MarkupMode::Html);
  if (!markup) return platform::Err(fromXml(std::move(markup).error()));
  std::string body = std::move(markup).value();
  if (body.empty()) return std::optional<model::Content>();
  model::Content content;
  content.body = std::move(body);
  content.contentType = platform::mediatype::fromKnown("text/html");
  if (element.baseUri) {
    // The base is a parsed URL: its serialisation reads back as itself, so
    // it is the link as it stands (no parse, no white space to trim).
    model::Link src;
    src.href = element.baseUri->href();
    content.src = std::move(src);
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
