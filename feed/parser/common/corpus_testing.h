// Test support: the feed corpus kept beside the repository, which a clone
// may lack.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace feed::testing {

// Whether the tests run under CI (the CI variable is "true" or "1"), where
// everything they read must be there.
inline bool underCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr &&
         (std::string_view(ci) == "true" || std::string_view(ci) == "1");
}

// Reads the documents of the shared corpus (FEED_SHARED_DIR/corpus, as
// its index.tsv lists them), calling `read(path, bytes)` for each in the
// index's order until the test has failed. False when there is no corpus;
// a document the index names that cannot be read is a test failure.
template <typename Read>
bool forEachCorpusDocument(Read&& read) {
  const std::filesystem::path root =
      std::filesystem::path(FEED_SHARED_DIR) / "corpus";
  std::ifstream index(root / "index.tsv");
  if (!index) return false;
  std::string line;
  while (std::getline(index, line)) {
    const std::string path = line.substr(0, line.find('\t'));
    std::ifstream in(root / path, std::ios::binary);
    if (!in) {
      ADD_FAILURE() << "cannot read " << path;
      return true;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)),
                            std::istreambuf_iterator<char>());
    read(path, bytes);
    if (::testing::Test::HasFailure()) break;
  }
  return true;
}

}  // namespace feed::testing

// Ends the current test because the corpus is missing: a skip with `why`,
// or a failure under CI, where a skip would hide that nothing was read.
// Both return from the test function, also from inside the loop that makes
// the macro one statement.
#define FEED_SKIP_WITHOUT_CORPUS(why)                          \
  do {                                                         \
    if (::feed::testing::underCi()) {                          \
      FAIL() << why << " (under CI the corpus must be there)"; \
    }                                                          \
    GTEST_SKIP() << why;                                       \
  } while (false)
