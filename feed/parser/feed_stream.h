// Reading a feed document that arrives in pieces (a file read in chunks, an
// HTTP body): entries are handed out as soon as they are read, and what is
// held stays bounded by the largest entry plus a fixed buffer, whatever the
// document's length.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "feed/model/entry_sink.h"
#include "feed/model/feed.h"
#include "feed/parser/common/feed_error.h"
#include "feed/parser/driver.h"
#include "platform/result/cancel.h"
#include "platform/result/result.h"

namespace feed::parser {

// How a stream reads its document.
struct FeedStreamOptions {
  // The URI the document was fetched from, as for parseFeed.
  std::optional<std::string> source;
  // The pieces are the document's bytes, decoded as parseFeedBytes decodes
  // them (byte-order mark, `contentType`'s charset, the XML declaration,
  // else UTF-8); otherwise they are UTF-8 text (a JavaScript string's), read
  // as parseFeedText reads it.
  bool bytes = true;
  // The HTTP Content-Type the bytes came with, or nothing.
  std::optional<std::string> contentType;
  // As for parseFeed; `parse.warnings` is not used (finish gives them).
  ParseOptions parse;
};

// The same value as `void`, for results that carry nothing on success.
struct Done {};

// A feed document read piece by piece. Every entry goes to the sink given to
// write or finish as soon as the piece that completes it is read, in
// document order, as parseFeed's sink takes it: id filled in, and when the
// entries take the feed's `updated` (model::entriesTakeFeedUpdated), the
// feed's as it is known when the entry is handed out (a channel that gives
// its date only after its items gives none to them). The entries and the
// feed equal parseFeed's of the whole document, and a failure is the one
// parseFeed reports (same kind, message and position), after the entries
// that come before the fault.
class FeedStream {
 public:
  explicit FeedStream(FeedStreamOptions options);
  ~FeedStream();
  FeedStream(const FeedStream&) = delete;
  FeedStream& operator=(const FeedStream&) = delete;

  // Reads the next piece of the document, of any size (a character may be
  // split between two pieces). After a failure, every later call gives the
  // same failure and reads nothing.
  platform::Result<Done, FeedError> write(
      std::string_view piece, model::EntrySink& sink,
      const platform::CancelFlag* cancel = nullptr);

  // The end of the document: the entries still pending go to the sink, then
  // the feed's own fields come back (no entries), with the repairs of a
  // recovering read in `warnings` when given. Called once.
  platform::Result<model::Feed, FeedError> finish(
      model::EntrySink& sink, std::vector<Warning>* warnings = nullptr,
      const platform::CancelFlag* cancel = nullptr);

  // The bytes the stream holds now (buffered input and the feed's own
  // fields read so far), for callers that bound memory.
  size_t bufferedBytes() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace feed::parser
