// The fast path of the grain procedure. Grains are queued with the resonator state StartGrain left and
// run side by side: SIMD lanes across grains, threads across windows of the mix or segments of grains.
// A flush of the queue goes to one of three sweeps (engine/fast/grain_policy.h chooses):
//
//   lone_sweep.h            one worker, window after window: the plain path
//   shared_windows_sweep.h  grains in time order on a few workers, who share each window in turns
//   owners_sweep.h          everything else on several workers, each owning whole windows
//
// Either way every mix entry receives exactly the additions, in exactly the order, of running the
// grains one by one, and the samples never leave the worker that stepped them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/fast/fast_options.h"
#include "engine/fast/grain_lanes.h"
#include "engine/fast/grain_policy.h"
#include "engine/fast/grain_queue.h"
#include "engine/fast/grain_sweep.h"
#include "engine/fast/owners_sweep.h"

namespace korvane {

class WorkerPool;

class GrainBatch {
 public:
  static constexpr int DefaultCapacity = DefaultGrainQueueCapacity;
  static constexpr int MaxCapacity = GrainQueue::MaxCapacity;
  static constexpr size_t DefaultBoundaryStateBytes = FastPolicy.boundaryStateBytes;
  explicit GrainBatch(int capacity = DefaultCapacity, size_t boundaryStateBytes = DefaultBoundaryStateBytes);
  ~GrainBatch();
  GrainBatch(const GrainBatch&) = delete;
  GrainBatch& operator=(const GrainBatch&) = delete;

  bool enabled = false;  // RunGrain queues here instead of running the grain at once
  // A new sound starts queueing: what the policy judges from starts afresh.
  void BeginSound() { stepsRunAlone_ = 0; }

  // False when the queue is full: start the flush, then queue again.
  bool Queue(const QueuedGrain& grain);
  // The same in two steps, for a grain written straight into the queue: the place for it (nullptr when
  // the queue is full), then, once it is written there, Commit.
  QueuedGrain* Reserve() { return queue_.Reserve(); }
  void Commit() { queue_.Commit(); }
  // What the flush policy (engine/fast/grain_policy.h) judges from.
  QueueFacts Facts() const;
  bool Empty() const { return queue_.Queued() == 0 && !runningOn_; }

  // Hands the queued grains to the pool's own threads and returns at once, so that the generator goes
  // on queueing while they run; a flush started before is finished first. Where the pool has no threads
  // of its own, runs them at once.
  void StartFlush(double* mix, WorkerPool& workers, LaneKernel kernel);
  // Runs every grain queued or started and adds it into mix, which must hold every entry a grain can
  // reach. Returns the resonator steps the grains ran since the last Flush took.
  uint64_t Flush(double* mix, WorkerPool& workers, LaneKernel kernel);
  // The same on the calling thread alone, for a stretch of a sound that has no threads or a queue too
  // small to be worth them; never while a started flush runs.
  uint64_t FlushAlone(double* mix, LaneKernel kernel);
  // After a generator was cut short (out of memory): waits for a started flush and drops what is still
  // queued, so that none of that sound reaches the next render.
  void Abandon();

 private:
  void FinishStarted();
  void RunQueue(double* mix, WorkerPool* workers, LaneKernel kernel, bool onPoolThreads);
  std::unique_ptr<GrainSweep> SweepOf(const SweepInput& input);

  GrainQueue queue_;
  int64_t stepsRunAlone_ = 0;   // typical steps of the sound's grains already run alone, a stretch at a time
  bool startedOnPool_ = false;  // a flush has run on the pool's threads: later ones start as eagerly
  WorkerPool* runningOn_ = nullptr;  // the pool a started flush runs on
  std::unique_ptr<GrainSweep> running_;
  uint64_t steps_ = 0;  // of the grains run since the last Flush

  // The sweeps' memory, made before a sweep starts and never grown while it runs.
  LaneColumns columns_;
  WindowLists lists_;
  OwnersMemory owners_;
};

}  // namespace korvane
