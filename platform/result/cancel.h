// A request to stop a parse early, made from another thread, and the cheap
// check a reader makes of it while it walks its input.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace platform {

// Set by whoever wants a parse to stop (any thread); the parse only reads
// it. Relaxed order is enough: the flag guards no other data.
using CancelFlag = std::atomic<bool>;

// Watches a CancelFlag for a reader that moves forward through its input.
// The flag is read only once the reader has moved kIntervalBytes past the
// place of the last read, so between those places a check costs one
// comparison: a reader may check for every token or member it reads
// without paying an atomic load each time. Without a flag, never stops.
class CancelCheck {
 public:
  static constexpr size_t kIntervalBytes = size_t{64} << 10;

  explicit CancelCheck(const CancelFlag* flag = nullptr)
      : flag_(flag), nextCheck_(flag != nullptr ? 0 : SIZE_MAX) {}

  // Whether the reader, now at byte offset `offset` of its input, is to
  // stop: true once the flag is set and `offset` reaches the next place to
  // read it.
  bool stopAt(size_t offset) {
    if (offset < nextCheck_) return false;
    nextCheck_ = offset + kIntervalBytes;
    return flag_->load(std::memory_order_relaxed);
  }

 private:
  const CancelFlag* flag_;
  size_t nextCheck_;
};

// Whether `flag` is given and set.
inline bool cancelRequested(const CancelFlag* flag) {
  return flag != nullptr && flag->load(std::memory_order_relaxed);
}

}  // namespace platform
