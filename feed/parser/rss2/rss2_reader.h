// Readers for RSS 2.0, 0.91 and 0.92 documents (RSS 2.0 as the RSS Advisory
// Board publishes it, and Netscape's and UserLand's 0.91 and 0.92) into the
// feed model.
#pragma once

#include <vector>

#include "feed/model/feed.h"
#include "feed/parser/common/entry_output.h"
#include "feed/parser/common/feed_error.h"
#include "feed/parser/mediarss/media_reader.h"
#include "feed/xml/element_source.h"
#include "platform/result/result.h"

namespace feed::parser::rss2 {

// The readers expect the element reader's default namespace to be the RSS
// namespace, so that the unprefixed elements of an RSS document count as
// RSS. They generate no identifiers.

// The root `rss` element: reads the first `channel` child (in any
// namespace) and nothing after its end tag. The feed has type RSS2 (the
// caller changes it for 0.9x); every entry gets the channel's `updated`.
// Fails with "no root element" when there is no channel, and with the first
// failure of the element reader, an item, the image or an iTunes owner.
// The entries go to `out`, by default the feed's list.
platform::Result<model::Feed, FeedError> readRss2Feed(
    xml::Element& root, common::EntryOutput out = common::EntryOutput());

// What the items of one channel fill child by child, kept from item to item
// so that each list takes one allocation of its exact size
// (common::moveItemsInto).
struct ItemScratch {
  std::vector<model::Category> categories;
  mediarss::MediaCollector media;
};

// One `item`: title, links, description as text/html summary, authors,
// categories, guid as id, dates, enclosures, content:encoded, Dublin Core
// creator and date, Media RSS and iTunes media. An item without a link whose
// guid (the one that gave the id) is a permalink holding an absolute http or
// https URL gets that URL as its one link; one without an author or
// dc:creator takes its itunes:author people as authors. Uses the lists of
// `scratch`, the one the channel's items share, and leaves them empty.
platform::Result<model::Entry, FeedError> readRss2Item(xml::Element& item,
                                                       ItemScratch& scratch);

}  // namespace feed::parser::rss2
