// Fuzzes the whole parser core: any bytes through parseFeed, with and without
// a source URI, and through parseFeedBytes, which decodes them first. Checks
// that every result has its ids (and, for RSS, every entry the feed's date),
// every failure one of the parser's own message prefixes with no control
// character in it and a place, if any, inside the document, that entries
// encoded as they are read give the encoding of the finished feed, and that
// one input neither runs for more than a second nor raises the peak resident
// memory by more than the text budget of its size. The same bytes are read
// in recovering mode too, which never fails on XML syntax and gives each
// kind of repair one warning.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "feed/parser/driver.h"
#include "feed/xml/element_source.h"
#include "fuzz/random_ids.h"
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
    if (!fuzzing::sameButRandomIds(a.narrow, b.narrow) || a.wide != b.wide) {
      fail("streamed encoding has other texts");
    }
  }
  if (streamed.sharedEnds != expected.sharedEnds ||
      streamed.shared.narrow != expected.shared.narrow ||
      streamed.shared.wide != expected.shared.wide) {
    fail("streamed encoding has other shared texts");
  }
}

// Reads `input` in recovering mode, as a string and as bytes: no XML syntax
// error, the usual checks of a result, and warnings of distinct codes with
// places and counts.
void checkRecovering(std::string_view input, std::string_view source) {
  for (bool bytes : {false, true}) {
    std::vector<feed::parser::Warning> warnings;
    feed::parser::ParseOptions options;
    options.recover = true;
    options.warnings = &warnings;
    const auto result =
        bytes
            ? feed::parser::parseFeedBytes(input, source, std::nullopt, nullptr,
                                           nullptr, options)
            : feed::parser::parseFeed(input, source, nullptr, nullptr, options);
    // A string's places are in its own bytes; decoded bytes may be longer.
    check(result, bytes ? std::nullopt : std::optional<size_t>(input.size()));
    if (!result) {
      constexpr std::string_view kSyntax =
          "unable to parse XML: Parser error: ";
      if (result.error().message().substr(0, kSyntax.size()) == kSyntax) {
        fail("recovering parse failed on XML syntax");
      }
      continue;
    }
    for (size_t i = 0; i < warnings.size(); ++i) {
      const feed::parser::Warning& w = warnings[i];
      if (w.count == 0 || w.line == 0 || w.column == 0) {
        fail("warning without a place or a count");
      }
      for (size_t j = 0; j < i; ++j) {
        if (warnings[j].code == w.code) fail("two warnings of one code");
      }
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
  checkRecovering(input, kSource);
  if (Clock::now() - start > kTimeLimit) fail("one input took over a second");
  if (peakResidentBytes() > peakBefore + 2 * budget) {
    fail("one input raised the peak memory past its budget");
  }
  return 0;
}
