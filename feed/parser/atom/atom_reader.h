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

// An Atom 0.3 `feed` root (namespace http://purl.org/atom/ns#), read into
// the same model with its own names: `tagline` (or Atom 1.0's `subtitle`,
// which some 0.3 feeds use) as the description,
// `copyright` as rights, `modified` as updated; `title`, `id`, `link`,
// `author`, `contributor` (with `url` as the person's uri) and `generator`
// (with its `url` attribute as the uri) as in Atom 1.0; `info` and anything
// else skipped. The texts are read with readAtom03Text. The readers expect
// the Atom 0.3 namespace as the element reader's default. Fails as
// readAtomFeed does.
platform::Result<model::Feed, FeedError> readAtom03Feed(
    xml::Element& root, common::EntryOutput out = common::EntryOutput());

// One Atom 0.3 `entry`: `title`, `summary` and `content` (readAtom03Content;
// the last content wins), `modified` as updated, `issued` as published (or
// `created` when there is no `issued`: an entry's creation is the nearest
// date to its publication), `id`, `link`, `author` and `contributor`, and
// Media RSS as in readAtomEntry.
platform::Result<model::Entry, FeedError> readAtom03Entry(
    xml::Element& element);

// A root Atom 0.3 `entry`, as readAtomEntryDocument.
platform::Result<model::Feed, FeedError> readAtom03EntryDocument(
    xml::Element& root, common::EntryOutput out = common::EntryOutput());

}  // namespace feed::parser::atom
