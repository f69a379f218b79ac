// Rules for single RSS 2.0 elements that the channel and item readers share.
#pragma once

#include <optional>
#include <string_view>

#include "feed/model/feed.h"
#include "feed/parser/common/feed_error.h"
#include "feed/xml/element_source.h"
#include "platform/result/result.h"

namespace feed::parser::rss2 {

// managingEditor, webMaster, author: for a text "address (Name)" or
// "Name <address>" (the address without white space, with an '@' and
// perhaps "mailto:", which is dropped; the name not empty) a person with
// that name and email, both trimmed; for any other text a person named by
// `role` (trimmed) whose email is the text exactly as written. Nothing
// without text.
std::optional<model::Person> readRoleContact(std::string_view role,
                                             xml::Element& element);

// category: the trimmed content as term, `domain` as scheme; nothing when
// the content cannot be read.
std::optional<model::Category> readRssCategory(xml::Element& element);

// generator: the trimmed text, with `uri` from the last attribute of that
// name; nothing without text.
std::optional<model::Generator> readRssGenerator(xml::Element& element);

// image: url, title, link, width (1 to 144), height (1 to 400) and
// description from its RSS children; nothing when it has no url. Fails only
// with the element reader's errors.
platform::Result<std::optional<model::Image>, FeedError> readRssImage(
    xml::Element& element);

// enclosure: a media content with `url` (absolute, or resolved against the
// element's base URL), `type` and `length`, appended to `media` when the url
// is usable. Reads only attributes; never fails.
void readRssEnclosure(const xml::Element& element, model::MediaObject& media);

}  // namespace feed::parser::rss2
