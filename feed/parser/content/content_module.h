// The RSS content module's content:encoded: an item's full content as
// escaped or CDATA-wrapped HTML.
#pragma once

#include <optional>

#include "feed/model/feed.h"
#include "feed/parser/common/feed_error.h"
#include "feed/xml/element_source.h"
#include "platform/result/result.h"

namespace feed::parser::content {

// content:encoded of an RSS 2.0 item: the whole content exactly as read (not
// trimmed) as a text/html body, with `src` the element's base URL when it
// has one; nothing when the content is empty. A broken document fails with
// FeedError::Xml.
platform::Result<std::optional<model::Content>, FeedError> readRss2Encoded(
    xml::Element& element);

// The content of an RSS 1.0 item from the text its content:encoded gave
// (read with readHtmlTextElement): the trimmed text as a text/html body.
model::Content contentFromEncoded(model::Text encoded);

}  // namespace feed::parser::content
