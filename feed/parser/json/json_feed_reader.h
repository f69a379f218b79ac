// readJsonFeed: a JSON Feed document (version 1 and 1.1) into the feed model.
#pragma once

#include <string_view>

#include "feed/model/feed.h"
#include "feed/parser/common/entry_output.h"
#include "feed/parser/common/feed_error.h"
#include "feed/xml/element_source.h"
#include "platform/json/json_reader.h"
#include "platform/result/cancel.h"
#include "platform/result/result.h"

namespace feed::parser::json {

// Reads `input`, the whole document from its first byte, as JSON Feed
// (https://www.jsonfeed.org/version/1/). The result has feedType JSON and
// empty feed and entry ids where the document gives none; the driver fills
// them. Fails with FeedError::Json (the JSON reader's message with its
// position) when the document is not a well-formed JSON Feed object, and
// with FeedError::UnsupportedVersion (the "version" text) when it is one
// whose "version" does not start with the version 1 URI. Malformed dates
// and URLs never fail: the date is left out, the URL kept as written.
// The entries go to `out`, by default the feed's list. Once `cancel` is
// set, reading fails within platform::CancelCheck::kIntervalBytes of input
// (the driver reports it as FeedError::Cancelled).
//
// With `recovering`, the document is read as a forgiving reader reads it,
// and each repair is noted there (common::FormatRepair): a "version" that
// starts with the version 1 URI in http: instead of https: is read as that
// version, and an optional member or a list element of the wrong kind (a
// string for "tags", a number for an item's "title", an item that is not an
// object) is dropped instead of failing the document. A raw control
// character in a string is kept. A document cut off by the end of the
// input is closed there (platform::json::Leniency), each item keeping what
// it has and one cut before any member giving no entry; a "version" it cut
// off or never reached is taken as version 1 once an item was read, and
// before that the document fails as without `recovering`.
//
// With `utf8` WellFormed, the caller's word that `input` is well-formed
// UTF-8 (platform::json::readInto), its strings are not checked again.
platform::Result<model::Feed, FeedError> readJsonFeed(
    std::string_view input, common::EntryOutput out = common::EntryOutput(),
    const platform::CancelFlag* cancel = nullptr,
    xml::ReaderRepairLog* recovering = nullptr,
    platform::json::Utf8 utf8 = platform::json::Utf8::Unchecked);

}  // namespace feed::parser::json
