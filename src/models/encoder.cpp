// Flattening of the feed model into text segments and a number stream, in
// the property order of the JavaScript objects.
#include "src/models/encoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/unicode/unicode.h"
#include "src/models/unfilled.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace binding::models {
namespace {

using feed::model::Category;
using feed::model::Content;
using feed::model::Duration;
using feed::model::Entry;
using feed::model::Feed;
using feed::model::Generator;
using feed::model::Image;
using feed::model::Link;
using feed::model::MediaCommunity;
using feed::model::MediaContent;
using feed::model::MediaCredit;
using feed::model::MediaObject;
using feed::model::MediaRating;
using feed::model::MediaText;
using feed::model::MediaThumbnail;
using feed::model::Person;
using feed::model::Text;
using feed::model::Timestamp;

constexpr uint64_t kInt64Max =
    static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
constexpr uint64_t kInt32Max =
    static_cast<uint64_t>(std::numeric_limits<int32_t>::max());

using platform::unicode::asciiLength;
using platform::unicode::decodeUtf8Step;
using platform::unicode::Utf8Step;

// Unsigned count as the signed 64-bit value JavaScript receives; counts of
// 2^63 and more do not fit and are clamped to 2^63 - 1.
double int64FromCount(uint64_t value) {
  return static_cast<double>(value > kInt64Max ? kInt64Max : value);
}

// Unsigned count as a signed 32-bit value, clamped to 2^31 - 1.
double int32FromCount(uint64_t value) {
  return static_cast<double>(value > kInt32Max ? kInt32Max : value);
}

// Whole milliseconds of a duration, clamped to 2^63 - 1.
double millisecondsFromDuration(const Duration& duration) {
  const uint64_t subMs = duration.nanos / 1000000U;
  if (duration.seconds > (kInt64Max - subMs) / 1000U) {
    return static_cast<double>(kInt64Max);
  }
  return static_cast<double>(duration.seconds * 1000U + subMs);
}

// The Date time value: seconds times 1000 plus whole sub-second milliseconds.
// Within the range of a Date (8.64e15 ms) every step is exact in a double;
// beyond it the Date is invalid whatever the rounding.
double millisecondsFromTimestamp(const Timestamp& timestamp) {
  return static_cast<double>(timestamp.seconds) * 1000.0 +
         static_cast<double>(timestamp.nanos / 1000000U);
}

constexpr std::string_view kCommonTexts[] = {
    // Content types of text constructs and contents.
    "text/plain",
    "text/html",
    "application/xhtml+xml",
    // Link relations.
    "alternate",
    "self",
    "enclosure",
    "related",
    "via",
    "hub",
    "next",
    "previous",
    "edit",
    "replies",
    "license",
    // Media types of links, enclosures and media objects.
    "audio/mpeg",
    "audio/mp3",
    "audio/mp4",
    "audio/x-m4a",
    "audio/ogg",
    "video/mp4",
    "video/webm",
    "image/jpeg",
    "image/jpg",
    "image/png",
    "image/gif",
    "image/webp",
    "image/svg+xml",
    "application/pdf",
    "application/rss+xml",
    "application/atom+xml",
    "application/feed+json",
    "application/json",
    "application/xml",
    "text/xml",
    "text/css",
    "text/javascript",
};

constexpr size_t kLongestCommonText = [] {
  size_t longest = 0;
  for (const std::string_view text : kCommonTexts) {
    if (text.size() > longest) longest = text.size();
  }
  return longest;
}();

// The table's indices by text length and a hash of the first and last
// bytes, so that a text is compared with at most a few entries, and most
// texts, which match none, with no entry at all.
struct CommonTextIndex {
  static constexpr size_t kBuckets = 8;
  static constexpr size_t kPerBucket = 4;
  static constexpr size_t bucketOf(std::string_view text) {
    return (static_cast<unsigned char>(text.front()) ^
            static_cast<unsigned char>(text.back()) * 3U) %
           kBuckets;
  }
  std::array<std::array<std::array<uint8_t, kPerBucket>, kBuckets>,
             kLongestCommonText + 1>
      index{};
  std::array<std::array<uint8_t, kBuckets>, kLongestCommonText + 1> count{};
};

constexpr CommonTextIndex kCommonTextIndex = [] {
  CommonTextIndex table;
  for (size_t i = 0; i < std::size(kCommonTexts); ++i) {
    const size_t n = kCommonTexts[i].size();
    const size_t b = CommonTextIndex::bucketOf(kCommonTexts[i]);
    table.index[n][b][table.count[n][b]++] = static_cast<uint8_t>(i);
  }
  return table;
}();

// The index of `value`, at most kLongestCommonText bytes long, in the table,
// or -1.
int commonTextIndex(std::string_view value) {
  const size_t n = value.size();
  if (n == 0) return -1;
  const size_t b = CommonTextIndex::bucketOf(value);
  for (size_t k = 0; k < kCommonTextIndex.count[n][b]; ++k) {
    const uint8_t i = kCommonTextIndex.index[n][b][k];
    if (kCommonTexts[i] == value) return i;
  }
  return -1;
}

// Appends the Latin-1 form of `bytes`, UTF-8 whose `units` characters all
// lie below U+0100. Sized up front and written through a pointer: this runs
// over every byte of such texts.
void appendLatin1(std::string_view bytes, size_t units, std::string& out) {
  const size_t start = out.size();
  out.resize(start + units);
  char* q = out.data() + start;
  size_t pos = 0;
  while (pos < bytes.size()) {
    const size_t ascii = asciiLength(bytes.substr(pos));
    std::memcpy(q, bytes.data() + pos, ascii);
    pos += ascii;
    q += ascii;
    if (pos == bytes.size()) break;
    const Utf8Step step = decodeUtf8Step(bytes, pos);
    pos += step.length;
    *q++ = static_cast<char>(static_cast<unsigned char>(step.codePoint));
  }
}

// A growing buffer of UTF-16 units that is not filled before it is
// written (a std::u16string would write every unit twice).
class Utf16Buffer {
 public:
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::u16string_view view() const { return {data_.get(), size_}; }
  void clear() { size_ = 0; }
  void truncate(size_t size) { size_ = size; }
  // Room for `n` more units, to be written at the pointer returned.
  char16_t* extend(size_t n) {
    if (capacity_ - size_ < n) {
      const size_t capacity = std::max(2 * capacity_, size_ + n);
      auto larger = makeUnfilled<char16_t>(capacity);
      if (size_ > 0) std::memcpy(larger.get(), data_.get(), size_ * 2);
      data_ = std::move(larger);
      capacity_ = capacity;
    }
    char16_t* at = data_.get() + size_;
    size_ += n;
    return at;
  }

