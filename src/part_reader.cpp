// The parts of a document read on the thread pool and the calling thread.
#include "src/part_reader.h"

#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

namespace binding {
namespace {

// Reads running elsewhere from which the caller waits for the part it
// wants instead of starting another: a part takes three to five times as
// long to read as its objects take to build (generated feeds of 2,000
// entries), so four threads reading keep ahead of the caller's building,
// and fewer do not.
constexpr size_t kEnoughReaders = 4;

}  // namespace

// What the caller and the pool's tasks share. A task holds it for as long
// as it runs, so that one the pool starts after the caller is gone finds
// `closed` and returns, and frees it if it is the last.
struct PartReader::Shared {
  // Reserved: left for the caller, which reads it when it asks for it.
  enum class State { Waiting, Reserved, Reading, Read, Failed };
  struct Part {
    State state = State::Waiting;
    models::EncodedFeed encoded;
  };

  Shared(size_t count, size_t ahead, Read reader)
      : parts(count), window(ahead), read(std::move(reader)) {}

  // Reads part `index`, taken by this thread, with `lock` held on entry and
  // on return.
  void readPart(size_t index, std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    models::EncodedFeed encoded;
    const bool ok = read(index, encoded, &cancel);
    lock.lock();
    Part& part = parts[index];
    if (ok) {
      part.encoded = std::move(encoded);
      part.state = State::Read;
    } else {
      part.state = State::Failed;
      failed = true;
      cancel.store(true, std::memory_order_relaxed);
    }
    --running;
    changed.notify_all();
  }

  // The loop of a pool task: takes the next part while there are parts to
  // read and the window allows.
  void help() {
    std::unique_lock lock(mutex);
    for (;;) {
      if (closed || failed || next == parts.size()) return;
      if (next >= taken + window) {
        changed.wait(lock);
        continue;
      }
      const size_t index = next++;
      parts[index].state = State::Reading;
      ++running;
      ++onPool;
      readPart(index, lock);
    }
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Part> parts;
  const size_t window;
  const Read read;
  platform::CancelFlag cancel{false};
  size_t next = 0;      // the next part nobody has started or reserved
  size_t taken = 0;     // the parts handed to the caller
  size_t running = 0;   // reads in progress
  size_t onPool = 0;    // parts the pool's threads started
  bool failed = false;  // a part did not read as in the whole document
  bool closed = false;  // the caller is done: no part is started any more
};

PartReader::PartReader(ThreadPool& pool, size_t parts, size_t helpers,
                       size_t window, Read read)
    : shared_(std::make_shared<Shared>(parts, window, std::move(read))) {
  // The first part is the caller's own: a pool thread that took it would
  // start it only once it has woken, while the caller, asking for it,
  // would read another part in the meantime, and build nothing until that
  // whole read is done.
  if (parts > 0) {
    shared_->parts[0].state = Shared::State::Reserved;
    shared_->next = 1;
  }
  for (size_t i = 0; i < helpers; ++i) {
    pool.submit([shared = shared_] { shared->help(); });
  }
}

PartReader::~PartReader() {
  std::unique_lock lock(shared_->mutex);
  shared_->closed = true;
  shared_->cancel.store(true, std::memory_order_relaxed);
  shared_->changed.notify_all();
  shared_->changed.wait(lock, [this] { return shared_->running == 0; });
}

std::optional<models::EncodedFeed> PartReader::take(size_t index) {
  Shared& shared = *shared_;
  std::unique_lock lock(shared.mutex);
  for (;;) {
    if (shared.failed) return std::nullopt;
    Shared::Part& part = shared.parts[index];
    if (part.state == Shared::State::Read) {
      std::optional<models::EncodedFeed> encoded(std::move(part.encoded));
      shared.taken = index + 1;
      shared.changed.notify_all();
      return encoded;
    }
    if (part.state == Shared::State::Reserved) {
      part.state = Shared::State::Reading;
      ++shared.running;
      shared.readPart(index, lock);
      continue;
    }
    // Rather than wait for the part, the caller reads the next part that
    // nobody has started (this one, or one ahead within the window): the
    // pool may be busy with other callers, and with few threads the
    // caller's own reading is a large share of the whole. But while
    // enough threads read, the one reading this part is done well before
    // a read started now would be, and the reads keep ahead of the
    // objects made of them: the caller waits.
    const bool waitForIt = part.state == Shared::State::Reading &&
                           shared.running >= kEnoughReaders;
    if (!waitForIt && shared.next < shared.parts.size() &&
        shared.next < shared.taken + shared.window) {
      const size_t next = shared.next++;
      shared.parts[next].state = Shared::State::Reading;
      ++shared.running;
      shared.readPart(next, lock);
      continue;
    }
    shared.changed.wait(lock);
  }
}

bool PartReader::allRead() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->next == shared_->parts.size() && shared_->running == 0 &&
         !shared_->failed &&
         (shared_->parts.empty() ||
          shared_->parts[0].state != Shared::State::Reserved);
}

size_t PartReader::readOnPool() const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->onPool;
}

}  // namespace binding
