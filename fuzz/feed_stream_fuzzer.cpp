// Fuzzes reading a document in pieces: the first byte chooses bytes or text
// and strict or recovering, the second seeds where the rest is cut. The
// entries and the feed (random ids aside), the warnings, or the error with
// its place must be those of the whole document's parse. RSS entries may
// have the channel date given before the first item instead of the feed's.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "feed/parser/driver.h"
#include "feed/parser/feed_stream.h"
#include "fuzz/same_feed.h"
#include "platform/encoding/document.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "feed_stream_fuzzer: %s\n", what);
  std::abort();
}

bool sameWarnings(const std::vector<feed::parser::Warning>& a,
                  const std::vector<feed::parser::Warning>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].code != b[i].code || a[i].line != b[i].line ||
        a[i].column != b[i].column || a[i].count != b[i].count) {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool text = (data[0] & 1) != 0;
  const bool recover = (data[0] & 2) != 0;
  uint32_t seed = data[1] * 2654435761u + 1;
  std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
  std::string storage;
  if (text) {
    input = platform::encoding::decodeDocument(input, std::nullopt, storage);
  }
  constexpr std::string_view kSource = "http://example.com/feeds/a.xml";

  feed::parser::ParseOptions options;
  options.recover = recover;
  std::vector<feed::parser::Warning> wholeWarnings;
  options.warnings = &wholeWarnings;
  auto whole = text ? feed::parser::parseFeedText(input, kSource, nullptr,
                                                  nullptr, options)
                    : feed::parser::parseFeedBytes(input, kSource, std::nullopt,
                                                   nullptr, nullptr, options);

  feed::parser::FeedStreamOptions how;
  how.source = std::string(kSource);
  how.bytes = !text;
  how.parse.recover = recover;
  feed::parser::FeedStream stream(how);
  fuzzing::CollectingSink sink;
  std::optional<feed::parser::FeedError> error;
  // Pieces of 1 to 2^k bytes, k chosen by the seed.
  const uint32_t widest = 1u << (seed % 12);
  for (size_t at = 0; at < input.size() && !error;) {
    seed = seed * 1103515245u + 12345u;
    const size_t piece =
        std::min<size_t>(input.size() - at, 1 + (seed >> 8) % widest);
    // An exact-size copy, so that ASan sees a read past a piece.
    std::vector<char> copy(input.begin() + static_cast<ptrdiff_t>(at),
                           input.begin() + static_cast<ptrdiff_t>(at + piece));
    auto written =
        stream.write(std::string_view(copy.data(), copy.size()), sink);
    if (!written) error = std::move(written).error();
    at += piece;
  }
  std::vector<feed::parser::Warning> warnings;
  std::optional<feed::model::Feed> feed;
  if (!error) {
    auto finished = stream.finish(sink, &warnings);
    if (finished) {
      feed = std::move(finished).value();
    } else {
      error = std::move(finished).error();
    }
  }

  if (!whole) {
    if (!error) fail("the stream read a document that fails whole");
    const feed::parser::FeedError& want = whole.error();
    if (error->message() != want.message()) fail("another error message");
    if (error->offset() != want.offset()) fail("another error offset");
    if (error->position().has_value() != want.position().has_value() ||
        (want.position() &&
         (error->position()->line != want.position()->line ||
          error->position()->column != want.position()->column))) {
      fail("another error line or column");
    }
    return 0;
  }
  if (error) fail("the stream failed on a document that reads whole");
  feed->entries = std::move(sink.entries);
  if (!fuzzing::sameFeed(*feed, whole.value())) {
    // The entries of RSS have the channel date given before the first item.
    if (!feed::model::entriesTakeFeedUpdated(feed->feedType)) {
      fail("another feed or other entries");
    }
    for (feed::model::Entry& entry : feed->entries) {
      entry.updated = whole.value().updated;
    }
    if (!fuzzing::sameFeed(*feed, whole.value()))
      fail("another feed or other entries");
  }
  if (recover && !sameWarnings(warnings, wholeWarnings)) {
    fail("other warnings");
  }
  return 0;
}
