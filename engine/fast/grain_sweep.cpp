/*
 * Picks one instruction set's kernels, gets the workers' memory before a sweep starts, and turns a
 * queue of grains into one ordered list per window. The lists have a fixed order of calls:
 * Prepare, SortIntoWindows, then for window after window MergeWindow, the run of that list, and
 * CarryOn. RunWindowAlone does such a run for one worker: it hangs four callbacks on the feed,
 * which share one context, and the kernel claims and adds pieces of the list through them.
 */
#include "engine/fast/grain_sweep.h"

#include <algorithm>
#include <new>

#include "engine/fast/rules.h"

namespace korvane {

// Without the x86 lanes built in, Wide and Narrow fall to the default as well and get the scalar
// kernels.
LaneKernels KernelsOf(LaneKernel kernel) {
  switch (kernel) {
#if KORVANE_X86_LANES
    case LaneKernel::Wide:
      return {RunGrainLanesWide, AddGrainRunsWide, AdvanceGrainLanesWide, GrainLaneCountWide()};
    case LaneKernel::Narrow:
      return {RunGrainLanesNarrow, AddGrainRunsNarrow, AdvanceGrainLanesNarrow, GrainLaneCountNarrow()};
#endif
    default:
      return {RunGrainLanesScalar, AddGrainRunsScalar, AdvanceGrainLanesScalar, GrainLaneCountScalar()};
  }
}

bool LaneColumns::Prepare(int workers) {
  while (static_cast<int>(columns.size()) < workers) {
    // Owned before the list grows, so a list that cannot grow frees it.
    LargeArray<double> column(AllocateLarge<double>(static_cast<size_t>(MaxGrainLanes) * GrainColumnStride));
    columns.push_back(std::move(column));
  }
  for (int worker = 0; worker < workers; ++worker) {
    if (!columns[static_cast<size_t>(worker)])
      return false;
  }
  return true;
}

// Growing drops what the lists held, so this comes before SortIntoWindows. All six arrays are made
// as locals first and moved in together, so a failure halfway leaves the old lists and their
// capacity matching.
bool WindowLists::Prepare(int count) {
  if (!windowStarts) {
    windowStarts.reset(new (std::nothrow) int32_t[MostWindows + 1]);
    if (!windowStarts)
      return false;
  }
  if (capacity >= count)
    return true;
  const size_t length = static_cast<size_t>(count);
  std::unique_ptr<int32_t[]> grouped(new (std::nothrow) int32_t[length]);
  std::unique_ptr<int32_t[]> carriedOn(new (std::nothrow) int32_t[length]);
  std::unique_ptr<int32_t[]> made[2] = {std::unique_ptr<int32_t[]>(new (std::nothrow) int32_t[length]),
                                        std::unique_ptr<int32_t[]>(new (std::nothrow) int32_t[length])};
  std::unique_ptr<GrainRun[]> madeRuns[2] = {
      std::unique_ptr<GrainRun[]>(new (std::nothrow) GrainRun[length]),
      std::unique_ptr<GrainRun[]>(new (std::nothrow) GrainRun[length])};
  if (!grouped || !carriedOn || !made[0] || !made[1] || !madeRuns[0] || !madeRuns[1])
    return false;
  newGrains = std::move(grouped);
  carried = std::move(carriedOn);
  for (int i = 0; i < 2; ++i) {
    lists[i] = std::move(made[i]);
    runs[i] = std::move(madeRuns[i]);
  }
  capacity = count;
  return true;
}

// The extent's highest is one past the last entry reached, hence the − 1: with windows of 1000, an
// extent of 2500 to 4000 gives first window 2 and two windows, not three.
void WindowLists::SortIntoWindows(const SweepInput& input, int windowLength) {
  firstWindow = input.extent.lowest / windowLength;
  windowCount = (input.extent.highest - 1) / windowLength - firstWindow + 1;
  KORVANE_RULE(windowCount <= MostWindows);
  GroupByStartWindow(input.grains, input.count, firstWindow * windowLength, windowLength, windowCount, 0,
                     windowStarts.get(), newGrains.get());
  carriedCount = 0;
}

// Both inputs ascend by queue index, as the grouping and CarryOn keep that order, and no grain is
// in both: carried 2, 5 and new 3, 7 give 2, 3, 5, 7.
int WindowLists::MergeWindow(int window, int32_t* list) const {
  const int32_t* newFirst = newGrains.get() + windowStarts[window];
  const int32_t* newLast = newGrains.get() + windowStarts[window + 1];
  KORVANE_RULE(carriedCount + (newLast - newFirst) <= capacity);
  return static_cast<int>(std::merge(carried.get(), carried.get() + carriedCount, newFirst, newLast, list) -
                          list);
}

// The runs lie parallel to the list, position by position. A grain that rings through several
// windows is carried again after each.
void WindowLists::CarryOn(const int32_t* windowList, const GrainRun* windowRuns, int length) {
  carriedCount = 0;
  for (int position = 0; position < length; ++position) {
    if (windowRuns[position].continues)
      carried[carriedCount++] = windowList[position];
  }
}

// Looks at one block in eight and compares the mean distance between the lowest and highest start
// within a block; with blocks of 16 they begin at 0, 128, 256. A queue shorter than one block
// counts as scattered.
bool QueuedInTimeOrder(const QueuedGrain* grains, int count, const FastPathPolicy& policy) {
  const int blockLength = policy.orderedBlockLength;
  int64_t spans = 0;
  int blocks = 0;
  for (int first = 0; first + blockLength <= count; first += blockLength * 8) {
    int lowest = grains[first].offset;
    int highest = lowest;
    for (int i = first + 1; i < first + blockLength; ++i) {
      lowest = std::min(lowest, grains[i].offset);
      highest = std::max(highest, grains[i].offset);
    }
    spans += highest - lowest;
    ++blocks;
  }
  return blocks > 0 && spans / blocks < policy.orderedBlockSpan;
}

namespace {

struct AloneContext {
  const WindowAlone& window;
  const LaneKernels& kernels;
  double* mix;
  int ringRows;
  int nextPosition = 0;
  int segments = 0;

