// A small pool of threads that read parts of documents while the JavaScript
// thread builds the objects of the parts already read. One pool serves the
// whole process: Node loads the addon once for every worker thread, and
// parses on several of them share it instead of each starting threads of
// its own, so the machine is never asked for more threads than it has.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace binding {

// The number of threads this process may run at once: the processors it
// is allowed to run on (as os.availableParallelism() counts them), at
// least 1.
size_t availableParallelism();

// A fixed number of threads taking tasks from one queue in the order they
// were given. A task must not wait for another task of the pool to start:
// the threads may all be busy with other callers' tasks. Touches no
// JavaScript value.
class ThreadPool {
 public:
  using Task = std::function<void()>;

  // Starts `threads` threads (none for 0: tasks then never run, and the
  // callers do all the work themselves).
  explicit ThreadPool(size_t threads);
  // Runs the tasks still queued, then joins the threads.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // The process-wide pool, started on the first call: one thread fewer than
  // the available parallelism (the caller's own thread reads too), at most
  // kMostThreads - 1. Thread-safe. It is never destroyed, so its threads
  // wait for tasks until the process ends and nothing is joined at exit (a
  // worker's environment that goes away has no part in it: its parses
  // have returned before it can).
  static ThreadPool& shared();
  // The most threads, the caller's included, that one document is read on.
  static constexpr size_t kMostThreads = 8;

  size_t size() const { return threads_.size(); }

  // Queues `task`, which runs on one of the threads.
  void submit(Task task);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Task> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace binding