 private:
  std::unique_ptr<char16_t[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Writes the ASCII bytes [p, p + n) widened to UTF-16 units at `q`.
void widenAscii(const unsigned char* p, size_t n, char16_t* q) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q + i),
                     _mm_unpacklo_epi8(bytes, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q + i + 8),
                     _mm_unpackhi_epi8(bytes, zero));
  }
#endif
  for (; i < n; ++i) q[i] = p[i];
}

// Appends the UTF-16 form of `bytes` (UTF-8; ill-formed parts read as
// U+FFFD per maximal subpart).
void appendUtf16(std::string_view bytes, Utf16Buffer& out) {
  // Never more units than bytes: room for that many, then the rest given
  // back.
  const size_t start = out.size();
  char16_t* q = out.extend(bytes.size());
  char16_t* const first = q;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t pos = 0;
  while (pos < bytes.size()) {
    const size_t ascii = asciiLength(bytes.substr(pos));
    widenAscii(p + pos, ascii, q);
    pos += ascii;
    q += ascii;
    if (pos == bytes.size()) break;
    const Utf8Step step = decodeUtf8Step(bytes, pos);
    pos += step.length;
    if (step.codePoint > 0xFFFF) {
      const char32_t v = step.codePoint - 0x10000;
      *q++ = static_cast<char16_t>(0xD800 + (v >> 10));
      *q++ = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
    } else {
      *q++ = static_cast<char16_t>(step.codePoint);
    }
  }
  out.truncate(start + static_cast<size_t>(q - first));
}

