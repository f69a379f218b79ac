// Tests of document text as error messages quote it.
#include "platform/unicode/message_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace platform::unicode {
namespace {

TEST(TextForMessage, CutsAndEscapes) {
  const std::string ellipsis = "\xE2\x80\xA6";
  const std::string x200(200, 'x');
  // 199 x and one e-acute: 200 characters, 201 bytes.
  const std::string accent200 = std::string(199, 'x') + "\xC3\xA9";
  struct Row {
    std::string text;
    std::string shown;
  };
  const Row rows[] = {
      {"", ""},
      {"channel", "channel"},
      {"caf\xC3\xA9 \xE2\x80\xA6", "caf\xC3\xA9 \xE2\x80\xA6"},
      {"a\nb", "a\\u000ab"},
      {std::string("\0\x1b[31m\x1f\x7f ", 9),
       "\\u0000\\u001b[31m\\u001f\\u007f "},
      {"tab\there\r", "tab\\u0009here\\u000d"},
      {x200, x200},
      {x200 + "y", x200 + ellipsis},
      {accent200, accent200},
      {accent200 + "\xC3\xA9", accent200 + ellipsis},
      // The cut counts the escaped text, and never splits an escape.
      {std::string(194, 'x') + "\n", std::string(194, 'x') + "\\u000a"},
      {std::string(194, 'x') + "\n" + "tail",
       std::string(194, 'x') + "\\u000a" + ellipsis},
      {std::string(195, 'x') + "\n", std::string(195, 'x') + ellipsis},
      {std::string(400, '\x1b'),
       [] {
         std::string shown;
         for (int i = 0; i < 33; ++i) shown += "\\u001b";
         return shown;
       }() +
           ellipsis},
      // Bytes that are not UTF-8 are kept, one character each.
      {"\xFF\xFE", "\xFF\xFE"},
      {std::string(1000000, 'z'), std::string(200, 'z') + ellipsis},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(textForMessage(row.text), row.shown) << row.text.substr(0, 40);
  }
}

}  // namespace
}  // namespace platform::unicode
