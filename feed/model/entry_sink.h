// A receiver of a feed's entries as they are read, for a caller that turns
// each one into something else at once (the JavaScript result's encoding)
// instead of holding them all until the document ends.
#pragma once

#include "feed/model/feed.h"

namespace feed::model {

class EntrySink {
 public:
  virtual ~EntrySink() = default;

  // One finished entry, id included, in document order. When the feed's
  // entries take its `updated` (entriesTakeFeedUpdated), the entry's
  // own is not yet that: the sink gives it the finished feed's.
  virtual void take(Entry&& entry) = 0;
};

}  // namespace feed::model
