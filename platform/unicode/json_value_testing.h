// A small JSON reader for the conformance data that the unit tests read
// (URL, HTML tokenizer): values as a tree, strings as UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/unicode/unicode.h"

namespace platform::testing {

// Reads one JSON text into a tree of plain nodes by recursive descent. A reader is built over the
// text and asked once; it picks each value's form from its next character and recurses for array
// elements and object members. The methods share one cursor, and a failure comes back as an empty
// optional, so a partial tree is not returned. Strings arrive decoded to UTF-8, while numbers keep
// their source spelling.
struct Json {
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  bool boolean = false;
  // The decoded content of a String, or the characters of a Number as written.
  std::string text;
  // Array elements, or the member values of an Object. A vector may be declared here while Json is
  // still incomplete, which is what lets the type nest.
  std::vector<Json> items;
  std::vector<std::string> keys;  // object member names, beside `items`
  // A string that held an unpaired surrogate escape, read as U+FFFD since
  // UTF-8 cannot hold it.
  bool loneSurrogate = false;

  // Linear search in which the first of several equal keys wins. Other kinds have no keys and so
  // give nullptr. The pointer leads into `items` and lasts as long as that vector is left
  // unchanged.
  const Json* get(std::string_view key) const {
    for (size_t i = 0; i < keys.size(); ++i) {
      if (keys[i] == key) return &items[i];
    }
    return nullptr;
  }
};

class JsonReader {
 public:
  explicit JsonReader(std::string_view s) : s_(s) {}

  // Anything but white space after the value is a failure, so "1 2" gives nothing. The cursor
  // isn't rewound: use a new reader for another read.
  std::optional<Json> read() {
    std::optional<Json> v = value();
    skipSpace();
    if (!v || pos_ != s_.size()) return std::nullopt;
    return v;
  }

