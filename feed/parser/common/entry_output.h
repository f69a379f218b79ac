// Where a format reader puts the entries it reads: into the feed's list, or
// straight to the caller's sink, so that entries already read need not be
// held until the document ends.
#pragma once

#include <utility>
#include <vector>

#include "feed/model/entry_sink.h"
#include "feed/model/feed.h"

namespace feed::parser::common {

class EntryOutput {
 public:
  // Into the feed's list unless `sink` is given.
  explicit EntryOutput(model::EntrySink* sink = nullptr) : sink_(sink) {}

  // One finished entry: to the sink, or appended to `entries`.
  void add(std::vector<model::Entry>& entries, model::Entry&& entry) {
    if (sink_ != nullptr) {
      sink_->take(std::move(entry));
    } else {
      entries.push_back(std::move(entry));
    }
  }

 private:
  model::EntrySink* sink_;
};

}  // namespace feed::parser::common
