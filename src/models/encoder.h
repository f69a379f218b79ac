// Flattens a parsed feed into strings of its texts (a narrow and a wide one
// for the feed's own fields and for each entry) and a stream of numbers, the
// form the JavaScript result builder turns into objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "feed/model/entry_sink.h"
#include "feed/model/feed.h"

namespace binding::models {

// The texts of the feed's own fields, or those of one entry, as two
// strings in the forms the JavaScript engine takes them in: the texts whose
// characters all lie below U+0100 as Latin-1 (one byte each in V8 too) and
// the others as UTF-16, so that one wide character does not double the size
// of its entry's other texts. Each is allocated to its exact size. A
// JavaScript string that the builder slices out of either keeps the whole of
// it alive (V8 slices hold their parent), so an entry's texts never keep
// those of other entries or of the feed alive.
struct TextSegment {
  std::string narrow;   // Latin-1
  std::u16string wide;  // UTF-16
};

// The number stream of a flattened feed, in blocks of a fixed size: it grows
// without copying what it holds and without the spare half that a doubling
// vector may keep, which for a large feed is megabytes.
class NumberStream {
 public:
  NumberStream() = default;
  NumberStream(NumberStream&&) noexcept = default;
  NumberStream& operator=(NumberStream&&) noexcept = default;
  NumberStream(const NumberStream&) = delete;
  NumberStream& operator=(const NumberStream&) = delete;

  void push(double value) {
    if (next_ == end_) addBlock();
    *next_++ = value;
  }
  // The value at `index`, which was pushed before.
  double& operator[](size_t index) {
    return blocks_[index / kBlock][index % kBlock];
  }
  size_t size() const {
    return blocks_.empty()
               ? 0
               : (blocks_.size() - 1) * kBlock +
                     static_cast<size_t>(next_ - blocks_.back().get());
  }
  // Writes the size() values in order to `out`.
  void copyTo(double* out) const;
  // Writes the values [begin, end) in order to `out`, a run at a time.
  void copyTo(size_t begin, size_t end, double* out) const;
  std::vector<double> toVector() const;
  // Gives the memory back.
  void release();

 private:
  static constexpr size_t kBlock = 4096;
  void addBlock();

  std::vector<std::unique_ptr<double[]>> blocks_;
  double* next_ = nullptr;
  double* end_ = nullptr;
};

// The numbers of a flattened feed, as the builder reads them. A feed encoded
// whole (encodeFeed) is one stream. A feed whose entries were encoded as they
// were read (FeedEncoder) keeps two, its own numbers and its entries', which
// are joined only when written out, with single-slot edits of the entries'
// numbers made on the way: so the entries' numbers are copied once, into the
// engine's array, and never first into a joined stream.
class FeedNumbers {
 public:
  // An edit of the entries' numbers: `value` goes in before the slot at
  // `at`, or, when `insert` is false, the slot at `at` is left out.
  struct Edit {
    size_t at;
    bool insert;
  };

  FeedNumbers() = default;
  explicit FeedNumbers(NumberStream numbers);
  // `head`, then `entries` with `edits` (in increasing order of `at`, at
  // most one for each slot) made.
  FeedNumbers(NumberStream head, NumberStream entries, std::vector<Edit> edits,
              double value);

  size_t size() const { return size_; }
  // Writes the size() values in order to `out`.
  void copyTo(double* out) const;
  std::vector<double> toVector() const;

