// A receiver of a feed's entries as they are read, for a caller that turns
// each one into something else at once (the JavaScript result's encoding)
// instead of holding them all until the document ends.
#pragma once

#include "feed/model/feed.h"

namespace feed::model {

class EntrySink {
 public:
  virtual ~EntrySink() = default;

  // Called before the first entry when the format gives entries no date of
  // modification of their own but the feed's (RSS 2.0): each entry then
  // takes the `updated` of the finished feed, which is known only once the
  // document is read.
  virtual void entriesTakeFeedUpdated() = 0;

  // One finished entry, id included, in document order.
  virtual void take(Entry&& entry) = 0;
};

}  // namespace feed::model
