// The worker pool on its own: every run calls its task once per worker and returns only when all have
// returned, run after run, on pools of one thread and of more threads than the work needs; ranges are
// each taken once; a started task runs beside the caller; the barrier holds its workers together.
#include "engine/fast/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace korvane {
namespace {

constexpr int PoolSizes[] = {1, 2, 3, 8};

TEST(WorkerPool, EveryRunCallsEachWorkerOnceAndReturnsWhenAllHaveReturned) {
  for (int threads : PoolSizes) {
    SCOPED_TRACE(threads);
    WorkerPool pool(threads);
    ASSERT_EQ(pool.ThreadCount(), threads);
    std::vector<std::atomic<int>> calls(static_cast<size_t>(threads));
    // Short runs, one straight after the other: workers still spinning from the last run and workers
    // already asleep both have to start the next.
    constexpr int Runs = 1000;
    for (int run = 0; run < Runs; ++run) {
      std::atomic<int> inRun{0};
      pool.RunOnAll([&](int worker) {
        calls[static_cast<size_t>(worker)].fetch_add(1, std::memory_order_relaxed);
        inRun.fetch_add(1, std::memory_order_relaxed);
      });
      ASSERT_EQ(inRun.load(), threads) << "run " << run << " returned before every worker did";
      if (run % 250 == 249)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // long enough for the workers to sleep
    }
    for (int worker = 0; worker < threads; ++worker)
      EXPECT_EQ(calls[static_cast<size_t>(worker)].load(), Runs) << "worker " << worker;
  }
}

TEST(WorkerPool, APoolOfOneThreadRunsOnTheCaller) {
  WorkerPool pool(1);
  const std::thread::id caller = std::this_thread::get_id();
  int calls = 0;
  pool.RunOnAll([&](int worker) {
    EXPECT_EQ(worker, 0);
    EXPECT_EQ(std::this_thread::get_id(), caller);
    ++calls;
  });
  EXPECT_EQ(calls, 1);
}

struct RangeCase {
  int from;
  int to;
  int rangeLength;
};

// Runs of nothing (empty and inverted spans), a span shorter than one range, more workers than
// ranges, and spans that do not end on a range boundary.
const RangeCase RangeCases[] = {
    {0, 0, 64}, {10, 5, 64}, {0, 1, 64}, {3, 40, 64}, {0, 128, 64}, {7, 1000, 64}, {0, 96440, 4096},
};

TEST(ShareRanges, EveryEntryIsTakenOnceInRangesNumberedInOrder) {
  for (int threads : PoolSizes) {
    WorkerPool pool(threads);
    for (const RangeCase& c : RangeCases) {
      SCOPED_TRACE(testing::Message() << threads << " threads, " << c.from << " … " << c.to);
      const int span = c.to > c.from ? c.to - c.from : 0;
      std::vector<std::atomic<int>> taken(static_cast<size_t>(span));
      std::atomic<int> bad{0};
      ShareRanges(pool, c.from, c.to, c.rangeLength, [&](int range, int begin, int end) {
        if (begin != c.from + range * c.rangeLength || end <= begin || end > c.to ||
            (end - begin != c.rangeLength && end != c.to))
          bad.fetch_add(1);
        for (int i = begin; i < end; ++i)
          taken[static_cast<size_t>(i - c.from)].fetch_add(1, std::memory_order_relaxed);
      });
      EXPECT_EQ(bad.load(), 0);
      for (int i = 0; i < span; ++i)
        ASSERT_EQ(taken[static_cast<size_t>(i)].load(), 1) << "entry " << c.from + i;
    }
  }
}

TEST(WorkerPool, AStartedTaskRunsOnThePoolsThreadsWhileTheCallerGoesOn) {
  for (int threads : {2, 3, 8}) {
    SCOPED_TRACE(threads);
    WorkerPool pool(threads);
    const std::thread::id caller = std::this_thread::get_id();
    for (int round = 0; round < 100; ++round) {
      std::vector<std::atomic<int>> calls(static_cast<size_t>(threads));
      std::atomic<bool> onCaller{false};
      std::atomic<bool> released{false};
      // The task waits for the caller: were the caller held until the task ends, it would give up.
      pool.Start([&](int worker) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!released.load() && std::chrono::steady_clock::now() < deadline)
          std::this_thread::yield();
        if (released.load())
          calls[static_cast<size_t>(worker)].fetch_add(1);
        if (std::this_thread::get_id() == caller)
          onCaller = true;
      });
      EXPECT_FALSE(pool.StartedDone());
      released = true;
      pool.Wait();
      EXPECT_TRUE(pool.StartedDone());
      EXPECT_FALSE(onCaller);
      for (int worker = 0; worker < threads - 1; ++worker)
        ASSERT_EQ(calls[static_cast<size_t>(worker)].load(), 1) << "worker " << worker;
      EXPECT_EQ(calls[static_cast<size_t>(threads - 1)].load(), 0) << "only the pool's own threads";
      // The next run of all workers follows at once.
      std::atomic<int> all{0};
      pool.RunOnAll([&](int) { all.fetch_add(1); });
      ASSERT_EQ(all.load(), threads);
    }
  }
}

TEST(PhaseBarrier, NoWorkerLeavesAPhaseBeforeEveryWorkerHasFinishedIt) {
  for (int threads : PoolSizes) {
    SCOPED_TRACE(threads);
    WorkerPool pool(threads);
    PhaseBarrier barrier(pool.ThreadCount());
    constexpr int Phases = 200;
    std::atomic<int> finished{0};
    std::atomic<int> early{0};
    pool.RunOnAll([&](int) {
      for (int phase = 1; phase <= Phases; ++phase) {
        finished.fetch_add(1);
        barrier.Wait();
        if (finished.load() < phase * threads)
          early.fetch_add(1);
        barrier.Wait();  // nobody starts the next phase while another still checks this one
      }
    });
    EXPECT_EQ(early.load(), 0);
    EXPECT_EQ(finished.load(), Phases * threads);
  }
}

TEST(WorkerPool, PoolsMadeAndDroppedAtOnceShutDown) {
  for (int round = 0; round < 200; ++round) {
    WorkerPool pool(1 + round % 5);
    if (round % 2 == 0)
      pool.RunOnAll([](int) {});
  }
}

}  // namespace
}  // namespace korvane
