// Finding the items of a JSON Feed in text that arrives in pieces: where
// each element of the top-level object's "items" array starts and ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace feed::parser {

// One place the scanner found, at offsets of the whole text.
struct JsonBoundary {
  enum Kind : uint8_t {
    // An item, an object that is an element of "items", is [begin, end).
    Item,
    // The next element of "items" starts at `begin` after a comma: the
    // item before it may be cut with the comma.
    NextItem,
    // The "items" array ends at `begin` (its `]`), right after an item or
    // its `[`.
    ItemsEnd,
    // From `begin` on nothing is cut: the text is no object, "items" is no
    // array or comes twice, a key at the top level has escapes, an element
    // is no object, or the array is malformed between its elements.
    Stop,
  };
  Kind kind;
  uint64_t begin = 0;
  uint64_t end = 0;
};

// A resumable scanner over the UTF-8 text of a JSON document. It follows
// strings with their escapes and the nesting of objects and arrays, and
// knows the keys of the top-level object, so that it finds the elements of
// the first "items" member as the JSON reader reads them. It checks only
// what it needs to place them; the reader checks the rest. Each byte is
// looked at once however the text is cut into pieces.
class JsonBoundaries {
 public:
  // Scans on through `window`, the text from the offset `base` on, which
  // must hold the text from the last offset scanned on. Appends what it
  // finds to `out`.
  void scan(std::string_view window, uint64_t base,
            std::vector<JsonBoundary>& out);

 private:
  enum class State : uint8_t {
    Start,       // before the top-level object
    Top,         // in the top-level object, outside strings
    TopString,   // in a string of the top-level object
    ItemsColon,  // after the key "items", before its `:`
    ItemsValue,  // after that `:`, before the value
    Element,     // in "items", where an element or its `]` may come
    AfterItem,   // in "items", after an element
    Item,        // in an element, outside strings
    ItemString,  // in a string of an element
    Done,        // nothing more to find
  };

  void stop(uint64_t at, std::vector<JsonBoundary>& out);
  // In an element (State::Item or State::ItemString) at `i` of the window,
  // with at least 64 bytes left: passes whole blocks of 64 until the
  // element ends, turns out malformed, or fewer are left, and sets pos_
  // and the state to where the scan goes on.
  void passBlocks(std::string_view window, uint64_t base, size_t i,
                  std::vector<JsonBoundary>& out);
  // A bracket out of strings in an element, at `at`: whether the element
  // ended there or turned out malformed, pos_ and the state then set to
  // where the scan goes on.
  bool bracket(char b, uint64_t at, std::vector<JsonBoundary>& out);

  State state_ = State::Start;
  uint64_t pos_ = 0;
  bool escaped_ = false;
  // Top: the nesting depth, 1 directly in the top-level object; whether
  // the next string there is a key.
  uint64_t depth_ = 0;
  bool keyNext_ = false;
  // The key being read at depth 1, up to a few bytes, and whether it had
  // an escape.
  std::string key_;
  bool keyEscaped_ = false;
  bool isKey_ = false;
  // Element: whether a comma came before it.
  bool afterComma_ = false;
  // Item: where it starts, and the brackets open in it ('{' or '[').
  uint64_t itemStart_ = 0;
  std::string open_;
};

}  // namespace feed::parser
