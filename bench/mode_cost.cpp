// Parses feed documents a given number of times in one mode, for counting
// the instructions each mode costs under `valgrind --tool=callgrind` or
// `perf stat -e instructions`: no timing loop decides how often a document
// is read, so two runs of one input and mode execute the same instructions
// and their counts compare across builds.
//
//   mode_cost default|recover[-text] REPEAT FILE...
//
// Each document is read into memory once, then parsed REPEAT times with
// parseFeed (the whole core: the XML or JSON reading and the feed model,
// no JavaScript), or with a -text mode parseFeedText, as the UTF-8 of a
// JavaScript string is read (a document that is not UTF-8 is skipped);
// the entry counts are printed so that nothing is fast by failing.
// bench/mode_cost.mjs runs it under callgrind in every mode and input kind.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "feed/parser/driver.h"
#include "platform/unicode/unicode.h"

namespace {

constexpr const char* kSource = "https://weaving.example.org/feed";

std::string readFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in),
                     std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: mode_cost default|recover[-text] REPEAT FILE...\n");
    return 2;
  }
  std::string_view mode = argv[1];
  constexpr std::string_view kText = "-text";
  const bool text = mode.ends_with(kText);
  if (text) mode.remove_suffix(kText.size());
  if (mode != "default" && mode != "recover") {
    std::fprintf(stderr, "mode_cost: the mode is default or recover\n");
    return 2;
  }
  feed::parser::ParseOptions options;
  options.recover = mode == "recover";
  const long repeat = std::strtol(argv[2], nullptr, 10);
  int status = 0;
  for (int i = 3; i < argc; ++i) {
    const std::string doc = readFile(argv[i]);
    if (text && platform::unicode::validUtf8Length(doc) != doc.size()) {
      std::printf("%s: skipped, not UTF-8\n", argv[i]);
      continue;
    }
    size_t entries = 0;
    for (long n = 0; n < repeat; ++n) {
      auto result = text ? feed::parser::parseFeedText(doc, kSource, nullptr,
                                                       nullptr, options)
                         : feed::parser::parseFeed(doc, kSource, nullptr,
                                                   nullptr, options);
      if (!result) {
        std::fprintf(stderr, "%s: %s\n", argv[i],
                     result.error().message().c_str());
        status = 1;
        break;
      }
      entries = result.value().entries.size();
    }
    std::printf("%s: %zu entries\n", argv[i], entries);
  }
  return status;
}
