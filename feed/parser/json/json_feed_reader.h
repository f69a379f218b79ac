// readJsonFeed: a JSON Feed document (version 1 and 1.1) into the feed model.
#pragma once

#include <string_view>

#include "feed/model/feed.h"
#include "feed/parser/common/entry_output.h"
#include "feed/parser/common/feed_error.h"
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
platform::Result<model::Feed, FeedError> readJsonFeed(
    std::string_view input, common::EntryOutput out = common::EntryOutput(),
    const platform::CancelFlag* cancel = nullptr);

}  // namespace feed::parser::json