  // Grain numbers count within the segment: grains 0 to 8 of a segment whose first is 32 are the
  // runs 32 to 40.
  void Add(const GrainSegment& segment, int firstGrain, int lastGrain) const {
    if (lastGrain > firstGrain)
      kernels.addRuns(RunAddition{segment.runs, segment.first + firstGrain, segment.first + lastGrain, mix,
                                  window.begin, window.end, ringRows, false});
  }
};

// The segment's count comes in as the most to take and goes out as what was taken: 70 grains asked
// for 32 at a time give 32, 32, 6, then Done.
Claim ClaimAlone(void* context, GrainSegment& segment) {
  AloneContext& alone = *static_cast<AloneContext*>(context);
  const int left = alone.window.length - alone.nextPosition;
  if (left <= 0)
    return Claim::Done;
  segment.list = alone.window.list;
  segment.runs = alone.window.runs;
  segment.window = 0;
  segment.windowEnd = alone.window.end;
  segment.number = alone.segments++;
  segment.first = alone.nextPosition;
  segment.count = std::min(segment.count, left);
  alone.nextPosition += segment.count;
  return Claim::Made;
}

void SteppedAlone(void*, const GrainSegment&) {}

// Never called: a window's claims are made or done, never waiting.
void WaitAlone(void*) {}

void AddAlone(void* context, OpenSegments& open, AddMode mode) {
  const AloneContext& alone = *static_cast<const AloneContext*>(context);
  // The oldest segment stays open here; moving its added mark up keeps the later call from adding
  // these grains twice.
  if (mode == AddMode::Partial) {
    GrainSegment& oldest = open[0];
    alone.Add(oldest, oldest.added, oldest.loaded);
    oldest.added = oldest.loaded;
    return;
  }
  // Stops at the first unfinished segment even if later ones are done, since adding those first
  // would change the order of additions.
  while (open.size > 0 && open[0].unfinished == 0) {
    GrainSegment& oldest = open[0];
    alone.Add(oldest, oldest.added, oldest.count);
    open.head = (open.head + 1) % MaxOpenSegments;
    --open.size;
  }
}

}  // namespace

void RunWindowAlone(const LaneKernels& kernels, LaneFeed& feed, const WindowAlone& window, double* mix) {
  AloneContext alone{window, kernels, mix, feed.ringRows};
  feed.claimSegment = &ClaimAlone;
  feed.segmentStepped = &SteppedAlone;
  feed.addSegments = &AddAlone;
  feed.waitForWindow = &WaitAlone;
  // The context lives on this call's stack, so it is set anew for each window.
  feed.context = &alone;
  kernels.runLanes(feed);
}

}  // namespace korvane
