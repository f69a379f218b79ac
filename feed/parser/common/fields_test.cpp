// Tests of the shared field rules: trimming White_Space in place.
#include "feed/parser/common/fields.h"

#include <gtest/gtest.h>

#include <string>

namespace feed::parser::common {
namespace {

TEST(TrimInPlace, RemovesWhiteSpaceAtEitherEnd) {
  const std::string longText(40, 'x');  // past any short-string buffer
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"", ""},
      {" \t\r\n", ""},
      {"a", "a"},
      {" a b ", "a b"},
      // U+00A0 and U+3000 are White_Space; U+200B is not.
      {"\xC2\xA0"
       "a\xE3\x80\x80",
       "a"},
      {"\xE2\x80\x8B"
       "a",
       "\xE2\x80\x8B"
       "a"},
      {"\n  " + longText + "\t", longText},
      {longText + " ", longText},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    trimInPlace(text);
    EXPECT_EQ(text, c.expected) << c.text;
    EXPECT_EQ(trimmed(c.text), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace feed::parser::common
