// Tests of EntryBoundaries: the entries of an XML feed found in its text,
// whole or in pieces of any size, whatever markup their bytes hold.
#include "feed/parser/entry_boundaries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

using feed::parser::Boundary;
using feed::parser::EntryBoundaries;

std::string show(const std::vector<Boundary>& found) {
  std::string out;
  for (const Boundary& b : found) {
    static constexpr const char* kKinds[] = {"root", "container", "start",
                                             "end", "stop"};
    out += std::string(kKinds[b.kind]) + " " + std::to_string(b.begin) + "-" +
           std::to_string(b.end) + "; ";
  }
  return out;
}

std::string scanWhole(std::string_view text) {
  EntryBoundaries scanner;
  std::vector<Boundary> found;
  scanner.scan(text, 0, found);
  return show(found);
}

// The text arrives in pieces of `piece` bytes; each window holds the text
// from the first byte the scanner still needs to the end of what arrived.
std::string scanInPieces(std::string_view text, size_t piece) {
  EntryBoundaries scanner;
  std::vector<Boundary> found;
  for (size_t end = piece; end < text.size() + piece; end += piece) {
    const auto from = static_cast<size_t>(scanner.holdFrom());
    scanner.scan(text.substr(from, std::min(end, text.size()) - from), from,
                 found);
  }
  return show(found);
}

// Markup inside an entry that must not end it, each padded so that its
// quotes, brackets and closing sequences fall at every place of a block:
// '>', '<' and the other quote inside attribute values, comments, CDATA
// sections and processing instructions that hold entry tags, and empty
// elements. The prologs add a DOCTYPE whose internal subset holds '>',
// ']' and a comment.
TEST(EntryBoundaries, FindsEntriesWhateverTheirMarkup) {
  const std::string_view shapes[] = {
      R"(<title a="PAD>" b='"</entry>' c = "<entry>">t</title>)",
      R"(<!-- PAD </entry> -> --><x/>)",
      R"(<c><![CDATA[PAD </entry> ]] ]]]></c>)",
      R"(<?pi PAD </entry> ? > ?>)",
      R"(<link href="PAD" rel='x'/><e/><f a="1"></f>)",
      R"(<m:g xmlns:m="urn:PAD"><m:entry/></m:g>)",
  };
  const std::string_view prologs[] = {
      "",
      "<?xml version=\"1.0\"?>\n",
      "<!DOCTYPE feed [<!ENTITY e \"x>]\"><!-- ] > --> ]>\n",
  };
  const std::string root = "<feed xmlns=\"http://www.w3.org/2005/Atom\">";
  for (size_t pad = 0; pad <= 140; ++pad) {
    for (std::string_view prolog : prologs) {
      for (std::string_view shape : shapes) {
        std::string inner(shape);
        inner.replace(inner.find("PAD"), 3, std::string(pad, 'p'));
        const std::string entry = "<entry>" + inner + "</entry>";
        const std::string head = std::string(prolog) + root + "\n";
        const std::string text = head + entry + "\n" + entry + "</feed>";
        const size_t first = head.size();
        const size_t second = first + entry.size() + 1;
        const std::string expected =
            "root " + std::to_string(prolog.size()) + "-" +
            std::to_string(prolog.size() + root.size()) + "; start " +
            std::to_string(first) + "-" + std::to_string(first) + "; end " +
            std::to_string(first + entry.size() - 8) + "-" +
            std::to_string(first + entry.size()) + "; start " +
            std::to_string(second) + "-" + std::to_string(second) + "; end " +
            std::to_string(second + entry.size() - 8) + "-" +
            std::to_string(second + entry.size()) + "; ";
        ASSERT_EQ(scanWhole(text), expected) << text;
        for (size_t piece : {size_t{1}, size_t{7}, size_t{63}, size_t{64},
                             size_t{65}, size_t{200}}) {
          ASSERT_EQ(scanInPieces(text, piece), expected)
              << text << " in pieces of " << piece;
        }
      }
    }
  }
}

// What the readers would read otherwise stops the scan at its '<', at any
// place of a block: an end tag that closes another element, a quote that
// opens no value, a '<' that starts no markup.
TEST(EntryBoundaries, StopsWhereItCannotFollow) {
  const std::string_view faults[] = {
      "<a></b>",
      "<a x=\"1\"\"2\"/>",
      "< a/>",
  };
  for (size_t pad = 0; pad <= 140; ++pad) {
    for (std::string_view fault : faults) {
      const std::string root = "<feed xmlns=\"http://www.w3.org/2005/Atom\">";
      const std::string head =
          root + "<entry><t>" + std::string(pad, 'q') + "</t>";
      // At the end tag's '<', or at the start of a tag read otherwise.
      const size_t at = head.size() + fault.rfind('<');
      const std::string text = head + std::string(fault) + "</entry></feed>";
      const std::string expected =
          "root 0-" + std::to_string(root.size()) + "; start " +
          std::to_string(root.size()) + "-" + std::to_string(root.size()) +
          "; stop " + std::to_string(at) + "-" + std::to_string(at) + "; ";
      ASSERT_EQ(scanWhole(text), expected) << text;
      for (size_t piece : {size_t{1}, size_t{64}, size_t{65}}) {
        ASSERT_EQ(scanInPieces(text, piece), expected) << text << " " << piece;
      }
    }
  }
}

}  // namespace
