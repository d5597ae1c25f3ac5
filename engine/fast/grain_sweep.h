// What every sweep of a flush of queued grains shares: the interface the sweeps sit behind, the
// kernels of one instruction set, the lanes' memory of each worker, the lists of window after window,
// and the runner with which one worker steps a window's list and adds it into that window alone.
//
// Every sweep gives each mix entry exactly the additions, in exactly the order, of running the grains
// one by one; the samples never leave the worker that stepped them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/fast/fast_policy.h"
#include "engine/fast/grain_lanes.h"
#include "engine/fast/grain_queue.h"
#include "engine/fast/pages.h"

namespace korvane {

// One flush's work: Work(worker) is called once on each of the workers that take part, all at once;
// Steps() then tells the resonator steps they took.
class GrainSweep {
 public:
  explicit GrainSweep(int workers) : steps_(static_cast<size_t>(workers)) {}
  virtual ~GrainSweep() = default;
  GrainSweep(const GrainSweep&) = delete;
  GrainSweep& operator=(const GrainSweep&) = delete;
  virtual void Work(int worker) = 0;

  uint64_t Steps() const {
    uint64_t steps = 0;
    for (const StepCount& count : steps_)
      steps += count.count;
    return steps;
  }

 protected:
  // Each worker's count on a cache line of its own.
  struct alignas(64) StepCount {
    uint64_t count = 0;
  };
  std::vector<StepCount> steps_;
};

// What a sweep is asked to run: the grains, the mix they add into (it holds every entry a grain can
// reach), the workers taking part and the kernels' instruction set (resolved).
struct SweepInput {
  QueuedGrain* grains;
  int count;
  QueuedExtent extent;
  double* mix;
  int workers;
  LaneKernel kernel;
};

using LaneRunner = int (*)(LaneFeed&);
using RunAdder = void (*)(const RunAddition&);
using LaneAdvancer = int (*)(GrainAdvance&);

struct LaneKernels {
  LaneRunner runLanes;
  RunAdder addRuns;
  LaneAdvancer advanceLanes;
  int lanes;
};
LaneKernels KernelsOf(LaneKernel kernel);

// Per worker: MaxGrainLanes lane columns, GrainColumnStride apart. Large and used render after render:
// on whole pages, touched only where a sweep writes.
struct LaneColumns {
  std::vector<LargeArray<double>> columns;
  double* Of(int worker) const { return columns[static_cast<size_t>(worker)].get(); }
  // False when the memory cannot be had.
  bool Prepare(int workers);
};

// Windows of the mix are at least this long, so a sweep cuts the mix into at most MostWindows.
constexpr int ShortestSweepWindow = FastPolicy.loneWindowLength < FastPolicy.sharedWindowLength
                                        ? FastPolicy.loneWindowLength
                                        : FastPolicy.sharedWindowLength;
constexpr int MostWindows = MixBufferLength / ShortestSweepWindow + 2;

// The grains of window after window, for the sweeps that go through the windows in order: the queue's
// indexes grouped by the window they start in, the grains ringing on from one window into the next,
// and the lists of the two windows the workers may be in at once. Made before a sweep starts and never
// grown while it runs: a sweep's worker cannot fail.
struct WindowLists {
  int capacity = 0;                         // grains the lists hold
  std::unique_ptr<int32_t[]> windowStarts;  // per window and one past: where its new grains begin
  std::unique_ptr<int32_t[]> newGrains;     // queue indexes grouped by the window they start in
  std::unique_ptr<int32_t[]> carried;       // grains ringing on into the next window, in queue order
  int carriedCount = 0;
  std::unique_ptr<int32_t[]> lists[2];
  std::unique_ptr<GrainRun[]> runs[2];
  int firstWindow = 0;
  int windowCount = 0;

  // Room for the grains of a queue of `count`; false, with the lists as they were, when no memory can
  // be had.
  bool Prepare(int count);
  // Groups the grains by the window each starts in, windows of windowLength entries.
  void SortIntoWindows(const SweepInput& input, int windowLength);
  // Window `window`'s list in `list`: the carried grains and those starting in it, merged into queue
  // order. Returns its length.
  int MergeWindow(int window, int32_t* list) const;
  // After a window: its grains that ring on into the next, in queue order.
  void CarryOn(const int32_t* windowList, const GrainRun* windowRuns, int length);
};

// Groups grains[0 … count − 1] by the window each starts in (windows of windowLength entries from
// firstEntry on), in queue order within each group: order takes their indexes, indexBase + i, window
// w's from at[w] to at[w + 1].
template <typename Count>
void GroupByStartWindow(const QueuedGrain* grains, int count, int firstEntry, int windowLength,
                        int windowCount, int32_t indexBase, Count* at, int32_t* order) {
  for (int window = 0; window <= windowCount; ++window)
    at[window] = Count{0};
  for (int i = 0; i < count; ++i)
    ++at[(grains[i].offset - firstEntry) / windowLength + 1];
  for (int window = 0; window < windowCount; ++window)
    at[window + 1] = static_cast<Count>(at[window + 1] + at[window]);
  // Each group's start counts on as it fills, and is moved back by one group after.
  for (int i = 0; i < count; ++i)
    order[at[(grains[i].offset - firstEntry) / windowLength]++] = indexBase + i;
  for (int window = windowCount; window > 0; --window)
    at[window] = at[window - 1];
  at[0] = 0;
}

// Whether the grains were queued one hit after another (Wood, Electric, Fire), each starting close to
// those queued just before it, rather than scattered over the whole sound (Swing, Explosion, a rattle).
bool QueuedInTimeOrder(const QueuedGrain* grains, int count, const FastPathPolicy& policy);

// A window's list as one worker adds it, into entries begin … end − 1 that no other worker touches.
struct WindowAlone {
  const int32_t* list;
  GrainRun* runs;
  int length;
  int begin;
  int end;
};

// Steps the window's list in the feed's lanes, segment after segment, and adds each segment into the
// whole window as soon as its grains have run, oldest first (while the ring is short of rows, what the
// oldest has run so far): every entry takes the grains in list order. The feed keeps its grains,
// columns, segment length and counts from window to window.
void RunWindowAlone(const LaneKernels& kernels, LaneFeed& feed, const WindowAlone& window, double* mix);

}  // namespace korvane
