// A whole feed document cut into parts read on different threads. Not cut
// yet: every document is read whole.
#include "feed/parser/document_parts.h"

#include <utility>

namespace feed::parser {

struct DocumentParts::State {
  model::Feed feed;
};

DocumentParts::DocumentParts(std::unique_ptr<State> state)
    : state_(std::move(state)) {}
DocumentParts::DocumentParts(DocumentParts&&) noexcept = default;
DocumentParts& DocumentParts::operator=(DocumentParts&&) noexcept = default;
DocumentParts::~DocumentParts() = default;

std::optional<DocumentParts> DocumentParts::cut(
    std::string_view /*text*/, std::optional<std::string_view> /*source*/,
    const ParseOptions& /*options*/, const PartSizes& /*sizes*/) {
  return std::nullopt;
}

size_t DocumentParts::size() const { return 0; }

const model::Feed& DocumentParts::feed() const { return state_->feed; }

bool DocumentParts::readPart(size_t /*index*/, model::EntrySink& /*sink*/,
                             const platform::CancelFlag* /*cancel*/) const {
  return false;
}

}  // namespace feed::parser
