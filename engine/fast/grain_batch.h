// The fast path of the grain procedure. Grains are queued with the resonator state StartGrain left and
// run side by side: SIMD lanes across grains, threads across windows of the mix or segments of grains.
//
// Grains scattered over the whole sound, and grains in time order on several workers, are swept by
// owners: first every grain is stepped once to find where it goes quiet, keeping its state at each
// window boundary it rings past; then each worker takes whole windows of the mix for its own and steps,
// in queue order, every grain that reaches its window, a grain from an earlier window entering from
// the state kept at the window's first entry. No worker ever waits for another's additions.
//
// On fewer workers, grains in time order crowd into a few windows at a time, so there the workers share
// each window's grains: its list, in queue order, is cut into segments; each worker steps the segments
// it claims in its lanes and adds them into the window itself, range by range, each range taking the
// segments in the order they were claimed. A grain that rings past a window goes on in the next from
// the state it reached.
//
// Either way every mix entry receives exactly the additions, in exactly the order, of running the
// grains one by one, and the samples never leave the worker that stepped them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/fast/grain_lanes.h"
#include "engine/fast/growing_memory.h"

namespace korvane {

class WorkerPool;

class GrainBatch {
 public:
  static constexpr int DefaultCapacity = DefaultGrainQueueCapacity;
  static constexpr int MaxCapacity = 1 << 22;
  // Each worker keeps the states of grains ringing past window boundaries in at most this much
  // memory; beyond it, a grain entering a window is stepped there again from its start.
  static constexpr size_t DefaultBoundaryStateBytes = size_t{32} << 20;
  explicit GrainBatch(int capacity = DefaultCapacity, size_t boundaryStateBytes = DefaultBoundaryStateBytes);
  ~GrainBatch();
  GrainBatch(const GrainBatch&) = delete;
  GrainBatch& operator=(const GrainBatch&) = delete;

  bool enabled = false;  // RunGrain queues here instead of running the grain at once
  // A new sound starts queueing: what ThreadsLikely judges from starts afresh.
  void BeginSound() { stepsRunAlone_ = 0; }

  // False when the queue is full: start the flush, then queue again.
  bool Queue(const QueuedGrain& grain);
  // The same in two steps, for a grain written straight into the queue: the place for it (nullptr when
  // the queue is full), then, once it is written there, Commit.
  QueuedGrain* Reserve();
  void Commit();
  // Whether to start a flush now: enough grains wait, the pool's threads are free, and the work is
  // worth threads (a flush has run on them before, threads made because the sound will likely be worth
  // them are at hand, or the steps waiting are many). Flushes then follow the generator closely, each
  // taking what was queued while the one before ran.
  bool ReadyToStart(bool threadsMadeForIt = false) const;
  // Whether a caller without threads should run the queue now: it holds a stretch of grains, and run a
  // stretch at a time the queue and the sweep's lists stay small and in cache.
  bool StretchQueued() const;
  bool Empty() const { return counts_[filling_] == 0 && !runningOn_; }
  // Hands the queued grains to the pool's own threads and returns at once, so that the generator goes
  // on queueing while they run; a flush started before is finished first. Where the pool has no threads
  // of its own, runs them at once.
  void StartFlush(double* mix, WorkerPool& workers, LaneKernel kernel);
  // Runs every grain queued or started and adds it into mix, which must hold every entry a grain can
  // reach. Returns the resonator steps the grains run since the last Flush took.
  uint64_t Flush(double* mix, WorkerPool& workers, LaneKernel kernel);
  // After a generator was cut short (out of memory): waits for a started flush and drops what is still
  // queued, so that none of that sound reaches the next render.
  void Abandon();
  // The same on the calling thread alone, for a queue too small to be worth threads or a stretch of a
  // sound that has no threads; never while a started flush runs.
  uint64_t FlushAlone(double* mix, LaneKernel kernel);
  // Whether nothing has been started and what waits would take one thread only a moment: the
  // grains' steps, each counted up to the length a grain typically rings, are few.
  bool SmallEnoughAlone() const;
  // Whether the sound being queued will likely be worth threads, judged while the first queue fills,
  // early enough for the threads to be made while the generator goes on: the steps queued (or run
  // alone) so far, spread over the entries the grains have reached, projected over the whole render.
  bool ThreadsLikely(int renderLength) const;