// Appends `value` (UTF-8) to `narrow` as Latin-1 when all its characters
// are below U+0100, else to `wide` as UTF-16, and returns the number that
// names where it ends: its offset in `narrow`, or that offset negated in
// `wide`.
double appendText(std::string_view value, std::string& narrow,
                  Utf16Buffer& wide) {
  size_t pos = asciiLength(value);
  if (pos == value.size()) {
    narrow.append(value);
    return static_cast<double>(narrow.size());
  }
  // Latin-1 unless a character above U+00FF turns up, which ends the scan.
  size_t units = pos;
  while (pos < value.size()) {
    const size_t ascii = asciiLength(value.substr(pos));
    pos += ascii;
    units += ascii;
    if (pos == value.size()) break;
    const Utf8Step step = decodeUtf8Step(value, pos);
    if (step.codePoint > 0xFF) {
      appendUtf16(value, wide);
      return -static_cast<double>(wide.size());
    }
    pos += step.length;
    ++units;
  }
  appendLatin1(value, units, narrow);
  return static_cast<double>(narrow.size());
}

// The short texts of entries that may recur from entry to entry (names,
// category terms, media types), found by a hash of their bytes. A text's
// first occurrence is only noted; at its second it joins the shared texts,
// the segment that every later occurrence names by index, so that the
// builder makes one string for all of them. Bounded: texts longer than
// kLongest are not looked up, and once kMostKeys texts are noted, new ones
// are not (each stays in its entry's segment), so the table never holds
// more than kLongest * kMostKeys bytes of keys. A lookup looks at no more
// than kMostProbes slots, so texts made to collide (the hash is not keyed)
// cost a constant each rather than a walk over every other: a text not
// found within them is written as an unshared one, which reads the same.
class RepeatedTexts {
 public:
  static constexpr size_t kLongest = 64;
  static constexpr size_t kMostKeys = size_t{1} << 16;
  static constexpr size_t kMostProbes = 16;

  // The index of `value` (1 to kLongest bytes) among the shared texts, or
  // -1 on its first occurrence.
  int64_t indexOf(std::string_view value) {
    const uint32_t hash = hashOf(value);
    if (slots_.empty()) slots_.resize(kFirstSlots);
    size_t i = hash & (slots_.size() - 1);
    for (size_t probes = 0;; ++probes, i = (i + 1) & (slots_.size() - 1)) {
      if (probes == kMostProbes) return -1;
      Slot& slot = slots_[i];
      if (slot.length == 0) break;
      if (slot.hash == hash && slot.length == value.size() &&
          std::memcmp(keys_.data() + slot.keyAt, value.data(), value.size()) ==
              0) {
        if (slot.shared < 0) {
          slot.shared = static_cast<int64_t>(ends_.size());
          ends_.push_back(appendText(value, segment_.narrow, wide_));
        }
        return slot.shared;
      }
    }
    if (keyCount_ < kMostKeys) {
      slots_[i] = {hash, static_cast<uint32_t>(value.size()),
                   static_cast<uint32_t>(keys_.size()), -1};
      keys_.append(value);
      // At most half full, so that probes stay short.
      if (++keyCount_ * 2 > slots_.size()) grow();
    }
    return -1;
  }

  // The shared texts, and the number of where each ends in them.
  void takeInto(TextSegment& segment, std::vector<double>& ends) {
    segment.narrow = std::move(segment_.narrow);
    segment.wide = wide_.view();
    ends = std::move(ends_);
  }

 private:
  static constexpr size_t kFirstSlots = 256;
  struct Slot {
    uint32_t hash;
    uint32_t length;  // 0: the slot is free (keys are never empty)
    uint32_t keyAt;   // offset of the key in keys_
    int64_t shared;   // index among the shared texts, or -1
  };

