// Placeholder driver; completed with the readers.
#include "feed/parser/driver.h"

namespace feed::parser {

platform::Result<model::Feed, FeedError> parseFeed(
    std::string_view input, std::optional<std::string_view> source) {
  (void)input;
  (void)source;
  return platform::Err(FeedError::noFeedRoot());
}

}  // namespace feed::parser
