// The fast path of the grain procedure. Grains are queued with the resonator state StartGrain left and
// run side by side (SIMD lanes across grains, threads across blocks of grains); their samples are then
// added into the mix buffer, range by range in parallel, in the order the grains were queued. Every mix
// entry therefore receives exactly the additions, in exactly the order, of running the grains one by one.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/resonator.h"

namespace korvane {

class WorkerPool;

struct QueuedGrain {
  Resonator resonator;  // as set up for the grain's first step
  int32_t offset;       // first mix entry
  int32_t steps;        // entries before the write end: the grain never runs past them
  int32_t drivenSteps;
  double amplitude;
  double quietLevel;
};

// A run of grain samples a lane produced: samples[0 … length − 1] go to mix entries offset … .
struct GrainRun {
  int32_t offset;
  int32_t length;
  const double* samples;  // null: the grain outgrew a lane's buffer and is stepped again when added
};

// The kernels step up to LaneCapacity samples of a grain into a lane buffer. Longer grains (rare: a low,
// lightly damped ping) are marked and stepped again one by one where they are added.
constexpr int LaneCapacity = 8192;
constexpr int MaxLanes = 8;

// Runs grains[0 … count − 1] into runs[0 … count − 1], each lane writing into its own buffer and the
// finished grains copied to arena. Returns how many grains from the start were completed (all of them
// unless the arena ran out of room). Defined per instruction set.
struct LaneWork {
  const QueuedGrain* grains;
  int count;
  GrainRun* runs;
  double* arena;
  int64_t arenaCapacity;
  double* laneBuffers;  // MaxLanes × LaneCapacity
};
int RunGrainLanesWide(LaneWork& work);      // eight lanes in AVX2 registers
int RunGrainLanesNarrow(LaneWork& work);    // four lanes in SSE2 registers (every x86-64 processor)
int RunGrainLanesScalar(LaneWork& work);    // one lane, the reference for the kernels' tests
bool ProcessorHasWideLanes();

class GrainBatch {
 public:
  GrainBatch();
  ~GrainBatch();

  bool enabled = false;  // RunGrain queues here instead of running the grain at once

  // False when the queue is full: flush, then queue again.
  bool Queue(const QueuedGrain& grain);
  // Runs every queued grain and adds it into mix (which must hold every entry a grain can reach).
  void Flush(double* mix);
  bool Empty() const { return pending_.empty(); }

  // Forces the kernel (tests compare them); by default the widest the processor has.
  enum class Kernel { Automatic, Wide, Narrow, Scalar };
  void SetKernel(Kernel kernel) { kernel_ = kernel; }
  int ThreadCount() const;

 private:
  void RunBatch(double* mix, int first, int& end);

  std::vector<QueuedGrain> pending_;
  std::unique_ptr<WorkerPool> pool_;
  struct WorkerSpace {
    std::vector<double> arena;
    std::vector<double> lanes;
  };
  std::vector<WorkerSpace> spaces_;
  std::vector<GrainRun> runs_;
  Kernel kernel_ = Kernel::Automatic;
};

}  // namespace korvane
