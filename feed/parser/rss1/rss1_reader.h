// The reader for RSS 1.0 (RDF Site Summary) documents into the feed model.
#pragma once

#include "feed/model/feed.h"
#include "feed/parser/common/entry_output.h"
#include "feed/parser/common/feed_error.h"
#include "feed/xml/element_source.h"
#include "platform/result/result.h"

namespace feed::parser::rss1 {

// The root `RDF` element, whose channel, image and items are siblings: each
// `channel` fills the feed's metadata, each `image` replaces the logo, each
// `item` with at least one link becomes an entry (items without a link are
// dropped). Reads the RSS 1.0, Dublin Core and content-module namespaces
// only. The feed has type RSS1. Fails with the first failure of the element
// reader or of a content:encoded.
// The entries go to `out`, by default the feed's list.
//
// A recovering read (xml::Element::recovering) keeps items without a link,
// and reads RSS 0.90 (elements in http://my.netscape.com/rdf/simple/0.9/)
// with the same rules, as type RSS0 when its channel is so.
platform::Result<model::Feed, FeedError> readRss1Feed(
    xml::Element& root, common::EntryOutput out = common::EntryOutput());

}  // namespace feed::parser::rss1
