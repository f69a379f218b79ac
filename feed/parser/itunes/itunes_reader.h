// The iTunes podcast namespace (http://www.itunes.com/dtds/podcast-1.0.dtd)
// in RSS 2.0 and 0.9x channels and items.
#pragma once

#include <optional>
#include <vector>

#include "feed/model/feed.h"
#include "feed/parser/common/feed_error.h"
#include "feed/xml/element_source.h"
#include "platform/result/result.h"

namespace feed::parser::itunes {

// One channel child in the iTunes namespace: `image` sets the logo only when
// the feed has none yet; `owner` appends a contributor (readItunesOwner);
// `author` appends an author named by the trimmed text; `category` appends
// the trimmed `text` attribute as a category (nested categories skipped);
// `explicit` whose text lower-cased is "true" sets the feed's rating (urn
// "itunes", the text as written) when it has none. Other names are skipped.
// Fails only with the owner's element-reader errors.
platform::Result<platform::Unit, FeedError> readItunesChannelElement(
    xml::Element& element, model::Feed& feed);

// One item child in the iTunes namespace, into the item's entry-level media
// object: `title` and `summary` as Atom text constructs (title and
// description), `image` as a thumbnail, `author` as a credit (the text as
// written) and, trimmed and when not empty, as a person appended to
// `authors`, `duration` when it parses. Other names are skipped. Fails with
// the text construct's failures (an unsupported `type`, a broken document).
platform::Result<platform::Unit, FeedError> readItunesItemElement(
    xml::Element& element, model::MediaObject& media,
    std::vector<model::Person>& authors);

// itunes:owner: a person named by the trimmed itunes:name with the
// itunes:email as written, or nothing unless both are there. Fails only
// with the element reader's errors.
platform::Result<std::optional<model::Person>, FeedError> readItunesOwner(
    xml::Element& owner);

}  // namespace feed::parser::itunes