  // Eight bytes at a time: each word is mixed in by one multiplication
  // (by the constant of MurmurHash3's 64-bit finalizer) and a fold of the
  // high half into the low half, whose bits pick the slot. The last word
  // overlaps the one before it, or, for a text under eight bytes, is the
  // text zero-padded. FNV-1a, a byte at a time, took a third of the time
  // spent on these texts (callgrind, generated Atom feed of 100 entries).
  static uint32_t hashOf(std::string_view value) {
    const char* p = value.data();
    const size_t n = value.size();
    uint64_t hash = n;
    if (n < 8) return static_cast<uint32_t>(mixWord(hash, wordAt(p, n)));
    for (size_t at = 0; at + 8 < n; at += 8) {
      hash = mixWord(hash, wordAt(p + at, 8));
    }
    return static_cast<uint32_t>(mixWord(hash, wordAt(p + n - 8, 8)));
  }
  static uint64_t mixWord(uint64_t hash, uint64_t word) {
    hash = (hash ^ word) * 0xFF51AFD7ED558CCDULL;
    return hash ^ (hash >> 32);
  }
  // The `n` (at most 8) bytes at `p` as a word, zero-padded.
  static uint64_t wordAt(const char* p, size_t n) {
    uint64_t word = 0;
    std::memcpy(&word, p, n);
    return word;
  }

  // Twice the slots. A key with no free slot within kMostProbes of its
  // place is dropped, as a lookup would not reach it: its text is written
  // unshared from then on.
  void grow() {
    std::vector<Slot> larger(slots_.size() * 2);
    for (const Slot& slot : slots_) {
      if (slot.length == 0) continue;
      size_t i = slot.hash & (larger.size() - 1);
      for (size_t probes = 0; probes < kMostProbes; ++probes) {
        if (larger[i].length == 0) {
          larger[i] = slot;
          break;
        }
        i = (i + 1) & (larger.size() - 1);
      }
    }
    slots_ = std::move(larger);
  }

  std::vector<Slot> slots_;
  std::string keys_;
  size_t keyCount_ = 0;
  TextSegment segment_;
  Utf16Buffer wide_;
  std::vector<double> ends_;
};

// Where an entry's `updated` is written: its mask's slot and bit, and the
// slot the date takes, or would take if it has none.
struct EntryDate {
  size_t maskSlot;
  unsigned bit;
  size_t at;
};

class Writer {
 public:
  Writer(std::vector<TextSegment>& segments, NumberStream& numbers)
      : segments_(segments), numbers_(numbers) {}

  // Notes where each entry's date goes in `dates`, for a feed not known yet
  // to decide it.
  void noteEntryDatesIn(std::vector<EntryDate>* dates) { dates_ = dates; }
  void entryDate(size_t maskSlot, unsigned bit) {
    if (dates_ != nullptr) dates_->push_back({maskSlot, bit, numbers_.size()});
  }

  // The feed's entries were written before it, `count` of them: its list
  // of entries is that count alone.
  void entriesWrittenBefore(size_t count) { entriesWritten_ = count; }
  std::optional<size_t> entriesWrittenBefore() const { return entriesWritten_; }

  // Closes the current segment; the texts written next go into a new one.
  // Its texts were gathered in buffers reused from segment to segment and
  // are copied out at their exact size.
  void endSegment() {
    TextSegment& segment = segments_.emplace_back();
    segment.narrow = narrow_;
    if (!wide_.empty()) segment.wide = wide_.view();
    narrow_.clear();
    wide_.clear();
  }

  void number(double value) { numbers_.push(value); }
  void count(size_t value) { number(static_cast<double>(value)); }

  // Appends a text to the current segment's narrow string when all its
  // characters are below U+0100, else to its wide one, and writes where it
  // ends there.
  void text(std::string_view value) {
    if (value.size() <= kLongestCommonText) {
      if (const int index = commonTextIndex(value); index >= 0) {
        number(kCommonTextBase + index);
        return;
      }
    }
    number(appendText(value, narrow_, wide_));
  }

  // As text, for a text that may recur in other entries: inside entries,
  // one seen before is named by its index among the shared texts.
  void repeatableText(std::string_view value) {
    if (sharing_ && !value.empty() && value.size() <= RepeatedTexts::kLongest) {
      if (value.size() <= kLongestCommonText) {
        if (const int index = commonTextIndex(value); index >= 0) {
          number(kCommonTextBase + index);
          return;
        }
      }
      if (const int64_t index = repeated_.indexOf(value); index >= 0) {
        number(kSharedTextBase + static_cast<double>(index));
        return;
      }
      number(appendText(value, narrow_, wide_));
      return;
    }
    text(value);
  }

