// Tests of JsonBoundaries: the items of a JSON Feed found in its text,
// whole or in pieces of any size.
#include "feed/parser/json_boundaries.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

using feed::parser::JsonBoundaries;
using feed::parser::JsonBoundary;

std::string show(const std::vector<JsonBoundary>& found) {
  std::string out;
  for (const JsonBoundary& b : found) {
    static constexpr const char* kKinds[] = {"item", "next", "end", "stop"};
    out += std::string(kKinds[b.kind]) + " " + std::to_string(b.begin);
    if (b.kind == JsonBoundary::Item) out += "-" + std::to_string(b.end);
    out += "; ";
  }
  return out;
}

// The boundaries of `text` scanned whole, and scanned as it arrives in
// pieces of `piece` bytes (each window holding the text from the start).
std::string scanWhole(std::string_view text) {
  JsonBoundaries scanner;
  std::vector<JsonBoundary> found;
  scanner.scan(text, 0, found);
  return show(found);
}

std::string scanInPieces(std::string_view text, size_t piece) {
  JsonBoundaries scanner;
  std::vector<JsonBoundary> found;
  for (size_t end = piece; end < text.size() + piece; end += piece) {
    scanner.scan(text.substr(0, std::min(end, text.size())), 0, found);
  }
  return show(found);
}

// Elements of every shape the scan must follow, each padded so that its
// quotes, escapes and brackets fall at every place of a block: brackets
// and escaped quotes inside strings, an escaped backslash before a
// closing quote, nested arrays and objects, a backslash that ends a run
// of bytes with the byte it escapes after it, and one out of strings.
TEST(JsonBoundaries, FindsItemsWhateverTheirBytes) {
  const std::string_view shapes[] = {
      R"({"t":"PAD\"}{[\\","n":[1,{"k":"]}"}],"e":{}})",
      R"({"s":"PAD\\\"\\\\\""})",
      R"({"a":[[[[{"b":"PAD"}]]]],"c":"\u005c\"]"})",
      R"({"x":"PAD\\"})",
      R"({"PAD":null,"y":["}","]","{","["]})",
      // Out of strings a backslash, which the reader rejects, escapes
      // nothing.
      R"({"a":\"PAD"})",
  };
  for (size_t pad = 0; pad <= 140; ++pad) {
    for (std::string_view shape : shapes) {
      std::string item(shape);
      item.replace(item.find("PAD"), 3, std::string(pad, 'p'));
      const std::string head = "{\"version\": \"v\", \"items\": [";
      const std::string text = head + item + ",\n  " + item + "]}";
      const size_t second = head.size() + item.size() + 4;
      const std::string expected =
          "item " + std::to_string(head.size()) + "-" +
          std::to_string(head.size() + item.size()) + "; next " +
          std::to_string(second) + "; item " + std::to_string(second) + "-" +
          std::to_string(second + item.size()) + "; end " +
          std::to_string(second + item.size()) + "; ";
      ASSERT_EQ(scanWhole(text), expected) << text;
      for (size_t piece : {size_t{1}, size_t{7}, size_t{63}, size_t{64},
                           size_t{65}, size_t{200}}) {
        ASSERT_EQ(scanInPieces(text, piece), expected)
            << text << " in pieces of " << piece;
      }
    }
  }
}

// A bracket that closes what it did not open stops the scan there, at
// any place of a block.
TEST(JsonBoundaries, StopsAtAMismatchedBracket) {
  for (size_t pad = 0; pad <= 140; ++pad) {
    const std::string head = "{\"items\": [{\"a\": \"" + std::string(pad, 'q') +
                             "\", \"b\": [1, {\"c\": \"]\"}";
    const std::string text = head + "}]}]}";
    const std::string expected = "stop " + std::to_string(head.size()) + "; ";
    ASSERT_EQ(scanWhole(text), expected) << text;
    for (size_t piece : {size_t{1}, size_t{64}, size_t{65}}) {
      ASSERT_EQ(scanInPieces(text, piece), expected) << text << " " << piece;
    }
  }
}

}  // namespace
