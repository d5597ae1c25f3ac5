#include "engine/fast/worker_pool.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <system_error>

#if !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

#include "engine/fast/fast_policy.h"
#include "engine/fast/machine_share.h"
#include "engine/fast/spinning.h"

namespace korvane {

namespace {

constexpr int MaxThreads = FastPolicy.mostThreads;

}  // namespace

int DefaultThreadCount() {
  if (const char* configured = std::getenv("KORVANE_THREADS")) {
    const int count = std::atoi(configured);
    if (count >= 1)
      return std::min(count, MaxThreads);
  }
#if defined(__EMSCRIPTEN__)
  // WebAssembly without shared memory has the caller's thread alone.
  return 1;
#else
  return std::clamp(ThreadsFor(ReadMachineShare()), 1, MaxThreads);
#endif
}

// A thread the system will not make (a limit of threads or of memory) leaves the pool with the
// threads made so far: the caller's own thread, which takes part in every run, is enough for any.
WorkerPool::WorkerPool(int threadCount) {
  const int count = threadCount > 0 ? threadCount : DefaultThreadCount();
  try {
    threads_.reserve(static_cast<size_t>(count - 1));
    for (int worker = 1; worker < count; ++worker)
      threads_.emplace_back([this, worker] { WorkerLoop(worker); });
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_)
    thread.join();
}

PoolInTheMaking::PoolInTheMaking(int threadCount)
    : maker_([this, threadCount] {
        try {
          pool_ = std::make_unique<WorkerPool>(threadCount);
        } catch (...) {
          failure_ = std::current_exception();
        }
        ready_.store(true, std::memory_order_release);
      }) {}

PoolInTheMaking::~PoolInTheMaking() {
  if (maker_.joinable())
    maker_.join();
}

std::unique_ptr<WorkerPool> PoolInTheMaking::Take() {
  if (maker_.joinable())
    maker_.join();
  if (failure_)
    std::rethrow_exception(failure_);
  return std::move(pool_);
}

bool MayHaveThreads() {
  if (const char* configured = std::getenv("KORVANE_THREADS")) {
    if (std::atoi(configured) == 1)
      return false;
  }
#if defined(__EMSCRIPTEN__)
  return false;
#else
  cpu_set_t allowed;
  return sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) > 1;
#endif
}

void WorkerPool::RunOnAll(const std::function<void(int)>& task) {
  if (threads_.empty()) {
    task(0);
    return;
  }
  KORVANE_RULE(running_.load(std::memory_order_acquire) == 0);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    task_ = &task;
    firstWorker_ = 1;
    running_.store(static_cast<int>(threads_.size()), std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
  }
  wake_.notify_all();
  task(0);
  AwaitRunning();
}

// The runs of one render follow each other closely: the caller spins for a moment before it sleeps,
// and so do the workers between two runs, so that no run waits for threads to be woken.
void WorkerPool::AwaitRunning() {
  const bool finished =
      ThisThreadSpin().SpinUntil([this] { return running_.load(std::memory_order_acquire) == 0; });
  if (!finished) {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return running_.load(std::memory_order_acquire) == 0; });
  }
  task_ = nullptr;
}

void WorkerPool::Start(std::function<void(int)> task) {
  KORVANE_RULE(!threads_.empty());
  KORVANE_RULE(running_.load(std::memory_order_acquire) == 0);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    started_ = std::move(task);
    task_ = &started_;
    firstWorker_ = 0;
    running_.store(static_cast<int>(threads_.size()), std::memory_order_relaxed);
    unfinished_.store(static_cast<int>(threads_.size()), std::memory_order_relaxed);
    generation_.fetch_add(1, std::memory_order_release);
  }
  wake_.notify_all();
}

void WorkerPool::Wait() {
  KORVANE_RULE(task_ == &started_);  // once after each Start
  AwaitRunning();
}

// A worker that sees a new run while it spins starts it without the mutex: the run's task and first
// worker number were written before the generation was raised, and stay until every worker is done.
// Only the last worker of a run takes the mutex, to wake a caller that may be asleep.
void WorkerPool::WorkerLoop(int worker) {
  uint64_t seen = 0;
  for (;;) {
    const bool runSeen =
        ThisThreadSpin().SpinUntil([&] { return generation_.load(std::memory_order_acquire) != seen; });
    if (!runSeen) {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || generation_.load(std::memory_order_relaxed) != seen; });
      if (stopping_)
        return;
    }
    const uint64_t generation = generation_.load(std::memory_order_acquire);
    KORVANE_RULE(generation == seen + 1);  // no run begins before every worker has finished the last
    seen = generation;
    KORVANE_RULE(task_ != nullptr);
    const bool started = firstWorker_ == 0;
    (*task_)(worker - 1 + firstWorker_);
    if (started)
      unfinished_.fetch_sub(1, std::memory_order_release);
    const int stillRunning = running_.fetch_sub(1, std::memory_order_acq_rel);
    KORVANE_RULE(stillRunning >= 1);
    if (stillRunning == 1) {
      std::lock_guard<std::mutex> lock(mutex_);
      done_.notify_one();
    }
  }
}

void PhaseBarrier::Wait() {
  if (workers_ <= 1)
    return;
  const uint32_t phase = phase_.Load();
  const int arrived = arrived_.fetch_add(1, std::memory_order_acq_rel) + 1;
  KORVANE_RULE(arrived <= workers_);  // a worker waits at a barrier only once per phase
  if (arrived == workers_) {
    arrived_.store(0, std::memory_order_relaxed);
    phase_.Add(1);
    return;
  }
  if (ThisThreadSpin().SpinUntil([&] { return phase_.Load() != phase; }))
    return;
  while (phase_.Load() == phase)
    phase_.SleepWhile(phase);
}

}  // namespace korvane