  // From here on texts are entries' ones, which may be shared. The feed's
  // own fields never are: they are written before the entries in one form
  // of the encoding and after them in the other.
  void shareRepeatedTexts() { sharing_ = true; }
  // The shared texts, once every entry is written.
  void takeSharedTexts(TextSegment& segment, std::vector<double>& ends) {
    repeated_.takeInto(segment, ends);
  }

  // Reserves the mask slot of a record; `setMask` fills it once the present
  // fields are known.
  size_t beginMask() {
    numbers_.push(0);
    return numbers_.size() - 1;
  }
  void setMask(size_t slot, unsigned mask) {
    numbers_[slot] = static_cast<double>(mask);
  }

 private:
  std::vector<TextSegment>& segments_;
  NumberStream& numbers_;
  std::vector<EntryDate>* dates_ = nullptr;
  std::optional<size_t> entriesWritten_;
  // The texts of the current segment until it ends.
  std::string narrow_;
  Utf16Buffer wide_;
  bool sharing_ = false;
  RepeatedTexts repeated_;
};

// Builds the mask of a record while its fields are written: `optional` is
// called for each optional field in property order.
class Mask {
 public:
  explicit Mask(Writer& writer) : writer_(writer), slot_(writer.beginMask()) {}
  ~Mask() { writer_.setMask(slot_, bits_); }
  Mask(const Mask&) = delete;
  Mask& operator=(const Mask&) = delete;

  bool optional(bool present) {
    if (present) bits_ |= 1U << next_;
    ++next_;
    return present;
  }
  size_t slot() const { return slot_; }
  // The bit of the optional field last asked about.
  unsigned lastBit() const { return 1U << (next_ - 1); }

 private:
  Writer& writer_;
  size_t slot_;
  unsigned bits_ = 0;
  unsigned next_ = 0;
};

void writeText(Writer& w, const Text& text) {
  Mask mask(w);
  w.repeatableText(text.contentType.text);
  if (mask.optional(text.src.has_value())) w.text(*text.src);
  w.text(text.content);
}

void writePerson(Writer& w, const Person& person) {
  Mask mask(w);
  w.repeatableText(person.name);
  if (mask.optional(person.uri.has_value())) w.repeatableText(*person.uri);
  if (mask.optional(person.email.has_value())) {
    w.repeatableText(*person.email);
  }
}

void writeLink(Writer& w, const Link& link) {
  Mask mask(w);
  w.text(link.href);
  if (mask.optional(link.rel.has_value())) w.repeatableText(*link.rel);
  if (mask.optional(link.mediaType.has_value())) {
    w.repeatableText(*link.mediaType);
  }
  if (mask.optional(link.hrefLang.has_value())) {
    w.repeatableText(*link.hrefLang);
  }
  if (mask.optional(link.title.has_value())) w.text(*link.title);
  if (mask.optional(link.length.has_value())) {
    w.number(int64FromCount(*link.length));
  }
}

void writeCategory(Writer& w, const Category& category) {
  Mask mask(w);
  w.repeatableText(category.term);
  if (mask.optional(category.scheme.has_value())) {
    w.repeatableText(*category.scheme);
  }
  if (mask.optional(category.label.has_value())) {
    w.repeatableText(*category.label);
  }
}

void writeContent(Writer& w, const Content& content) {
  Mask mask(w);
  if (mask.optional(content.body.has_value())) w.text(*content.body);
  w.repeatableText(content.contentType.text);
  if (mask.optional(content.length.has_value())) {
    w.number(int64FromCount(*content.length));
  }
  if (mask.optional(content.src.has_value())) writeLink(w, *content.src);
}

void writeImage(Writer& w, const Image& image) {
  Mask mask(w);
  w.text(image.uri);
  if (mask.optional(image.title.has_value())) w.text(*image.title);
  if (mask.optional(image.link.has_value())) writeLink(w, *image.link);
  if (mask.optional(image.width.has_value())) w.number(*image.width);
  if (mask.optional(image.height.has_value())) w.number(*image.height);
  if (mask.optional(image.description.has_value())) {
    w.text(*image.description);
  }
}

