/*
 * Runs one task on a fixed set of threads and the calling thread together. RunOnAll publishes the
 * task under the mutex with a new generation number, and each worker that wakes to it runs the
 * task and counts itself off. Calls must not overlap, as they share one task slot and one counter.
 */
#include "engine/worker_pool.h"

#include <cstdlib>

namespace korvane {

int DefaultThreadCount() {
  if (const char* configured = std::getenv("KORVANE_THREADS")) {
    const int count = std::atoi(configured);
    if (count >= 1) return count;
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware == 0 ? 1 : static_cast<int>(hardware);
}

WorkerPool::WorkerPool(int threadCount) {
  const int count = threadCount > 0 ? threadCount : DefaultThreadCount();
  // The caller is worker 0, so a count of 4 starts three threads.
  for (int worker = 1; worker < count; ++worker) {
    threads_.emplace_back([this, worker] { WorkerLoop(worker); });
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void WorkerPool::RunOnAll(const std::function<void(int)>& task) {
  if (threads_.empty()) {
    task(0);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Storing the address is enough, because the wait below lasts until the workers are done with
    // it.
    task_ = &task;
    running_ = static_cast<int>(threads_.size());
    ++generation_;
  }
  wake_.notify_all();
  task(0);
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return running_ == 0; });
  task_ = nullptr;
}

void WorkerPool::WorkerLoop(int worker) {
  uint64_t seen = 0;
  for (;;) {
    const std::function<void(int)>* task;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // The condition is tested before sleeping, so a worker that arrives after the notification
      // still finds the new generation.
      wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
      task = task_;
    }
    (*task)(worker);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (--running_ == 0) done_.notify_one();
    }
  }
}

}  // namespace korvane
