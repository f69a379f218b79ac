// Reading a feed document that arrives in pieces.
//
// For now the pieces are kept and the whole document is parsed when it
// ends; entries then go out in one run.
#include "feed/parser/feed_stream.h"

#include <utility>

namespace feed::parser {

struct FeedStream::State {
  FeedStreamOptions options;
  std::string document;
  std::optional<FeedError> failed;
};

FeedStream::FeedStream(FeedStreamOptions options)
    : state_(std::make_unique<State>()) {
  state_->options = std::move(options);
}

FeedStream::~FeedStream() = default;

platform::Result<Done, FeedError> FeedStream::write(
    std::string_view piece, model::EntrySink& /*sink*/,
    const platform::CancelFlag* /*cancel*/) {
  if (state_->failed) return platform::Err(*state_->failed);
  state_->document.append(piece);
  return Done{};
}

namespace {

// Holds the entries until the feed's date is known, then hands them on.
class DatingSink final : public model::EntrySink {
 public:
  void take(model::Entry&& entry) override {
    entries.push_back(std::move(entry));
  }
  std::vector<model::Entry> entries;
};

}  // namespace

platform::Result<model::Feed, FeedError> FeedStream::finish(
    model::EntrySink& sink, std::vector<Warning>* warnings,
    const platform::CancelFlag* cancel) {
  if (state_->failed) return platform::Err(*state_->failed);
  State& s = *state_;
  std::optional<std::string_view> source;
  if (s.options.source) source = *s.options.source;
  std::optional<std::string_view> contentType;
  if (s.options.contentType) contentType = *s.options.contentType;
  ParseOptions options = s.options.parse;
  options.warnings = warnings;
  DatingSink held;
  auto parsed = s.options.bytes
                    ? parseFeedBytes(s.document, source, contentType, &held,
                                     cancel, options)
                    : parseFeedText(s.document, source, &held, cancel, options);
  s.document = {};
  if (!parsed) {
    s.failed = parsed.error();
    return parsed;
  }
  const bool dated = model::entriesTakeFeedUpdated(parsed.value().feedType);
  for (model::Entry& entry : held.entries) {
    if (dated) entry.updated = parsed.value().updated;
    sink.take(std::move(entry));
  }
  return parsed;
}

size_t FeedStream::bufferedBytes() const { return state_->document.size(); }

}  // namespace feed::parser
