// Fuzz support: collecting the entries a parse hands out, and whether two
// feeds are the same, as the JavaScript result encodes them, but for the
// identifiers a parse draws at random.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "feed/model/entry_sink.h"
#include "feed/model/feed.h"
#include "fuzz/random_ids.h"
#include "src/models/encoder.h"

namespace fuzzing {

class CollectingSink final : public feed::model::EntrySink {
 public:
  void take(feed::model::Entry&& entry) override {
    entries.push_back(std::move(entry));
  }
  std::vector<feed::model::Entry> entries;
};

inline bool sameFeed(const feed::model::Feed& a, const feed::model::Feed& b) {
  const binding::models::EncodedFeed x = binding::models::encodeFeed(a);
  const binding::models::EncodedFeed y = binding::models::encodeFeed(b);
  if (x.numbers.toVector() != y.numbers.toVector()) return false;
  if (x.segments.size() != y.segments.size()) return false;
  for (size_t i = 0; i < x.segments.size(); ++i) {
    if (!sameButRandomIds(x.segments[i].narrow, y.segments[i].narrow) ||
        x.segments[i].wide != y.segments[i].wide) {
      return false;
    }
  }
  return true;
}

}  // namespace fuzzing