void writeGenerator(Writer& w, const Generator& generator) {
  Mask mask(w);
  w.repeatableText(generator.content);
  if (mask.optional(generator.uri.has_value())) {
    w.repeatableText(*generator.uri);
  }
  if (mask.optional(generator.version.has_value())) {
    w.repeatableText(*generator.version);
  }
}

void writeRating(Writer& w, const MediaRating& rating) {
  w.repeatableText(rating.urn);
  w.repeatableText(rating.value);
}

void writeMediaContent(Writer& w, const MediaContent& content) {
  Mask mask(w);
  if (mask.optional(content.url.has_value())) w.text(*content.url);
  if (mask.optional(content.contentType.has_value())) {
    w.repeatableText(content.contentType->text);
  }
  if (mask.optional(content.height.has_value())) w.number(*content.height);
  if (mask.optional(content.width.has_value())) w.number(*content.width);
  if (mask.optional(content.duration.has_value())) {
    w.number(int64FromCount(content.duration->seconds));
  }
  if (mask.optional(content.size.has_value())) {
    w.number(int64FromCount(*content.size));
  }
  if (mask.optional(content.rating.has_value()))
    writeRating(w, *content.rating);
}

void writeThumbnail(Writer& w, const MediaThumbnail& thumbnail) {
  Mask mask(w);
  writeImage(w, thumbnail.image);
  if (mask.optional(thumbnail.time.has_value())) {
    w.number(millisecondsFromDuration(*thumbnail.time));
  }
}

void writeMediaText(Writer& w, const MediaText& text) {
  Mask mask(w);
  writeText(w, text.text);
  if (mask.optional(text.startTime.has_value())) {
    w.number(millisecondsFromDuration(*text.startTime));
  }
  if (mask.optional(text.endTime.has_value())) {
    w.number(millisecondsFromDuration(*text.endTime));
  }
}

void writeCommunity(Writer& w, const MediaCommunity& community) {
  Mask mask(w);
  if (mask.optional(community.starsAvg.has_value())) {
    w.number(*community.starsAvg);
  }
  if (mask.optional(community.starsCount.has_value())) {
    w.number(int32FromCount(*community.starsCount));
  }
  if (mask.optional(community.starsMin.has_value())) {
    w.number(int32FromCount(*community.starsMin));
  }
  if (mask.optional(community.starsMax.has_value())) {
    w.number(int32FromCount(*community.starsMax));
  }
  if (mask.optional(community.statsViews.has_value())) {
    w.number(int32FromCount(*community.statsViews));
  }
  if (mask.optional(community.statsFavorites.has_value())) {
    w.number(int32FromCount(*community.statsFavorites));
  }
}

template <typename T, typename WriteOne>
void writeList(Writer& w, const std::vector<T>& items, WriteOne writeOne) {
  w.count(items.size());
  for (const T& item : items) writeOne(w, item);
}

void writeCredit(Writer& w, const MediaCredit& credit) {
  w.repeatableText(credit.entity);
}

void writeMediaObject(Writer& w, const MediaObject& media) {
  Mask mask(w);
  if (mask.optional(media.title.has_value())) writeText(w, *media.title);
  writeList(w, media.content, writeMediaContent);
  if (mask.optional(media.duration.has_value())) {
    w.number(millisecondsFromDuration(*media.duration));
  }
  writeList(w, media.thumbnails, writeThumbnail);
  writeList(w, media.texts, writeMediaText);
  if (mask.optional(media.description.has_value())) {
    writeText(w, *media.description);
  }
  if (mask.optional(media.community.has_value())) {
    writeCommunity(w, *media.community);
  }
  writeList(w, media.credits, writeCredit);
}

void writeTimestamp(Writer& w, const Timestamp& timestamp) {
  w.number(millisecondsFromTimestamp(timestamp));
}