 private:
  void skipSpace() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\n' ||
                                s_[pos_] == '\r' || s_[pos_] == '\t')) {
      ++pos_;
    }
  }

  std::optional<uint32_t> hex4() {
    // Checked up front so that the loop can index four characters without a test of its own.
    if (pos_ + 4 > s_.size()) return std::nullopt;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) {
      char c = s_[pos_++];
      v <<= 4;
      if (c >= '0' && c <= '9') {
        v |= static_cast<uint32_t>(c - '0');
      } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
        v |= static_cast<uint32_t>((c | 0x20) - 'a' + 10);
      } else {
        return std::nullopt;
      }
    }
    return v;
  }
  std::optional<std::string> string() {
    if (pos_ >= s_.size() || s_[pos_] != '"') return std::nullopt;
    ++pos_;
    std::string out;
    while (pos_ < s_.size() && s_[pos_] != '"') {
      char c = s_[pos_++];
      if (c != '\\') {
        // Copying byte by byte keeps multi-byte UTF-8 intact, since neither the quote nor the
        // backslash value occurs inside such a sequence.
        out += c;
        continue;
      }
      if (pos_ >= s_.size()) return std::nullopt;
      char e = s_[pos_++];
      switch (e) {
        case 'n':
          out += '\n';
          break;
        case 't':
          out += '\t';
          break;
        case 'r':
          out += '\r';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'u': {
          std::optional<uint32_t> cp = hex4();
          if (!cp) return std::nullopt;
          if (*cp >= 0xD800 && *cp <= 0xDBFF && pos_ + 6 <= s_.size() &&
              s_[pos_] == '\\' && s_[pos_ + 1] == 'u') {
            size_t save = pos_;
            pos_ += 2;
            std::optional<uint32_t> lo = hex4();
            // For example D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200, which is U+1F600.
            if (lo && *lo >= 0xDC00 && *lo <= 0xDFFF) {
              *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*lo - 0xDC00);
            } else {
              pos_ = save;
            }
          }
          // Catches a high surrogate left without a partner and a low one that came first; a
          // combined pair is above this range.
          if (*cp >= 0xD800 && *cp <= 0xDFFF) {
            loneSurrogate_ = true;
            *cp = 0xFFFD;
          }
          platform::unicode::appendUtf8(out, *cp);
          break;
        }
        // The quote, the backslash and the slash stand for themselves after a backslash.
        default:
          out += e;
          break;
      }
    }
    // The loop also ends when the input runs out, which means the closing quote is absent.
    if (pos_ >= s_.size()) return std::nullopt;
    ++pos_;
    return out;
  }
  std::optional<Json> value() {
    skipSpace();
    if (pos_ >= s_.size()) return std::nullopt;
    Json v;
    char c = s_[pos_];
    if (c == '{') {
      v.kind = Json::Object;
      ++pos_;
      skipSpace();
      // The empty object is settled before the loop, which insists on a key. A comma followed by
      // '}' therefore fails.
      if (pos_ < s_.size() && s_[pos_] == '}') {
        ++pos_;
        return v;
      }
      for (;;) {
        skipSpace();
        std::optional<std::string> key = string();
        skipSpace();
        if (!key || pos_ >= s_.size() || s_[pos_] != ':') return std::nullopt;
        ++pos_;
        std::optional<Json> member = value();
        if (!member) return std::nullopt;
        // Key and value are appended together, after both have been read, so that equal indexes in
        // `keys` and `items` belong to one member.
        v.keys.push_back(std::move(*key));
        v.items.push_back(std::move(*member));
        skipSpace();
        if (pos_ < s_.size() && s_[pos_] == ',') {
          ++pos_;
          continue;
        }
        if (pos_ < s_.size() && s_[pos_] == '}') {
          ++pos_;
          return v;
        }
        return std::nullopt;
      }
    }
    if (c == '[') {
      v.kind = Json::Array;
      ++pos_;
      skipSpace();
      if (pos_ < s_.size() && s_[pos_] == ']') {
        ++pos_;
        return v;
      }
      for (;;) {
        std::optional<Json> item = value();
        if (!item) return std::nullopt;
        v.items.push_back(std::move(*item));
        skipSpace();
        if (pos_ < s_.size() && s_[pos_] == ',') {
          ++pos_;
          continue;
        }
        if (pos_ < s_.size() && s_[pos_] == ']') {
          ++pos_;
          return v;
        }
        return std::nullopt;
      }
    }
    if (c == '"') {
      // string() sets this flag but doesn't clear it, and it reads object keys as well. Clearing
      // it here keeps an earlier string from marking this one.
      loneSurrogate_ = false;
      std::optional<std::string> text = string();
      if (!text) return std::nullopt;
      v.kind = Json::String;
      v.loneSurrogate = loneSurrogate_;
      v.text = std::move(*text);
      return v;
    }
    for (std::string_view word : {"null", "true", "false"}) {
      // What follows the word isn't examined here: in "nullx" the 'x' is refused by the caller,
      // which expects a comma, a closing bracket or the end.
      if (s_.substr(pos_, word.size()) == word) {
        pos_ += word.size();
        v.kind = word == "null" ? Json::Null : Json::Bool;
        v.boolean = word == "true";
        return v;
      }
    }
    size_t start = pos_;
    while (pos_ < s_.size() &&
           (std::isdigit(static_cast<unsigned char>(s_[pos_])) ||
            s_[pos_] == '-' || s_[pos_] == '.' || s_[pos_] == 'e' ||
            s_[pos_] == '+')) {
      ++pos_;
    }
    // No character was taken, so nothing here starts a value. This is also where "[1,]" fails, at
    // its bracket.
    if (pos_ == start) return std::nullopt;
    v.kind = Json::Number;
    v.text = std::string(s_.substr(start, pos_ - start));
    return v;
  }

  // A view, not a copy: the text has to outlive the reader's use of it.
  std::string_view s_;
  size_t pos_ = 0;
  bool loneSurrogate_ = false;
};

}  // namespace platform::testing
