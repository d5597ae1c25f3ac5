/*
 * Shares numbered tasks out among threads through one atomic counter, each thread keeping its own
 * renderer. Run returns only after every worker has ended, so tasks may refer to the caller's
 * locals. A running count under a mutex tells the caller when to stop waiting.
 */
#include "match/parallel_tasks.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace korvane {

MatchWorkers::MatchWorkers(int threads) {
  for (int t = 0; t < std::max(threads, 1); ++t)
    renderers_.push_back(std::make_unique<CompositionRenderer>());
}

void MatchWorkers::Run(int count, const std::function<void(int, CompositionRenderer&)>& task,
                       const std::function<void()>& waiting) {
  std::atomic<int> next{0};
  std::mutex mutex;
  std::condition_variable ended;
  // With count 0 there are no workers, and Run only makes the last call to waiting.
  const int workers = std::min(Threads(), count);
  int running = workers;
  const auto work = [&](CompositionRenderer& renderer) {
    for (int index = next++; index < count; index = next++)
      task(index, renderer);
    std::lock_guard<std::mutex> lock(mutex);
    --running;
    ended.notify_all();
  };
  // With a progress to keep, the calling thread only waits; otherwise it renders too.
  const int onThisThread = waiting ? 0 : 1;
  std::vector<std::thread> threads;
  for (int t = onThisThread; t < workers; ++t)
    threads.emplace_back(work, std::ref(*renderers_[static_cast<std::size_t>(t)]));
  if (onThisThread && workers > 0)
    work(*renderers_.front());
  {
    // The lock is released around waiting, so a slow progress display never holds up a worker that
    // is ending.
    std::unique_lock<std::mutex> lock(mutex);
    while (running > 0) {
      ended.wait_for(lock, std::chrono::milliseconds(100));
      if (waiting && running > 0) {
        lock.unlock();
        waiting();
        lock.lock();
      }
    }
  }
  for (std::thread& thread : threads)
    thread.join();
  if (waiting)
    waiting();
}

}  // namespace korvane
