// A small pool of worker threads for the fast render path. The caller's thread takes part in every
// run, so a one-core machine runs everything inline with no thread at all.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/fast/rules.h"
#include "engine/fast/waiting.h"

namespace korvane {

class WorkerPool {
 public:
  // threadCount ≤ 0: DefaultThreadCount().
  explicit WorkerPool(int threadCount = 0);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int ThreadCount() const { return static_cast<int>(threads_.size()) + 1; }

  // Calls task(worker) once on each of ThreadCount() workers (worker 0 is the caller) and returns when
  // every call has returned. Tasks share work through their own atomic counters. Not while a started
  // task runs, and not from inside a task of a pool with threads.
  void RunOnAll(const std::function<void(int worker)>& task);

  // Calls task(worker) once on each of the pool's own threads, workers 0 … ThreadCount() − 2, and
  // returns at once, so the caller goes on with other work; Wait returns when every call has returned.
  // Only for a pool with threads of its own, and never while a started task runs.
  void Start(std::function<void(int worker)> task);
  void Wait();
  // Whether a started task has returned on every thread, without waiting.
  bool StartedDone() const { return unfinished_.load(std::memory_order_acquire) == 0; }

 private:
  void WorkerLoop(int worker);
  void AwaitRunning();

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void(int)>* task_ = nullptr;
  std::function<void(int)> started_;
  int firstWorker_ = 0;  // the worker number of the pool's first thread: 1, or 0 for a started task
  std::atomic<uint64_t> generation_{0};  // changed under the mutex, read by spinning threads without it
  std::atomic<int> running_{0};          // threads still in the task, lowered under the mutex
  std::atomic<int> unfinished_{0};       // threads still in a started task
  bool stopping_ = false;
};

// A pool made on a thread of its own while the caller goes on: its threads take a moment each to
// start, and the caller needs them only later. Take waits for it and hands it over, or throws what
// making it threw, as making it there would have.
class PoolInTheMaking {
 public:
  explicit PoolInTheMaking(int threadCount);
  ~PoolInTheMaking();
  PoolInTheMaking(const PoolInTheMaking&) = delete;
  PoolInTheMaking& operator=(const PoolInTheMaking&) = delete;

  std::unique_ptr<WorkerPool> Take();
  // Whether Take would return at once.
  bool Ready() const { return ready_.load(std::memory_order_acquire); }

 private:
  std::unique_ptr<WorkerPool> pool_;
  std::exception_ptr failure_;
  std::atomic<bool> ready_{false};
  std::thread maker_;  // last: it starts writing the two above as it is made
};

// Whether a pool could have threads of its own here, known without reading the machine's share: false
// where KORVANE_THREADS asks for one or the process may run on one processor only.
bool MayHaveThreads();

// Cuts from … to − 1 into ranges of rangeLength entries and calls work(range, begin, end) for each,
// the pool's workers taking the ranges as they come free. For passes whose ranges do not depend on
// one another.
template <typename Work>
void ShareRanges(WorkerPool& pool, int from, int to, int rangeLength, Work&& work) {
  KORVANE_RULE(rangeLength > 0);
  const int ranges = to > from ? (to - from + rangeLength - 1) / rangeLength : 0;
  std::atomic<int> next{0};
  pool.RunOnAll([&](int) {
    for (int range = next.fetch_add(1); range < ranges; range = next.fetch_add(1)) {
      const int begin = from + range * rangeLength;
      work(range, begin, begin + rangeLength < to ? begin + rangeLength : to);
    }
  });
}

// One per processor this process may run on, within its control group's CPU quota and the
// processors other work leaves free, at most 32; KORVANE_THREADS in the environment overrides it.
int DefaultThreadCount();

// The meeting point of the workers of one run between two phases of work. It spins for a moment, as
// phases are short, and then sleeps, so a worker the system has paused costs the others no processor.
class PhaseBarrier {
 public:
  explicit PhaseBarrier(int workers) : workers_(workers) {}
  void Wait();
  int Workers() const { return workers_; }

 private:
  const int workers_;
  std::atomic<int> arrived_{0};
  WaitableWord phase_;
};

}  // namespace korvane
