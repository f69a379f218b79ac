// Field rules shared by the format readers.
#include "feed/parser/common/fields.h"

#include <utility>

#include "feed/parser/common/link.h"
#include "feed/parser/util/dates.h"
#include "platform/mediatype/mediatype.h"
#include "platform/unicode/unicode.h"

namespace feed::parser::common {

std::string trimmed(std::string text) {
  std::string_view kept = platform::unicode::trimWhiteSpace(text);
  if (kept.size() != text.size()) {
    const size_t front = static_cast<size_t>(kept.data() - text.data());
    text.erase(front + kept.size());
    text.erase(0, front);
  }
  return text;
}

model::Text plainText(std::string content) {
  model::Text text;
  text.contentType = platform::mediatype::fromKnown("text/plain");
  text.content = trimmed(std::move(content));
  return text;
}

model::Text htmlText(std::string content) {
  model::Text text;
  text.contentType = platform::mediatype::fromKnown("text/html");
  text.content = trimmed(std::move(content));
  return text;
}

void readExactText(xml::Element& element, std::string& field) {
  if (std::optional<std::string_view> text = element.text()) {
    field = std::string(*text);
  }
}

void readRfc3339Date(xml::Element& element,
                     std::optional<model::Timestamp>& field) {
  if (std::optional<std::string_view> text = element.text()) {
    field = util::parseRfc3339Timestamp(*text);
  }
}

std::optional<model::Timestamp> readRssDate(xml::Element& element) {
  std::optional<std::string_view> text = element.text();
  if (!text) return std::nullopt;
  return util::parseRfc2822Timestamp(*text);
}

std::optional<model::Text> readPlainTextElement(xml::Element& element) {
  auto markup = element.innerMarkup(xml::MarkupMode::Text);
  if (!markup) return std::nullopt;
  return plainText(std::move(markup).value());
}

platform::Result<model::Text, FeedError> readHtmlTextElement(
    xml::Element& element) {
  auto markup = element.innerMarkup(xml::MarkupMode::Html);
  if (!markup) return platform::Err(fromXml(std::move(markup).error()));
  return htmlText(std::move(markup).value());
}

std::optional<std::string> readTextCopy(xml::Element& element) {
  std::optional<std::string_view> text = element.text();
  if (!text) return std::nullopt;
  return std::string(*text);
}

bool readRssImageChild(xml::Element& child, model::Image& image) {
  std::string_view name = child.name;
  if (name == "url") {
    if (std::optional<std::string> url = readTextCopy(child)) {
      image.uri = std::move(*url);
    }
  } else if (name == "title") {
    image.title = readTextCopy(child);
  } else if (name == "link") {
    if (std::optional<std::string_view> href = child.text()) {
      image.link = linkFromHref(*href, child.baseUri.get());
    }
  } else {
    return false;
  }
  return true;
}

std::optional<model::Text> readPlainFirstText(xml::Element& element) {
  std::optional<std::string_view> text = element.text();
  if (!text) return std::nullopt;
  return plainText(std::string(*text));
}

}  // namespace feed::parser::common
