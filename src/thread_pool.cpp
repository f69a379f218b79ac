// The threads that read parts of documents, shared by the whole process.
#include "src/thread_pool.h"

#include <algorithm>
#include <utility>

#if defined(__linux__)
#include <sched.h>
#endif

namespace binding {

size_t availableParallelism() {
#if defined(__linux__)
  // The affinity mask, as libuv's uv_available_parallelism reads it: a
  // container or taskset may allow fewer processors than the machine has.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<size_t>(count);
  }
#endif
  const unsigned count = std::thread::hardware_concurrency();
  return count > 0 ? count : 1;
}

ThreadPool::ThreadPool(size_t threads) {
  threads_.reserve(threads);
  for (size_t i = 0; i < threads; ++i) {
    threads_.emplace_back([this] { work(); });
  }
}

ThreadPool::~ThreadPool() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

ThreadPool& ThreadPool::shared() {
  // Made once, by whichever thread comes first (a function-local static is
  // initialised under a lock), and deliberately never destroyed: a
  // destructor at exit would join threads that other environments of the
  // process may still be handing work to.
  static ThreadPool* const pool =
      new ThreadPool(std::min(availableParallelism(), kMostThreads) - 1);
  return *pool;
}

void ThreadPool::submit(Task task) {
  {
    const std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void ThreadPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) return;
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    task();
    // The task's captures go before the lock is taken again.
    task = nullptr;
    lock.lock();
  }
}

}  // namespace binding
