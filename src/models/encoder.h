// Flattens a parsed feed into one string of all its texts and a stream of
// numbers, the form the JavaScript result builder turns into objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "feed/model/feed.h"

namespace binding::models {

// How the string of all texts is best handed to the JavaScript engine.
enum class TextWidth : uint8_t {
  Ascii,   // `bytes` holds the string itself, every byte below 0x80
  Latin1,  // every code point below U+0100: one byte per code point
  Utf16,   // at least one code point above U+00FF
};

// The flattened feed.
//
// `numbers` walks the feed in the property order of the JavaScript objects.
// Every record starts with a bit mask of its optional fields that are
// present (bit i is the i-th optional field in property order); then come
// its fields in order, an absent optional field taking no slot. A text is
// the UTF-16 offset in the string where it ends (it starts where the
// previous text ended), a list is its length followed by its elements, a
// timestamp is its time value in milliseconds, a number is its JavaScript
// value. Numbers stay below 2^53 except where a JavaScript number cannot
// hold the value exactly either.
struct EncodedFeed {
  std::string bytes;  // every text in order, as UTF-8
  TextWidth width = TextWidth::Ascii;
  size_t units = 0;  // length of the string in UTF-16 code units
  std::vector<double> numbers;
};

// Flattens `feed`. Texts that are not valid UTF-8 are read the way the
// WHATWG UTF-8 decoder reads them (U+FFFD per maximal bad subpart), so the
// offsets always match the string that `transcodeLatin1` or `transcodeUtf16`
// builds. Never fails.
EncodedFeed encodeFeed(const feed::model::Feed& feed);

// The string of a Latin1-wide encoding: one byte per code point.
std::string transcodeLatin1(const EncodedFeed& encoded);

// The string of a Utf16-wide encoding.
std::u16string transcodeUtf16(const EncodedFeed& encoded);

}  // namespace binding::models
