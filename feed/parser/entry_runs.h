// What the readers of a document in parts share: runs of entries read as
// small documents, their entries held or dated on their way, and the
// wrapping that makes a run of JSON Feed items a feed of its own.
#pragma once

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "feed/model/entry_sink.h"
#include "feed/model/feed.h"

namespace feed::parser::detail {

inline bool isXmlSpaceOnly(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
  });
}

// Text on both sides of entries left out of a document would become one
// text, whose errors count their places from its start: this empty comment
// keeps them apart, as the entries did.
constexpr std::string_view kKeptApart = "<!---->";

// Gives each entry the date the feed's entries take, on its way.
class DatingSink final : public model::EntrySink {
 public:
  DatingSink(model::EntrySink& next, bool dated,
             const std::optional<model::Timestamp>& updated)
      : next_(next), dated_(dated), updated_(updated) {}
  void take(model::Entry&& entry) override {
    if (dated_) entry.updated = updated_;
    next_.take(std::move(entry));
  }

 private:
  model::EntrySink& next_;
  bool dated_;
  const std::optional<model::Timestamp>& updated_;
};

// Holds the entries of one parse until it is known how it ended.
class HoldingSink final : public model::EntrySink {
 public:
  void take(model::Entry&& entry) override {
    entries.push_back(std::move(entry));
  }
  std::vector<model::Entry> entries;
};

// Runs of JSON Feed items are read as the items of this feed (the members
// it must have, and no other): the items read alone give what they give in
// their document, whatever its version, as the reader converts each item as
// it reads it.
constexpr std::string_view kJsonItemsHead =
    "{\"version\":\"https://jsonfeed.org/version/1.1\",\"title\":\"\","
    "\"items\":[";
constexpr std::string_view kJsonItemsTail = "]}";

}  // namespace feed::parser::detail
