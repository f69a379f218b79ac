// Field rules that several format readers share: first-text identifiers,
// dates, plain and HTML texts from an element's content.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "feed/model/feed.h"
#include "feed/parser/common/feed_error.h"
#include "feed/xml/element_source.h"
#include "platform/result/result.h"

namespace feed::parser::common {

// Removes White_Space from either end of `text`, in its own storage.
void trimInPlace(std::string& text);

// `text` without White_Space at either end, reusing its storage.
std::string trimmed(std::string text);

// A Text of type text/plain (or text/html) whose content is `content`
// trimmed.
model::Text plainText(std::string content);
model::Text htmlText(std::string content);

// The element's first text chunk exactly as written into `field`; an element
// without text leaves `field` as it was.
void readExactText(xml::Element& element, std::string& field);

// An RFC 3339 date (Atom, JSON Feed) from the element's first text chunk
// into `field`: an unparseable date clears it, an element without text
// leaves it as it was.
void readRfc3339Date(xml::Element& element,
                     std::optional<model::Timestamp>& field);

// An RSS date (RFC 2822, after RFC 3339) from the element's first text
// chunk; nothing when there is no text or it does not parse.
std::optional<model::Timestamp> readRssDate(xml::Element& element);

// The element's whole content (inner markup) trimmed, as text/plain, child
// elements written as read (xml::MarkupMode::Text); nothing when the content
// cannot be read, and that failure is not reported.
std::optional<model::Text> readPlainTextElement(xml::Element& element);

// The element's whole content trimmed, as text/html (escaped or embedded
// HTML of RSS descriptions and encoded content, xml::MarkupMode::Html). A
// broken document fails with FeedError::Xml.
platform::Result<model::Text, FeedError> readHtmlTextElement(
    xml::Element& element);

// The element's inner markup as innerMarkup(mode) writes it; in
// xml::MarkupMode::Html, rewritten by the parse's HTML filter when it has
// one, against the element's base URL. What the rewriting adds counts
// against the parse's text budget.
platform::Result<std::string, xml::XmlError> readMarkup(xml::Element& element,
                                                        xml::MarkupMode mode);

// A copy of the element's first text chunk as written; nothing without text.
std::optional<std::string> readTextCopy(xml::Element& element);

// The children that RSS 1.0 and RSS 2.0 images share: `url` (its text as
// written, when there is text), `title` (replaced by the text) and `link`
// (a link resolved against the element's base URL, when there is text).
// Returns false, and reads nothing, for any other name.
bool readRssImageChild(xml::Element& child, model::Image& image);

// In recovering mode, the type of a text whose `type` attribute names
// none its format defines: text/html when `type` holds "html" in any case
// (text/html, HTML, application/xhtml+xml), else text/plain. Notes the
// repair at the element.
model::MediaType recoveredTextType(const xml::Element& element,
                                   std::string_view type);

// The element's first text chunk trimmed, as text/plain; nothing without
// text.
std::optional<model::Text> readPlainFirstText(xml::Element& element);

}  // namespace feed::parser::common