void writeEntry(Writer& w, const Entry& entry) {
  w.endSegment();
  w.shareRepeatedTexts();
  Mask mask(w);
  w.text(entry.id);
  if (mask.optional(entry.title.has_value())) writeText(w, *entry.title);
  const bool dated = mask.optional(entry.updated.has_value());
  w.entryDate(mask.slot(), mask.lastBit());
  if (dated) writeTimestamp(w, *entry.updated);
  writeList(w, entry.authors, writePerson);
  if (mask.optional(entry.content.has_value())) {
    writeContent(w, *entry.content);
  }
  writeList(w, entry.links, writeLink);
  if (mask.optional(entry.summary.has_value())) writeText(w, *entry.summary);
  writeList(w, entry.categories, writeCategory);
  writeList(w, entry.contributors, writePerson);
  if (mask.optional(entry.published.has_value())) {
    writeTimestamp(w, *entry.published);
  }
  if (mask.optional(entry.source.has_value())) w.text(*entry.source);
  if (mask.optional(entry.rights.has_value())) writeText(w, *entry.rights);
  writeList(w, entry.media, writeMediaObject);
}

// Writes the entries, or only their count when they were written before.
void writeEntries(Writer& w, const std::vector<Entry>& entries) {
  if (const auto written = w.entriesWrittenBefore()) {
    w.count(*written);
    return;
  }
  w.count(entries.size());
  for (const Entry& entry : entries) writeEntry(w, entry);
}

void writeFeed(Writer& w, const Feed& feed) {
  Mask mask(w);
  w.number(static_cast<double>(feed.feedType));
  w.text(feed.id);
  if (mask.optional(feed.title.has_value())) writeText(w, *feed.title);
  if (mask.optional(feed.updated.has_value())) writeTimestamp(w, *feed.updated);
  writeList(w, feed.authors, writePerson);
  if (mask.optional(feed.description.has_value())) {
    writeText(w, *feed.description);
  }
  writeList(w, feed.links, writeLink);
  writeList(w, feed.categories, writeCategory);
  writeList(w, feed.contributors, writePerson);
  if (mask.optional(feed.generator.has_value())) {
    writeGenerator(w, *feed.generator);
  }
  if (mask.optional(feed.icon.has_value())) writeImage(w, *feed.icon);
  if (mask.optional(feed.language.has_value())) w.text(*feed.language);
  if (mask.optional(feed.logo.has_value())) writeImage(w, *feed.logo);
  if (mask.optional(feed.published.has_value())) {
    writeTimestamp(w, *feed.published);
  }
  if (mask.optional(feed.rating.has_value())) writeRating(w, *feed.rating);
  if (mask.optional(feed.rights.has_value())) writeText(w, *feed.rights);
  if (mask.optional(feed.ttl.has_value())) w.number(*feed.ttl);
  writeEntries(w, feed.entries);
}

}  // namespace

std::span<const std::string_view> commonTexts() { return kCommonTexts; }

void NumberStream::addBlock() {
  blocks_.push_back(makeUnfilled<double>(kBlock));
  next_ = blocks_.back().get();
  end_ = next_ + kBlock;
}

void NumberStream::copyTo(double* out) const { copyTo(0, size(), out); }

void NumberStream::copyTo(size_t begin, size_t end, double* out) const {
  while (begin < end) {
    const size_t offset = begin % kBlock;
    const size_t n = std::min(end - begin, kBlock - offset);
    std::memcpy(out, blocks_[begin / kBlock].get() + offset,
                n * sizeof(double));
    out += n;
    begin += n;
  }
}

std::vector<double> NumberStream::toVector() const {
  std::vector<double> values(size());
  copyTo(values.data());
  return values;
}

void NumberStream::release() {
  std::vector<std::unique_ptr<double[]>>().swap(blocks_);
  next_ = nullptr;
  end_ = nullptr;
}

FeedNumbers::FeedNumbers(NumberStream numbers)
    : head_(std::move(numbers)), size_(head_.size()) {}

FeedNumbers::FeedNumbers(NumberStream head, NumberStream entries,
                         std::vector<Edit> edits, double value)
    : head_(std::move(head)),
      entries_(std::move(entries)),
      edits_(std::move(edits)),
      value_(value),
      size_(head_.size() + entries_.size()) {
  for (const Edit& edit : edits_) {
    if (edit.insert) {
      ++size_;
    } else {
      --size_;
    }
  }
}

void FeedNumbers::copyTo(double* out) const {
  head_.copyTo(out);
  out += head_.size();
  size_t copied = 0;
  for (const Edit& edit : edits_) {
    entries_.copyTo(copied, edit.at, out);
    out += edit.at - copied;
    if (edit.insert) {
      *out++ = value_;
      copied = edit.at;
    } else {
      copied = edit.at + 1;
    }
  }
  entries_.copyTo(copied, entries_.size(), out);
}

