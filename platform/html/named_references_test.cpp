// Tests of the HTML named character reference lookup.
#include "platform/html/named_references.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace platform::html {
namespace {

TEST(NamedReferences, LongestMatch) {
  struct Case {
    std::string_view text;
    size_t length;  // 0: no match
    std::string_view characters;
    bool withSemicolon;
  };
  const Case cases[] = {
      {"nbsp;", 5, "\xC2\xA0", true},
      {"eacute; rest", 7, "\xC3\xA9", true},
      {"hellip;", 7, "\xE2\x80\xA6", true},
      {"mdash;", 6, "\xE2\x80\x94", true},
      // A legacy name reads without its ';', the longest one that fits.
      {"nbsp", 4, "\xC2\xA0", false},
      {"notit;", 3, "\xC2\xAC", false},
      {"notin;", 6, "\xE2\x88\x89", true},
      {"ampx", 3, "&", false},
      // Two code points for one name.
      {"NotEqualTilde;", 14, "\xE2\x89\x82\xCC\xB8", true},
      // The longest name of all.
      {"CounterClockwiseContourIntegral;", 32, "\xE2\x88\xB3", true},
      // Needs its ';': no legacy form.
      {"hellip", 0, "", false},
      {"mdash x", 0, "", false},
      {"Nbsp;", 0, "", false},
      {"", 0, "", false},
      {";", 0, "", false},
      {"#38;", 0, "", false},
      {"zzzz;", 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    auto match = matchNamedReference(c.text);
    if (c.length == 0) {
      EXPECT_FALSE(match.has_value());
      continue;
    }
    ASSERT_TRUE(match.has_value());
    EXPECT_EQ(match->length, c.length);
    EXPECT_EQ(match->characters, c.characters);
    EXPECT_EQ(match->withSemicolon, c.withSemicolon);
  }
}

TEST(NamedReferences, TableIsSortedAndEveryNameFindsItself) {
  for (size_t i = 0; i < detail::kNamedReferenceCount; ++i) {
    const auto& row = detail::kNamedReferences[i];
    if (i > 0) {
      EXPECT_LT(detail::kNamedReferences[i - 1].name, row.name);
    }
    auto match = matchNamedReference(row.name);
    ASSERT_TRUE(match.has_value()) << row.name;
    EXPECT_EQ(match->length, row.name.size()) << row.name;
    EXPECT_EQ(match->characters, row.characters) << row.name;
  }
}

}  // namespace
}  // namespace platform::html
