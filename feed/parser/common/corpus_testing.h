// Test support: the feed corpus kept beside the repository, which a clone
// may lack.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace feed::testing {

// Whether the tests run under CI (the CI variable is "true" or "1"), where
// everything they read must be there.
inline bool underCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr &&
         (std::string_view(ci) == "true" || std::string_view(ci) == "1");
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
