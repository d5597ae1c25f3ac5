// The fast path of the grain procedure. Grains are queued with the resonator state StartGrain left and
// run side by side: SIMD lanes across grains, threads across segments of grains. The mix is swept in
// windows. A window's grains, in queue order, are cut into segments; each worker steps the segments it
// claims in its lanes and adds them into the window itself, range by range, each range taking the
// segments in the order they were claimed. Every mix entry therefore receives exactly the additions,
// in exactly the order, of running the grains one by one, and the samples never leave the worker that
// stepped them. A grain that rings past a window goes on in the next from the state it reached.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/grain_lanes.h"

namespace korvane {

class WorkerPool;

class GrainBatch {
 public:
  GrainBatch();
  ~GrainBatch();
  GrainBatch(const GrainBatch&) = delete;
  GrainBatch& operator=(const GrainBatch&) = delete;

  bool enabled = false;  // RunGrain queues here instead of running the grain at once

  // False when the queue is full: flush, then queue again.
  bool Queue(const QueuedGrain& grain);
  bool Empty() const { return pendingCount_ == 0; }
  // Runs every queued grain and adds it into mix, which must hold every entry a grain can reach.
  // Returns the resonator steps the grains took.
  uint64_t Flush(double* mix, WorkerPool& workers, LaneKernel kernel);

 private:
  class Sweep;

  struct SweepShape {
    int windowLength;
    int rangeLength;
  };
  SweepShape ShapeFor(int workers) const;
  void PrepareWorkers(int workers);
  void SortIntoWindows(int windowLength, int& firstWindow, int& windowCount);

  // Large, read in a scattered order and used render after render: kept on large pages where the
  // system has them, so that reading a grain's record seldom waits for an address translation.
  struct FreeMemory {
    void operator()(void* memory) const;
  };
  template <typename T>
  using LargeArray = std::unique_ptr<T[], FreeMemory>;

  LargeArray<QueuedGrain> pending_;
  int pendingCount_ = 0;
  std::vector<int32_t> windowStarts_;  // per window: where its new grains begin in newGrains_
  std::vector<int32_t> newGrains_;     // queue indexes grouped by the window they start in
  std::vector<int32_t> carried_;       // grains ringing on into the next window, in queue order
  std::vector<int32_t> carriedNext_;
  std::vector<int32_t> list_;          // the window's grains in queue order
  std::vector<GrainRun> runs_;         // per list position
  std::vector<LargeArray<double>> columns_;  // per worker: MaxGrainLanes lane columns
};

}  // namespace korvane
