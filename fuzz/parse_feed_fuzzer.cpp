// Fuzzes the whole parser core: any bytes through parseFeed, with and without
// a source URI, and through parseFeedBytes, which decodes them first. Checks
// that every result has its ids and every failure one of the parser's own
// message prefixes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "feed/parser/driver.h"

namespace {

bool hasKnownPrefix(const std::string& message) {
  static constexpr std::string_view kPrefixes[] = {
      "unable to parse feed: ",
      "unable to parse JSON: ",
      "unsupported version: ",
      "unable to parse XML: Parser error: ",
      "unable to parse XML: Url error: ",
  };
  for (std::string_view prefix : kPrefixes) {
    if (std::string_view(message).substr(0, prefix.size()) == prefix) {
      return true;
    }
  }
  return false;
}

void check(const platform::Result<feed::model::Feed, feed::parser::FeedError>&
               result) {
  if (!result) {
    if (!hasKnownPrefix(result.error().message())) std::abort();
    return;
  }
  const feed::model::Feed& feed = result.value();
  if (feed.id.empty()) std::abort();
  for (const feed::model::Entry& entry : feed.entries) {
    if (entry.id.empty()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  check(feed::parser::parseFeed(input, std::nullopt));
  check(feed::parser::parseFeed(
      input, std::string_view("http://example.com/feeds/a.xml")));
  check(feed::parser::parseFeedBytes(input, std::nullopt, std::nullopt));
  return 0;
}