std::vector<double> FeedNumbers::toVector() const {
  std::vector<double> values(size());
  copyTo(values.data());
  return values;
}

EncodedFeed encodeFeed(const Feed& feed) {
  EncodedFeed out;
  out.segments.reserve(1 + feed.entries.size());
  NumberStream numbers;
  Writer writer(out.segments, numbers);
  writeFeed(writer, feed);
  writer.endSegment();
  writer.takeSharedTexts(out.shared, out.sharedEnds);
  out.numbers = FeedNumbers(std::move(numbers));
  return out;
}

struct FeedEncoder::State {
  std::vector<TextSegment> segments;
  NumberStream numbers;
  Writer writer{segments, numbers};
  std::vector<EntryDate> dates;
  size_t count = 0;
};

FeedEncoder::FeedEncoder() : state_(std::make_unique<State>()) {
  state_->writer.noteEntryDatesIn(&state_->dates);
}
FeedEncoder::~FeedEncoder() = default;

void FeedEncoder::take(Entry&& entry) {
  const Entry taken = std::move(entry);
  writeEntry(state_->writer, taken);
  ++state_->count;
}

EncodedFeed FeedEncoder::finish(Feed&& feed) {
  State& state = *state_;
  for (Entry& entry : feed.entries) take(std::move(entry));
  // The last entry's segment ends; the first segment, empty, was opened
  // for the feed's own texts.
  state.writer.endSegment();

  std::vector<TextSegment> headSegments;
  NumberStream head;
  Writer writer(headSegments, head);
  writer.entriesWrittenBefore(state.count);
  writeFeed(writer, feed);
  writer.endSegment();

  EncodedFeed out;
  out.segments = std::move(state.segments);
  out.segments.front() = std::move(headSegments.front());
  state.writer.takeSharedTexts(out.shared, out.sharedEnds);
  // Entries that take the feed's date: each one's date slot is set to it,
  // or, where the entry and the feed differ in having one, added or left
  // out (with the mask's bit) as the numbers are written out.
  std::vector<FeedNumbers::Edit> edits;
  double date = 0;
  if (feed::model::entriesTakeFeedUpdated(feed.feedType)) {
    const bool feedDated = feed.updated.has_value();
    if (feedDated) date = millisecondsFromTimestamp(*feed.updated);
    for (const EntryDate& d : state.dates) {
      const auto mask = static_cast<unsigned>(state.numbers[d.maskSlot]);
      const bool entryDated = (mask & d.bit) != 0;
      if (entryDated == feedDated) {
        if (feedDated) state.numbers[d.at] = date;
        continue;
      }
      state.numbers[d.maskSlot] =
          static_cast<double>(feedDated ? mask | d.bit : mask & ~d.bit);
      edits.push_back({d.at, feedDated});
    }
  }
  out.numbers = FeedNumbers(std::move(head), std::move(state.numbers),
                            std::move(edits), date);
  return out;
}

struct EntryBatchEncoder::State {
  std::vector<TextSegment> segments;
  NumberStream numbers;
  Writer writer{segments, numbers};
  size_t count = 0;
};

EntryBatchEncoder::EntryBatchEncoder() : state_(std::make_unique<State>()) {
  // The slot of the count, known at the end.
  state_->numbers.push(0);
}
EntryBatchEncoder::~EntryBatchEncoder() = default;

void EntryBatchEncoder::take(Entry&& entry) {
  const Entry taken = std::move(entry);
  writeEntry(state_->writer, taken);
  ++state_->count;
}

EncodedFeed EntryBatchEncoder::finish() {
  State& state = *state_;
  // The last entry's segment ends, or, with no entries, the empty first one.
  state.writer.endSegment();
  state.numbers[0] = static_cast<double>(state.count);
  EncodedFeed out;
  out.segments = std::move(state.segments);
  state.writer.takeSharedTexts(out.shared, out.sharedEnds);
  out.numbers = FeedNumbers(std::move(state.numbers));
  return out;
}

}  // namespace binding::models
