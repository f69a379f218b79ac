// Tests of the thread pool and of the reading of parts on it: tasks run,
// several callers share one pool, and a caller whose pool is busy reads
// every part itself.
#include "src/thread_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "src/part_reader.h"

namespace binding {
namespace {

// Blocks the tasks that wait on it until it is opened.
class Gate {
 public:
  void wait() {
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
  }
  void open() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// A part's encoding that says which part it is: its first segment's text.
models::EncodedFeed markedPart(size_t index) {
  models::EncodedFeed encoded;
  encoded.segments.emplace_back().narrow = "part " + std::to_string(index);
  return encoded;
}

TEST(ThreadPool, RunsEveryTaskAndJoinsWhenDestroyed) {
  std::atomic<int> ran{0};
  {
    ThreadPool pool(3);
    EXPECT_EQ(pool.size(), 3U);
    for (int i = 0; i < 100; ++i) pool.submit([&ran] { ++ran; });
  }
  EXPECT_EQ(ran.load(), 100);
}

TEST(ThreadPool, SharedPoolLeavesTheCallersThreadOut) {
  const size_t size = ThreadPool::shared().size();
  EXPECT_EQ(&ThreadPool::shared(), &ThreadPool::shared());
  EXPECT_LT(size, ThreadPool::kMostThreads);
  EXPECT_LT(size, availableParallelism());
}

// Parts come out in order with the encodings their reads made, whoever
// read them, for pools of no thread to more threads than parts, with
// windows of one part and more.
TEST(PartReader, HandsOutEveryPartInOrder) {
  for (const size_t threads : {0U, 1U, 4U}) {
    ThreadPool pool(threads);
    for (const size_t parts : {1U, 2U, 37U}) {
      for (const size_t window : {1U, 8U}) {
        SCOPED_TRACE(testing::Message() << threads << " threads, " << parts
                                        << " parts, window " << window);
        std::vector<std::atomic<int>> reads(parts);
        PartReader reader(pool, parts, threads, window,
                          [&](size_t index, models::EncodedFeed& out,
                              const platform::CancelFlag*) {
                            ++reads[index];
                            out = markedPart(index);
                            return true;
                          });
        for (size_t i = 0; i < parts; ++i) {
          auto part = reader.take(i);
          ASSERT_TRUE(part.has_value());
          EXPECT_EQ(part->segments.at(0).narrow, "part " + std::to_string(i));
          // Once all are said to be read, every read has run.
          if (reader.allRead()) {
            for (size_t k = 0; k < parts; ++k) {
              EXPECT_EQ(reads[k].load(), 1) << i << " " << k;
            }
          }
        }
        EXPECT_TRUE(reader.allRead());
        for (size_t i = 0; i < parts; ++i) EXPECT_EQ(reads[i].load(), 1) << i;
      }
    }
  }
}

// The pool's threads read at most `window` parts past those the caller
// has taken, however slowly it takes them.
TEST(PartReader, ReadsNoFurtherAheadThanTheWindow) {
  ThreadPool pool(4);
  std::atomic<size_t> furthest{0};
  PartReader reader(
      pool, 40, 4, 3,
      [&](size_t index, models::EncodedFeed& out, const platform::CancelFlag*) {
        size_t seen = furthest.load();
        while (index > seen && !furthest.compare_exchange_weak(seen, index)) {
        }
        out = markedPart(index);
        return true;
      });
  for (size_t i = 0; i < 40; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    EXPECT_LT(furthest.load(), i + 3) << i;
    ASSERT_TRUE(reader.take(i).has_value());
  }
}

// With every pool thread held by another caller's task, the caller reads
// every part itself and finishes; the tasks it queued return at once when
// they start late.
TEST(PartReader, CallerReadsEveryPartWhenThePoolIsBusy) {
  // Made before the pool, so that the pool's threads are joined before the
  // gate they wait on goes.
  Gate gate;
  ThreadPool pool(2);
  for (int i = 0; i < 2; ++i) pool.submit([&gate] { gate.wait(); });
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> elsewhere{0};
  {
    PartReader reader(pool, 10, 2, 4,
                      [&](size_t index, models::EncodedFeed& out,
                          const platform::CancelFlag*) {
                        if (std::this_thread::get_id() != caller) ++elsewhere;
                        out = markedPart(index);
                        return true;
                      });
    EXPECT_FALSE(reader.allRead());
    for (size_t i = 0; i < 10; ++i) ASSERT_TRUE(reader.take(i).has_value());
    EXPECT_EQ(reader.readOnPool(), 0U);
    EXPECT_TRUE(reader.allRead());
  }
  gate.open();
  EXPECT_EQ(elsewhere.load(), 0);
}

// A part that fails ends the reading: the caller gets nothing from then
// on, the reads running see the cancel flag, and no read runs once the
// reader is gone.
TEST(PartReader, AFailedPartStopsEveryRead) {
  ThreadPool pool(3);
  std::atomic<int> running{0};
  {
    PartReader reader(
        pool, 50, 3, 6,
        [&](size_t index, models::EncodedFeed& out,
            const platform::CancelFlag* cancel) {
          ++running;
          if (index == 3) {
            --running;
            return false;
          }
          // Slow parts, which look at the flag as a reader
          // does.
          for (int i = 0; i < 200; ++i) {
            if (cancel->load()) {
              --running;
              return false;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
          }
          out = markedPart(index);
          --running;
          return true;
        });
    std::optional<models::EncodedFeed> part;
    size_t i = 0;
    while ((part = reader.take(i))) ++i;
    EXPECT_LE(i, 3U);
    // The document is still needed: it is to be read whole.
    EXPECT_FALSE(reader.allRead());
  }
  EXPECT_EQ(running.load(), 0);
}

// The caller reads the first part itself, even when the pool's threads
// are up before it asks, so that it has a part to build without waiting
// for one of them to wake.
TEST(PartReader, CallerReadsTheFirstPart) {
  ThreadPool pool(4);
  const std::thread::id caller = std::this_thread::get_id();
  std::mutex mutex;
  std::condition_variable changed;
  size_t readOnPool = 0;
  std::vector<std::thread::id> readers(12);
  PartReader reader(
      pool, readers.size(), 4, 12,
      [&](size_t index, models::EncodedFeed& out, const platform::CancelFlag*) {
        {
          const std::lock_guard lock(mutex);
          readers[index] = std::this_thread::get_id();
          if (readers[index] != caller) ++readOnPool;
        }
        changed.notify_all();
        out = markedPart(index);
        return true;
      });
  {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return readOnPool >= 4; });
  }
  for (size_t i = 0; i < readers.size(); ++i) {
    ASSERT_TRUE(reader.take(i).has_value());
  }
  EXPECT_EQ(readers[0], caller);
}

// While the part the caller wants is being read and enough other threads
// read too, the caller waits for it instead of starting a later part,
// whose whole read would come before the part it wants is built.
TEST(PartReader, CallerWaitsForAPartBeingReadWhenEnoughThreadsRead) {
  Gate gate;
  ThreadPool pool(4);
  const std::thread::id caller = std::this_thread::get_id();
  std::mutex mutex;
  std::condition_variable changed;
  size_t readingOnPool = 0;
  std::vector<size_t> readByCaller;
  PartReader reader(
      pool, 12, 4, 12,
      [&](size_t index, models::EncodedFeed& out, const platform::CancelFlag*) {
        if (std::this_thread::get_id() == caller) {
          const std::lock_guard lock(mutex);
          readByCaller.push_back(index);
        } else if (index <= 4) {
          {
            const std::lock_guard lock(mutex);
            ++readingOnPool;
          }
          changed.notify_all();
          gate.wait();
        }
        out = markedPart(index);
        return true;
      });
  ASSERT_TRUE(reader.take(0).has_value());
  {
    // The pool's four threads are all inside reads of parts 1 to 4.
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return readingOnPool == 4; });
  }
  std::thread opener([&gate] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate.open();
  });
  ASSERT_TRUE(reader.take(1).has_value());
  {
    const std::lock_guard lock(mutex);
    EXPECT_EQ(readByCaller, std::vector<size_t>{0});
  }
  for (size_t i = 2; i < 12; ++i) ASSERT_TRUE(reader.take(i).has_value());
  opener.join();
}

// Several callers at once, each with its own document, share one pool and
// all finish with their own parts.
TEST(PartReader, SeveralCallersShareOnePool) {
  ThreadPool pool(3);
  std::vector<std::thread> callers;
  std::atomic<int> wrong{0};
  for (size_t c = 0; c < 4; ++c) {
    callers.emplace_back([&pool, &wrong, c] {
      for (int round = 0; round < 20; ++round) {
        PartReader reader(pool, 16, 3, 6,
                          [c](size_t index, models::EncodedFeed& out,
                              const platform::CancelFlag*) {
                            out = markedPart(index * 10 + c);
                            return true;
                          });
        for (size_t i = 0; i < 16; ++i) {
          auto part = reader.take(i);
          if (!part || part->segments.at(0).narrow !=
                           "part " + std::to_string(i * 10 + c)) {
            ++wrong;
          }
        }
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace binding