 private:
  class SweepWork;
  class Sweep;
  class OwnedSweep;
  // Where a queue's grains lie: the entry the earliest starts at and the entry after the last any
  // reaches.
  struct QueuedExtent {
    int lowest;
    int highest;
  };
  struct SweepShape {
    int windowLength;
    int rangeLength;
    bool inTimeOrder;
  };
  // A worker's memory for the windows it owns: copies of their grains, where each one's samples lie,
  // and the states of grains ringing past window boundaries.
  struct OwnerMemory;
  struct GrainCheckpoint;
  struct OwnedBlock;

  // Large and used render after render: on whole pages, touched only where a sweep writes.
  struct FreeMemory {
    void operator()(void* memory) const;
  };
  template <typename T>
  using LargeArray = std::unique_ptr<T[], FreeMemory>;

  void FinishStarted();
  bool GrowQueue(int queue);
  bool PrepareLists(int count);
  void RunQueue(int queue, double* mix, WorkerPool* workers, LaneKernel kernel, bool onPoolThreads);
  bool PrepareWorkers(int workers);
  bool PrepareOwners(int workers, int count);
  SweepShape ShapeFor(const QueuedGrain* grains, int count, int workers) const;
  void SortIntoWindows(const QueuedGrain* grains, int count, QueuedExtent extent, int windowLength,
                       int& firstWindow, int& windowCount);
  uint64_t RunStraight(QueuedGrain* grains, int count, double* mix) const;

  // Two queues: the generator fills one while the other runs.
  const int capacity_;
  const size_t boundaryStates_;  // per worker
  GrowingMemory queues_[2];
  QueuedGrain* QueueOf(int queue) const { return static_cast<QueuedGrain*>(queues_[queue].data()); }
  int lengths_[2] = {0, 0};  // grains each queue has room for
  int counts_[2] = {0, 0};
  QueuedExtent extents_[2] = {{0, 0}, {0, 0}};  // kept as each queue fills
  // The steps of each queue's grains, each counted up to the length a grain typically rings.
  int64_t typicalSteps_[2] = {0, 0};
  int64_t stepsRunAlone_ = 0;   // typical steps of the sound's grains already run alone, a stretch at a time
  bool startedOnPool_ = false;  // a flush has run on the pool's threads: later ones start as eagerly
  int filling_ = 0;
  WorkerPool* runningOn_ = nullptr;  // the pool a started flush runs on
  std::unique_ptr<SweepWork> running_;
  uint64_t steps_ = 0;  // of the grains run since the last Flush

  // The running sweep's own state.
  // Made before a sweep starts and never grown while it runs: a sweep's worker cannot fail.
  int listCapacity_ = 0;                     // grains the lists below hold
  std::unique_ptr<int32_t[]> windowStarts_;  // per window and one past: where its new grains begin
  std::unique_ptr<int32_t[]> newGrains_;     // queue indexes grouped by the window they start in
  std::unique_ptr<int32_t[]> carried_;       // grains ringing on into the next window, in queue order
  int carriedCount_ = 0;
  std::unique_ptr<int32_t[]> lists_[2];  // the lists and runs of the two windows the workers may be in
  std::unique_ptr<GrainRun[]> runs_[2];
  std::vector<LargeArray<double>> columns_;  // per worker: MaxGrainLanes lane columns
  // The owners' sweep: per grain of the queue the entry after its last sample.
  int ownedCapacity_ = 0;
  LargeArray<int32_t> grainEnds_;
  // Per block of the queue: which worker stepped it to its ends, and per window where that worker
  // keeps the states of the block's grains entering it.
  LargeArray<OwnedBlock> ownedBlocks_;
  LargeArray<int32_t> blockCheckpoints_;
  // Per block the windows its grains start in, and the queue's indexes grouped by them.
  LargeArray<uint16_t> blockStarts_;
  LargeArray<int32_t> startOrder_;
  std::vector<std::unique_ptr<OwnerMemory>> owners_;
};

}  // namespace korvane
