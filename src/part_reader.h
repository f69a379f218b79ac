// The reading of a document's parts on the thread pool and the calling
// thread, handed to the calling thread one part at a time in document
// order, so that it builds the objects of one part while later parts are
// read.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "platform/result/cancel.h"
#include "src/models/encoder.h"
#include "src/thread_pool.h"

namespace binding {

// Reads parts 0 to parts - 1 with `read`, which encodes part i into the
// encoding it is given and says whether the part read as it does in the
// whole document; it must stop early (false) once the flag it is given is
// set. The calling thread reads the first part itself; the pool's threads
// take the others by index from one counter, and so does the calling
// thread, which takes the parts in order, whenever the part it wants is
// not read yet: so the reading never waits for the pool to be free (other
// callers may be keeping it busy). Only while the part it wants is being
// read and enough other threads read does it wait for that part instead.
// At most `window` parts are read ahead of the one the calling thread is
// at, which bounds the memory of the encodings waiting to be built.
//
// Not thread-safe itself: one thread, the caller, makes it, takes the
// parts and destroys it. Touches no JavaScript value.
class PartReader {
 public:
  using Read = std::function<bool(size_t index, models::EncodedFeed& out,
                                  const platform::CancelFlag* cancel)>;

  // Starts `helpers` tasks on `pool` (fewer are of no use than parts - 1).
  PartReader(ThreadPool& pool, size_t parts, size_t helpers, size_t window,
             Read read);
  // Stops the reads that are running and waits for them: `read` is not
  // called once this returns, and the tasks that start later return at
  // once.
  ~PartReader();
  PartReader(const PartReader&) = delete;
  PartReader& operator=(const PartReader&) = delete;

  // The encoding of part `index`, which is the next in order (0 first),
  // read by a pool thread or by the caller (which, while it is not read,
  // reads the next part nobody has started); nothing once any part has
  // failed, after which no part is started.
  std::optional<models::EncodedFeed> take(size_t index);

  // Whether every part has been read, and read as in the whole document:
  // `read` is not called again, and take gives every part not taken yet.
  bool allRead() const;

  // How many parts the pool's threads read.
  size_t readOnPool() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace binding
