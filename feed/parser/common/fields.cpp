// Field rules shared by the format readers.
#include "feed/parser/common/fields.h"

#include <algorithm>
#include <cstdint>  // SIZE_MAX
#include <optional>
#include <utility>

#include "feed/parser/common/link.h"
#include "feed/parser/common/repairs.h"
#include "feed/parser/util/dates.h"
#include "platform/mediatype/mediatype.h"
#include "platform/unicode/unicode.h"

namespace feed::parser::common {

// Turns element content into model fields for several format readers. Readers built on text() take
// the first chunk, while those built on innerMarkup take the whole content. Markup read as HTML
// goes through readMarkup, which applies the parse's filter and charges the growth to the text
// budget before htmlText trims the result and sets its type. Where there is no text, a reader
// either leaves the field alone or returns nothing, so callers must know which rule applies.
void trimInPlace(std::string& text) {
  std::string_view kept = platform::unicode::trimWhiteSpace(text);
  if (kept.size() != text.size()) {
    const size_t front = static_cast<size_t>(kept.data() - text.data());
    // The tail goes first, because erasing the front would shift the positions. For " a b " front
    // is 1 and kept has 3 bytes, so erasing from 4 leaves " a b" and erasing one byte in front
    // leaves "a b". Both numbers are taken before the first erase, since kept views the storage
    // being changed.
    text.erase(front + kept.size());
    text.erase(0, front);
  }
}

std::string trimmed(std::string text) {
  trimInPlace(text);
  return text;
}

model::Text plainText(std::string content) {
  model::Text text;
  text.contentType = platform::mediatype::fromKnown("text/plain");
  text.content = std::move(content);
  trimInPlace(text.content);
  return text;
}

model::Text htmlText(std::string content) {
  model::Text text;
  text.contentType = platform::mediatype::fromKnown("text/html");
  text.content = std::move(content);
  trimInPlace(text.content);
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

platform::Result<std::string, xml::XmlError> readMarkup(xml::Element& element,
                                                        xml::MarkupMode mode) {
  auto markup = element.innerMarkup(mode);
  const xml::HtmlFilter* filter = element.htmlFilter();
  // A read failure, another mode or a parse without a filter passes the result through as it is,
  // with no further charge here.
  if (!markup || mode != xml::MarkupMode::Html || filter == nullptr) {
    return markup;
  }
  // One field may grow at most by the budget of a document of its size;
  // past that it fails as the budget does.
  const std::string& read = markup.value();
  const size_t maxBytes =
      read.size() * (1 + xml::ElementSource::kTextBudgetPerInputByte) +
      xml::ElementSource::kTextBudgetBytes;
  std::optional<std::string> html =
      filter->rewrite(read, element.baseUri, maxBytes);
  // No budget is as large as SIZE_MAX, so that charge always fails.
  const size_t grown =
      html ? html->size() - std::min(html->size(), read.size()) : SIZE_MAX;
  if (grown > 0) {
    if (auto tooLarge = element.chargeText(grown)) {
      return platform::Err(*tooLarge);
    }
  }
  // Keeps an empty result from being dereferenced below, whatever the charge returned.
  if (!html) return platform::Err(xml::XmlError::tooLarge("unbounded"));
  return std::move(*html);
}

platform::Result<model::Text, FeedError> readHtmlTextElement(
    xml::Element& element) {
  auto markup = readMarkup(element, xml::MarkupMode::Html);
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
    // Unlike url and link, which keep their earlier value when the child has no text, an empty
    // title clears the one before it.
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

model::MediaType recoveredTextType(const xml::Element& element,
                                   std::string_view type) {
  noteRepair(element, FormatRepair::UnknownTextType);
  // Adding 4 to i, instead of subtracting it from the size, keeps types shorter than four bytes
  // from wrapping. In "application/xhtml+xml" the match is at i = 13.
  for (size_t i = 0; i + 4 <= type.size(); ++i) {
    // Setting bit 0x20 maps exactly the upper-case letters onto lower case.
    if ((type[i] | 0x20) == 'h' && (type[i + 1] | 0x20) == 't' &&
        (type[i + 2] | 0x20) == 'm' && (type[i + 3] | 0x20) == 'l') {
      return platform::mediatype::fromKnown("text/html");
    }
  }
  return platform::mediatype::fromKnown("text/plain");
}

std::optional<model::Text> readPlainFirstText(xml::Element& element) {
  std::optional<std::string_view> text = element.text();
  if (!text) return std::nullopt;
  return plainText(std::string(*text));
}

}  // namespace feed::parser::common
