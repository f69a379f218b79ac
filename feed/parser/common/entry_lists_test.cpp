// Tests of moveItemsInto: items moved whole and in order, the list at its
// exact size, the scratch list empty with its buffer kept.
#include "feed/parser/common/entry_lists.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace feed::parser::common {
namespace {

TEST(MoveItemsInto, MovesInOrderAtExactSize) {
  struct Case {
    std::vector<std::string> scratch;
    std::vector<std::string> list;
    std::vector<std::string> expected;
  };
  const std::string longText(40, 'x');  // past any short-string buffer
  const Case cases[] = {
      {{}, {}, {}},
      {{"a"}, {}, {"a"}},
      {{"a", longText, "c"}, {}, {"a", longText, "c"}},
      {{"b", "c"}, {"a"}, {"a", "b", "c"}},
      {{}, {"a"}, {"a"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> scratch = c.scratch;
    scratch.reserve(8);
    std::vector<std::string> list = c.list;
    moveItemsInto(scratch, list);
    EXPECT_EQ(list, c.expected);
    if (!c.scratch.empty()) {
      EXPECT_EQ(list.capacity(), c.expected.size());
    }
    EXPECT_TRUE(scratch.empty());
    EXPECT_EQ(scratch.capacity(), 8u);
  }
}

}  // namespace
}  // namespace feed::parser::common
