// Fuzzes the whole parser core: any bytes through parseFeed, with and without
// a source URI, and through parseFeedBytes, which decodes them first. Checks
// that every result has its ids (and, for RSS, every entry the feed's date),
// every failure one of the parser's own message prefixes with no control
// character in it and a place, if any, inside the document, that entries
// encoded as they are read give the encoding of the finished feed, and that
// one input neither runs for more than a second nor raises the peak resident
// memory by more than the text budget of its size.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "feed/parser/driver.h"
#include "feed/xml/element_source.h"
#include "src/models/encoder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kTimeLimit = std::chrono::seconds(1);

bool hasKnownPrefix(const std::string& message) {
  static constexpr std::string_view kPrefixes[] = {
      "unable to parse feed: ",
      "unable to parse JSON: ",
      "unsupported version: ",
      "unable to parse XML: Parser error: ",
      "unable to parse XML: Url error: ",
      "document too large to read: ",
  };
  for (std::string_view prefix : kPrefixes) {
    if (std::string_view(message).substr(0, prefix.size()) == prefix) {
      return true;
    }
  }
  return false;
}

// Document text in messages has its control characters escaped.
bool hasControlCharacter(const std::string& message) {
  for (char c : message) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// The peak resident set size of the process so far, in bytes.
uint64_t peakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<uint64_t>(usage.ru_maxrss) * 1024;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "parse_feed_fuzzer: %s\n", what);
  std::abort();
}

// `textBytes`: the size of the text parsed, when it is the input itself (a
// byte document is parsed in its decoding), which a failure's place lies in.
void check(
    const platform::Result<feed::model::Feed, feed::parser::FeedError>& result,
    std::optional<size_t> textBytes = std::nullopt) {
  if (!result) {
    const feed::parser::FeedError& error = result.error();
    const std::string message = error.message();
    if (!hasKnownPrefix(message)) fail("unknown message prefix");
    if (hasControlCharacter(message)) fail("control character in message");
    if (error.offset().has_value() != error.position().has_value()) {
      fail("a place without its line and column");
    }
    if (error.position() &&
        (error.position()->line == 0 || error.position()->column == 0)) {
      fail("a line or column of 0");
    }
    if (textBytes && error.offset() && *error.offset() > *textBytes) {
      fail("a place past the end of the document");
    }
    return;
  }
  const feed::model::Feed& feed = result.value();
  if (feed.id.empty()) fail("feed without id");
  const bool takesDate = feed::model::entriesTakeFeedUpdated(feed.feedType);
  for (const feed::model::Entry& entry : feed.entries) {
    if (entry.id.empty()) fail("entry without id");
    if (takesDate && entry.updated != feed.updated) {
      fail("entry without the feed's date");
    }
  }
}

// Whether two texts are the same but for the digits of generated random ids,
// which differ from one parse to the next.
bool sameButRandomIds(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const auto uuidChar = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || c == '-';
  };
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && !(uuidChar(a[i]) && uuidChar(b[i]))) return false;
  }
  return true;
}

// Parses `input` once more with each entry encoded as it is read, and
// checks the result against the encoding of `finished`.
void checkStreamed(std::string_view input, std::string_view source,
                   const platform::Result<feed::model::Feed,
                                          feed::parser::FeedError>& finished) {
  binding::models::FeedEncoder encoder;
  auto read = feed::parser::parseFeed(input, source, &encoder);
  if (read.ok() != finished.ok()) fail("streamed parse failed differently");
  if (!read) return;
  if (!read.value().entries.empty()) fail("streamed parse kept entries");
  const binding::models::EncodedFeed streamed =
      encoder.finish(std::move(read).value());
  const binding::models::EncodedFeed expected =
      binding::models::encodeFeed(finished.value());
  if (streamed.numbers.toVector() != expected.numbers.toVector()) {
    fail("streamed encoding has other numbers");
  }
  if (streamed.segments.size() != expected.segments.size()) {
    fail("streamed encoding has other segments");
  }
  for (size_t i = 0; i < streamed.segments.size(); ++i) {
    const auto& a = streamed.segments[i];
    const auto& b = expected.segments[i];
    if (!sameButRandomIds(a.narrow, b.narrow) || a.wide != b.wide) {
      fail("streamed encoding has other texts");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // The peak can only grow by what this input makes the parse hold: within
  // its text budget, doubled for the sanitizers' redzones and shadow.
  const uint64_t budget =
      feed::xml::ElementSource::kTextBudgetPerInputByte * size +
      feed::xml::ElementSource::kTextBudgetBytes;
  const uint64_t peakBefore = peakResidentBytes();
  const Clock::time_point start = Clock::now();
  check(feed::parser::parseFeed(input, std::nullopt), input.size());
  constexpr std::string_view kSource = "http://example.com/feeds/a.xml";
  const auto finished = feed::parser::parseFeed(input, kSource);
  check(finished, input.size());
  checkStreamed(input, kSource, finished);
  check(feed::parser::parseFeedBytes(input, std::nullopt, std::nullopt));
  if (Clock::now() - start > kTimeLimit) fail("one input took over a second");
  if (peakResidentBytes() > peakBefore + 2 * budget) {
    fail("one input raised the peak memory past its budget");
  }
  return 0;
}
