// Flattens a parsed feed into strings of its texts (a narrow and a wide one
// for the feed's own fields and for each entry) and a stream of numbers, the
// form the JavaScript result builder turns into objects.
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

// One string of the flattened feed: where its texts lie in `bytes` (as
// UTF-8), its length in UTF-16 code units and its width.
struct TextPart {
  size_t bytesBegin = 0;
  size_t bytesEnd = 0;
  size_t units = 0;
  TextWidth width = TextWidth::Ascii;
};

// The texts of the feed's own fields, or those of one entry, as two
// strings: the texts whose characters all lie below U+0100 (one byte each
// in V8) and the others (two bytes each), so that one wide character does
// not double the size of its entry's other texts. A JavaScript string that
// the builder slices out of either keeps the whole of it alive (V8 slices
// hold their parent), so an entry's texts never keep those of other entries
// or of the feed alive.
struct TextSegment {
  TextPart narrow;  // width Ascii or Latin1
  TextPart wide;    // width Utf16, or empty
};

// The flattened feed.
//
// `numbers` walks the feed in the property order of the JavaScript objects.
// Every record starts with a bit mask of its optional fields that are
// present (bit i is the i-th optional field in property order); then come
// its fields in order, an absent optional field taking no slot. A text is
// the UTF-16 offset where it ends in its segment's narrow string, or that
// offset negated in the wide string (a wide text is never empty, so never
// ends at 0); it starts where the previous text of the same string ended. A
// list is its length followed by its elements, a timestamp is its time value in
// milliseconds, a number is its JavaScript value. Numbers stay below 2^53
// except where a JavaScript number cannot hold the value exactly either. The
// texts of the feed's own fields form the first segment; every entry starts a
// new one.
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

// The bytes of one string of a segment.
std::string_view partBytes(const EncodedFeed& encoded, const TextPart& part);

// The string of a Latin1-wide segment, one byte per code point, into `out`
// (reused from segment to segment, so no allocation per entry).
void transcodeLatin1(std::string_view bytes, size_t units, std::string& out);

// The string of a Utf16-wide segment, into `out`.
void transcodeUtf16(std::string_view bytes, size_t units, std::u16string& out);

}  // namespace binding::models
