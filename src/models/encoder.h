// Flattens a parsed feed into strings of its texts (one for the feed's own
// fields, one per entry) and a stream of numbers, the form the JavaScript
// result builder turns into objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "feed/model/feed.h"

namespace binding::models {

// How a string of texts is best handed to the JavaScript engine.
enum class TextWidth : uint8_t {
  Ascii,   // `bytes` holds the string itself, every byte below 0x80
  Latin1,  // every code point below U+0100: one byte per code point
  Utf16,   // at least one code point above U+00FF
};

// One string of the flattened feed: the texts of the feed's own fields, or
// those of one entry. A JavaScript string that the builder slices out of it
// keeps the whole of it alive (V8 slices hold their parent), so an entry's
// texts never keep those of other entries or of the feed alive.
struct TextSegment {
  size_t bytesEnd = 0;  // where it ends in `bytes`; it starts where the
                        // previous segment ended
  size_t units = 0;     // its length in UTF-16 code units
  TextWidth width = TextWidth::Ascii;
};

// The flattened feed.
//
// `numbers` walks the feed in the property order of the JavaScript objects.
// Every record starts with a bit mask of its optional fields that are
// present (bit i is the i-th optional field in property order); then come
// its fields in order, an absent optional field taking no slot. A text is
// the UTF-16 offset in its segment's string where it ends (it starts where
// the previous text of the segment ended), a list is its length followed by
// its elements, a timestamp is its time value in milliseconds, a number is
// its JavaScript value. Numbers stay below 2^53 except where a JavaScript
// number cannot hold the value exactly either. The texts of the feed's own
// fields form the first segment; every entry starts a new one.
struct EncodedFeed {
  std::string bytes;  // every text in order, as UTF-8
  std::vector<TextSegment> segments;
  std::vector<double> numbers;
};

// Flattens `feed`. Texts that are not valid UTF-8 are read the way the
// WHATWG UTF-8 decoder reads them (U+FFFD per maximal bad subpart), so the
// offsets always match the strings that `transcodeLatin1` or `transcodeUtf16`
// builds. Never fails.
EncodedFeed encodeFeed(const feed::model::Feed& feed);

// The bytes of segment `index`.
std::string_view segmentBytes(const EncodedFeed& encoded, size_t index);

// The string of a Latin1-wide segment, one byte per code point, into `out`
// (reused from segment to segment, so no allocation per entry).
void transcodeLatin1(std::string_view bytes, size_t units, std::string& out);

// The string of a Utf16-wide segment, into `out`.
void transcodeUtf16(std::string_view bytes, size_t units, std::u16string& out);

}  // namespace binding::models
