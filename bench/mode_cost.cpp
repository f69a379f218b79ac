// Parses feed documents a given number of times in one mode, for counting
// the instructions each mode costs under `valgrind --tool=callgrind` or
// `perf stat -e instructions`: no timing loop decides how often a document
// is read, so two runs of one input and mode execute the same instructions
// and their counts compare across builds.
//
//   mode_cost default|recover REPEAT FILE...
//
// Each document is read into memory once, then parsed REPEAT times with
// parseFeed (the whole core: the XML or JSON reading and the feed model,
// no JavaScript); the entry counts are printed so that nothing is fast by
// failing.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "feed/parser/driver.h"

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
    std::fprintf(stderr, "usage: mode_cost default|recover REPEAT FILE...\n");
    return 2;
  }
  const std::string_view mode = argv[1];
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
    size_t entries = 0;
    for (long n = 0; n < repeat; ++n) {
      auto result =
          feed::parser::parseFeed(doc, kSource, nullptr, nullptr, options);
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
