// Readers for Atom 1.0 feed and entry documents (RFC 4287) into the feed model.
#pragma once

#include "feed/model/feed.h"
#include "feed/parser/common/entry_output.h"
#include "feed/parser/common/feed_error.h"
#include "feed/xml/element_source.h"
#include "platform/result/result.h"

namespace feed::parser::atom {

// The readers expect the element reader's default namespace to be the Atom
// namespace, so that unprefixed elements of a document without namespace
// declarations count as Atom. They generate no identifiers and default no
// dates. The first failure of a construct, of a Media RSS element or of the
// element reader ends the read and is returned unchanged.

// The root `feed` element: a Feed of type Atom with the feed's metadata and
// its entries in document order. Children outside the Atom namespace are
// skipped.
// The entries go to `out`, by default the feed's list.
platform::Result<model::Feed, FeedError> readAtomFeed(
    xml::Element& root, common::EntryOutput out = common::EntryOutput());

// One `entry` element. Media RSS groups are appended to `media` as they come;
// the Media RSS elements outside groups form one more media object, appended
// last and only when it holds at least one media content.
platform::Result<model::Entry, FeedError> readAtomEntry(xml::Element& element);

// A root `entry` element (an Atom entry document, RFC 4287 section 4.1.2): a
// Feed of type Atom with no other field set whose only entry is that entry.
platform::Result<model::Feed, FeedError> readAtomEntryDocument(
    xml::Element& root, common::EntryOutput out = common::EntryOutput());

}  // namespace feed::parser::atom