 private:
  NumberStream head_;
  NumberStream entries_;
  std::vector<Edit> edits_;
  double value_ = 0;
  size_t size_ = 0;
};

// Texts that recur in nearly every entry of nearly every feed: content
// types, link relations, media types. They are not copied into the
// segments; the number stream names them by their index in this table, and
// the builder hands out one string per table entry and JavaScript
// environment, so that a thousand entries share one "text/html". Only an
// exact match counts.
std::span<const std::string_view> commonTexts();

// Where the numbers that name a common text start: the index is added to
// it. Far above any offset into a string the engine can hold.
inline constexpr double kCommonTextBase = 1099511627776.0;  // 2^40

// Where the numbers that name a shared text start: the index among the
// feed's shared texts is added to it.
inline constexpr double kSharedTextBase = 2199023255552.0;  // 2^41

// The flattened feed.
//
// `numbers` walks the feed in the property order of the JavaScript objects.
// Every record starts with a bit mask of its optional fields that are
// present (bit i is the i-th optional field in property order); then come
// its fields in order, an absent optional field taking no slot. A text is
// the UTF-16 offset where it ends in its segment's narrow string, or that
// offset negated in the wide string (a wide text is never empty, so never
// ends at 0); it starts where the previous text of the same string ended. A
// common text is kCommonTextBase plus its index instead, and takes no room in
// the strings. A short text of an entry that an earlier entry held too (a
// name, a category term, a media type) is kSharedTextBase plus its index
// among the shared texts. A list is its length followed by its elements, a
// timestamp is its time value in milliseconds, a number is its JavaScript
// value. Numbers stay below 2^53 except where a JavaScript number cannot
// hold the value exactly either. The texts of the feed's own fields form the
// first segment; every entry starts a new one.
//
// The shared texts form a segment of their own, `shared`, whose i-th text
// ends where `sharedEnds[i]` says (a number as above): a thousand entries
// by one author hold one string of the name. A kept shared string keeps
// only that segment alive, which holds one copy of each text that recurred,
// never another entry's other texts.
struct EncodedFeed {
  std::vector<TextSegment> segments;
  FeedNumbers numbers;
  TextSegment shared;
  std::vector<double> sharedEnds;
};

// Flattens `feed`. Texts that are not valid UTF-8 are read the way the
// WHATWG UTF-8 decoder reads them (U+FFFD per maximal bad subpart). Never
// fails.
EncodedFeed encodeFeed(const feed::model::Feed& feed);

// Encodes a feed while it is read: each entry as the reader hands it over,
// while its texts are still in the caches, releasing it at once; then the
// feed's own fields. The result is the same as encodeFeed's for the
// finished feed, whose kept entries were given the feed's `updated` when
// they take it (model::giveEntriesFeedUpdated): where an entry's date goes
// is noted, and the finished feed decides it. Three forms of a feed exist
// one after the other: the model, its encoding and the JavaScript objects.
// So the model never holds more than one entry, and the encoding shrinks
// while the engine's strings are made (convertEncodedFeed): the peak is
// little more than the larger of two forms. Touches no JavaScript value, so
// it may run on any thread.
class FeedEncoder final : public feed::model::EntrySink {
 public:
  FeedEncoder();
  ~FeedEncoder() override;
  FeedEncoder(const FeedEncoder&) = delete;
  FeedEncoder& operator=(const FeedEncoder&) = delete;

  void take(feed::model::Entry&& entry) override;

  // The encoding of `feed` with the entries taken, then its own entries, if
  // it has any. Call once.
  EncodedFeed finish(feed::model::Feed&& feed);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Encodes a run of finished entries, a part of a feed read on its own
// thread: each entry as the reader hands it over, as FeedEncoder does, with
// segments, shared texts and numbers of the run's own. The entries come with
// their `updated` already given, so none is edited afterwards. The result
// is laid out as a feed's encoding whose records are only the entries'
// list: the numbers start with the count of entries, and the first segment,
// which a feed's own texts would take, is empty. Touches no JavaScript
// value, so it may run on any thread.
class EntryBatchEncoder final : public feed::model::EntrySink {
 public:
  EntryBatchEncoder();
  ~EntryBatchEncoder() override;
  EntryBatchEncoder(const EntryBatchEncoder&) = delete;
  EntryBatchEncoder& operator=(const EntryBatchEncoder&) = delete;

  void take(feed::model::Entry&& entry) override;

  // The encoding of the entries taken. Call once.
  EncodedFeed finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace binding::models
