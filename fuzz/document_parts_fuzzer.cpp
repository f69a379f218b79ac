// Fuzzes reading a whole document in parts: the first byte chooses strict
// or recovering and the part sizes, the rest is the document's bytes,
// decoded to text. When the document is cut and every part reads, the
// parts' entries and the feed (random ids aside) must be those of the
// whole document's parse, which must repair nothing; when a part says
// false, the whole parse must fail, repair something or step over an XML
// error.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "feed/parser/document_parts.h"
#include "feed/parser/driver.h"
#include "fuzz/same_feed.h"
#include "platform/encoding/document.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "document_parts_fuzzer: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const bool recover = (data[0] & 1) != 0;
  // Parts of 1 to 2^15 bytes, at most 2 to 9 of them.
  feed::parser::PartSizes sizes;
  sizes.partBytes = sizes.firstPartBytes = size_t{1} << ((data[0] >> 1) % 16);
  sizes.maxParts = 2 + (data[0] >> 5);
  std::string storage;
  const std::string_view text = platform::encoding::decodeDocument(
      std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1),
      std::nullopt, storage);
  constexpr std::string_view kSource = "http://example.com/feeds/a.xml";

  feed::parser::ParseOptions options;
  options.recover = recover;
  std::optional<feed::parser::DocumentParts> parts =
      feed::parser::DocumentParts::cut(text, kSource, options, sizes);
  if (!parts) return 0;
  if (parts->size() < 2 || parts->size() > sizes.maxParts) {
    fail("a number of parts out of bounds");
  }
  if (!parts->feed().entries.empty()) fail("entries in the feed's own fields");
  fuzzing::CollectingSink sink;
  bool read = true;
  for (size_t i = 0; i < parts->size() && read; ++i) {
    read = parts->readPart(i, sink);
  }

  std::vector<feed::parser::Warning> warnings;
  options.warnings = &warnings;
  auto whole =
      feed::parser::parseFeedText(text, kSource, nullptr, nullptr, options);
  if (!read) {
    // A part also refuses an XML error a reader steps over.
    feed::parser::detail::ReadReport report;
    std::vector<feed::parser::detail::NotedRepair> noted;
    (void)feed::parser::detail::parseFeedTextReported(
        text, kSource, nullptr, nullptr, options, &noted, report);
    if (whole && warnings.empty() && !report.sawXmlError) {
      fail("a part refused a document that reads");
    }
    return 0;
  }
  if (!whole) fail("the parts read a document that fails whole");
  if (!warnings.empty()) fail("the parts read a document that repairs");
  feed::model::Feed feed = parts->feed();
  feed.entries = std::move(sink.entries);
  if (!fuzzing::sameFeed(feed, whole.value())) {
    fail("another feed or other entries");
  }
  return 0;
}
