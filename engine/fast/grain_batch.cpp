#include "engine/fast/grain_batch.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <span>

#include "engine/engine.h"
#include "engine/fast/rules.h"
#include "engine/fast/spinning.h"
#include "engine/fast/worker_pool.h"
#include "engine/resonator.h"

namespace korvane {

namespace {

constexpr int EagerFlushGrains = 4096;  // below this a flush costs more in waking workers than it saves
// One thread steps about a thousand million grain samples a second: a queue of fewer steps than this
// takes it a few milliseconds, less than starting the threads (and the memory each one touches) costs
// a render in a process of its own. A grain's steps reach to the write end but most go quiet long
// before, after seven to nine hundred steps in the generators' default sounds; they are counted up to
// this many.
constexpr int64_t StepsWorthThreads = 8'000'000;
constexpr int TypicalGrainSteps = 1024;
constexpr int LoneWindowLength = 2048;
constexpr int LoneRingRows = 4096;
constexpr int OrderedBlockSpan = 4096;  // entries: a block of queued grains spanning less is in time order
constexpr int OrderedWindowLength = 2048;
constexpr int OrderedRangeLength = 64;
constexpr int ScatteredWindowLength = 2048;
constexpr int ScatteredRangeLength = 128;
static_assert(OrderedWindowLength / OrderedRangeLength <= MaxGrainRangesPerWindow, "a turn for every range");
static_assert(ScatteredWindowLength / ScatteredRangeLength <= MaxGrainRangesPerWindow,
              "a turn for every range");
// A worker's ring is what it touches of its lane memory (the rows of all its lanes: 96 bytes each), so
// it is kept to two windows: 384 KiB.
constexpr int SharedRingRows = 4096;
static_assert(ScatteredWindowLength <= MaxGrainWindowLength && LoneRingRows >= 2 * LoneWindowLength &&
                  SharedRingRows >= 2 * ScatteredWindowLength && SharedRingRows >= 2 * OrderedWindowLength &&
                  SharedRingRows <= MaxGrainRingRows,
              "every ring holds two windows");
// Grains start below the mix's end, and a grain's steps reach no further: the shortest windows cut
// the mix into at most this many.
constexpr int MostWindows = MixBufferLength / OrderedWindowLength + 2;
static_assert(OrderedWindowLength <= ScatteredWindowLength && LoneWindowLength == OrderedWindowLength,
              "the ordered windows are the shortest");

// The owners' windows: short enough that every worker finds several to take. Grains scattered over the
// whole sound fill many windows at every flush; grains in time order crowd into the few entries after
// the flush's starts, which are cut finer: there 256 entries were up to a third faster than 1024 for
// Electric and Fire, 512 about as fast, and 128 slower with the states kept at the more boundaries.
// A worker's ring is what it touches of its lane memory (96 bytes a row): it holds two scattered
// windows (192 KiB) or four short ones (96 KiB). A render in a process of its own faults every page of
// it in, in every worker: with scattered windows of 2048 entries and rings of 4096 rows for both, a
// one-shot default Explosion took 28 – 30 ms and not 21 – 22, and heavy renders were no faster.
constexpr int ScatteredOwnedWindowLength = 1024;
constexpr int OrderedOwnedWindowLength = 256;
constexpr int OwnedRingRows = 2 * ScatteredOwnedWindowLength;
constexpr int OrderedOwnedRingRows = 4 * OrderedOwnedWindowLength;
constexpr int OwnedRingRowsFor(int windowLength) {
  return windowLength == OrderedOwnedWindowLength ? OrderedOwnedRingRows : OwnedRingRows;
}
static_assert(OwnedRingRows >= 2 * ScatteredOwnedWindowLength &&
                  OrderedOwnedRingRows >= 2 * OrderedOwnedWindowLength,
              "every ring holds two windows");
constexpr int GrainsPerEndsClaim = 256;  // grains stepped to their ends at a claim
// The most grains an owner lists of a window at once: the rest of the window follows in further parts.
// Its copies of the entering grains then stay in its own cache, and a heavy window does not touch
// megabytes of fresh memory in every worker.
constexpr int OwnedListLength = 4096;
static_assert(OwnedListLength >= 2 * GrainsPerEndsClaim, "a list holds a block at least");
constexpr int MostOwnedWindows = MixBufferLength / OrderedOwnedWindowLength + 2;

// Which sweep a flush takes. The owners step every grain twice (once to find its end and keep its
// state at the window boundaries it rings past, once in its windows) but never wait for each other.
// The shared windows step each grain once, but every range of a window passes from worker to worker
// in turn, and one worker the system has paused holds up all the others. A lone worker takes the
// shared windows, which then have no turns. Grains scattered over the sound fill many windows, and
// their owners were as fast as the shared windows on three workers and faster on more. Grains in time
// order fill few windows at a flush, cut finer for the owners: on two workers the shared windows were
// up to half as fast again, on four the two sweeps were even, and on seven and more the owners were
// 1.2 to 2.5 times as fast.
constexpr int OwnedOrderedWorkers = 4;

bool OwnersSweep(bool inTimeOrder, int workers) {
  return workers > 1 && (!inTimeOrder || workers >= OwnedOrderedWorkers);
}

// The queue starts this long and grows as grains come, up to its capacity.
constexpr int FirstQueueLength = 4096;
constexpr int QueuedAhead = 24;      // records: the queue's lines are fetched this far ahead of its end
constexpr int LoneSegmentLanes = 2;  // grains per lane in a segment
constexpr int SharedSegmentLanes = 8;
constexpr size_t PageLength = 4096;

// Memory left unfilled, on whole pages of its own: only what is written is ever read, and pages never
// written cost nothing.
template <typename T>
T* AllocateLarge(size_t count) {
  const size_t bytes = (count * sizeof(T) + PageLength - 1) / PageLength * PageLength;
  void* memory = nullptr;
  if (posix_memalign(&memory, PageLength, bytes) != 0)
    return nullptr;
  return static_cast<T*>(memory);
}

using LaneRunner = int (*)(LaneFeed&);
using RunAdder = void (*)(const RunAddition&);
using LaneAdvancer = int (*)(GrainAdvance&);

struct LaneKernels {
  LaneRunner runLanes;
  RunAdder addRuns;
  LaneAdvancer advanceLanes;
  int lanes;
};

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

// Groups grains[0 … count − 1] by the window each starts in (windows of windowLength entries from
// firstEntry on), in queue order within each group: order takes their indexes, indexBase + i, window
// w's from at[w] to at[w + 1].
template <typename Count>
void GroupByStartWindow(const QueuedGrain* grains, int count, int firstEntry, int windowLength,
                        int windowCount, int32_t indexBase, Count* at, int32_t* order) {
  std::fill(at, at + windowCount + 1, Count{0});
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

}  // namespace

bool ProcessorHasWideLanes() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide;
#else
  return false;
#endif
}

bool ProcessorFetchesForWriting() {
#if defined(__x86_64__) || defined(__i386__)
  // PREFETCHW is bit 8 of ECX in the extended feature leaf; asked of the processor directly, since not
  // every compiler knows the feature's name.
  static const bool fetches = [] {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx) != 0 && (ecx & (1u << 8)) != 0;
  }();
  return fetches;
#else
  return false;
#endif
}

LaneKernel ResolveLaneKernel(LaneKernel kernel) {
  if (!KORVANE_X86_LANES)
    return LaneKernel::Scalar;
  if (kernel == LaneKernel::Automatic)
    return ProcessorHasWideLanes() ? LaneKernel::Wide : LaneKernel::Narrow;
  if (kernel == LaneKernel::Wide && !ProcessorHasWideLanes())
    return LaneKernel::Narrow;
  return kernel;
}

// The work of one flush, shared by every worker: window after window, each worker claims segments of
// the window's list, steps them and adds them in. The next window's list is made as soon as every grain
// of the current one has run (its carried grains are then known) and the window before it is added in
// full (its list and runs are then free), so workers go on into it while the last additions finish.
// What every worker of one flush runs, and the steps they took.
class GrainBatch::SweepWork {
 public:
  explicit SweepWork(int workers) : steps_(static_cast<std::size_t>(workers)) {}
  virtual ~SweepWork() = default;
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

class GrainBatch::Sweep final : public GrainBatch::SweepWork {
 public:
  Sweep(GrainBatch& batch, QueuedGrain* grains, int count, QueuedExtent extent, double* mix, int workers,
        LaneKernel kernel)
      : SweepWork(workers),
        batch_(batch),
        grains_(grains),
        count_(count),
        extent_(extent),
        mix_(mix),
        lone_(workers == 1),
        workerCount_(workers),
        barrier_(workers) {
    const LaneKernels kernels = KernelsOf(kernel);
    runLanes_ = kernels.runLanes;
    addRuns_ = kernels.addRuns;
    const int lanes = kernels.lanes;
    // A lone worker adds each segment soon after stepping it, and a small ring keeps both in its own
    // cache. Several workers hand the mix's lines to each other once per segment and range, so their
    // segments are longer and their rings deeper.
    ringRows_ = lone_ ? LoneRingRows : SharedRingRows;
    segmentGrains_ = lanes * (lone_ ? LoneSegmentLanes : SharedSegmentLanes);
    shortestSegment_ = lanes;
    fetchMix_ = !lone_ && ProcessorFetchesForWriting();
  }

  void Work(int worker) override {
    if (worker == 0)
      Prepare();
    barrier_.Wait();
    LaneFeed feed{};
    feed.grains = grains_;
    feed.ringRows = ringRows_;
    feed.segmentGrains = segmentGrains_;
    feed.claimSegment = &Sweep::ClaimSegment;
    feed.segmentStepped = &Sweep::SegmentStepped;
    feed.addSegments = &Sweep::AddSegments;
    feed.waitForWindow = &Sweep::WaitForWindow;
    feed.context = this;
    feed.columns = batch_.columns_[worker].get();
    runLanes_(feed);
    steps_[worker].count = feed.steps;
  }

 private:
  // How far the segments have come through one range: the number of the segment it waits for.
  struct alignas(64) RangeTurn {
    std::atomic<int> segment{0};
  };
  // A claim word: the window in the top bits, so a claim made on a slot since given to a later window
  // fails; then the segment's number and its first list position.
  static uint64_t ClaimWord(int window, int number, int first) {
    KORVANE_RULE(window >= 0 && window < (1 << 20) && number >= 0 && number < (1 << 20) && first >= 0 &&
                 first < (1 << 24));
    return (static_cast<uint64_t>(window) << 44) | (static_cast<uint64_t>(number) << 24) |
           static_cast<uint64_t>(first);
  }
  static int WindowOf(uint64_t word) { return static_cast<int>(word >> 44); }
  static int NumberOf(uint64_t word) { return static_cast<int>((word >> 24) & 0xfffff); }
  static int FirstOf(uint64_t word) { return static_cast<int>(word & 0xffffff); }

  // One of the two windows the workers may be in at once.
  struct WindowSlot {
    // Read by claimers that may still hold an older window's number: the claim word tells them.
    std::atomic<int> begin{0};  // first mix entry
    std::atomic<int> listLength{0};
    int32_t* list = nullptr;
    GrainRun* runs = nullptr;
    // The window, the next segment's number and its first list position, claimed together.
    alignas(64) std::atomic<uint64_t> nextSegment{0};
    alignas(64) std::atomic<int> steppedGrains{0};
    alignas(64) std::atomic<int> addedSegments{0};
    std::atomic<int> segmentCount{-1};  // known once the list is used up
    RangeTurn turns[MaxGrainRangesPerWindow];
  };

  // The shape of the sweep and the grains of every window, before the workers start.
  void Prepare() {
    const SweepShape shape = batch_.ShapeFor(grains_, count_, workerCount_);
    windowLength_ = shape.windowLength;
    rangeLength_ = shape.rangeLength;
    rangesPerWindow_ = windowLength_ / rangeLength_;
    batch_.SortIntoWindows(grains_, count_, extent_, windowLength_, firstWindow_, windowCount_);
    for (int i = 0; i < 2; ++i) {
      slots_[i].list = batch_.lists_[i].get();
      slots_[i].runs = batch_.runs_[i].get();
    }
    batch_.carriedCount_ = 0;
    MakeWindow(0);
    current_.store(0, std::memory_order_release);
  }

  // The window's grains: those ringing on from the window before and those starting in it, merged
  // into queue order.
  void MakeWindow(int window) {
    WindowSlot& slot = slots_[window & 1];
#if defined(KORVANE_CHECKS)
    if (window >= 2) {
      // The slot's window before this one is added in full: every range has passed every segment.
      const int segments = slot.segmentCount.load(std::memory_order_acquire);
      KORVANE_RULE(slot.addedSegments.load(std::memory_order_acquire) == segments);
      for (int range = 0; range < rangesPerWindow_; ++range)
        KORVANE_RULE(slot.turns[range].segment.load(std::memory_order_acquire) == segments);
    }
#endif
    if (window > 0) {
      const WindowSlot& before = slots_[(window - 1) & 1];
      int& carried = batch_.carriedCount_;
      carried = 0;
      for (int position = 0; position < before.listLength; ++position) {
        if (before.runs[position].continues)
          batch_.carried_[carried++] = before.list[position];
      }
    }
    const int32_t* newFirst = batch_.newGrains_.get() + batch_.windowStarts_[window];
    const int32_t* newLast = batch_.newGrains_.get() + batch_.windowStarts_[window + 1];
    const int32_t* carried = batch_.carried_.get();
    slot.nextSegment.store(ClaimWord(window, 0, 0), std::memory_order_release);
    KORVANE_RULE(batch_.carriedCount_ + (newLast - newFirst) <= batch_.listCapacity_);
    const int32_t* listEnd =
        std::merge(carried, carried + batch_.carriedCount_, newFirst, newLast, slot.list);
    slot.listLength.store(static_cast<int>(listEnd - slot.list), std::memory_order_relaxed);
    slot.begin.store((firstWindow_ + window) * windowLength_, std::memory_order_relaxed);
    slot.steppedGrains.store(0, std::memory_order_relaxed);
    slot.addedSegments.store(0, std::memory_order_relaxed);
    slot.segmentCount.store(-1, std::memory_order_relaxed);
    for (RangeTurn& turn : slot.turns)
      turn.segment.store(0, std::memory_order_relaxed);
  }

  // The current window is used up: the next can be made once every grain of the current one has run
  // and the one before it, whose place it takes, is added in full. Whoever finds both true makes it.
  bool OpenNextWindow(int window) {
    const WindowSlot& current = slots_[window & 1];
    if (current.steppedGrains.load(std::memory_order_acquire) !=
        current.listLength.load(std::memory_order_relaxed))
      return false;
    if (window + 1 < windowCount_ && window > 0) {
      const WindowSlot& before = slots_[(window + 1) & 1];
      if (before.addedSegments.load(std::memory_order_acquire) !=
          before.segmentCount.load(std::memory_order_acquire))
        return false;
    }
    if (making_.exchange(true, std::memory_order_acquire))
      return false;
    if (current_.load(std::memory_order_acquire) == window) {
      if (window + 1 < windowCount_)
        MakeWindow(window + 1);
      current_.store(window + 1, std::memory_order_release);
      current_.notify_all();
    }
    making_.store(false, std::memory_order_release);
    return true;
  }

  // Segments shrink towards the end of a list, so that the workers finish its window together.
  static Claim ClaimSegment(void* context, GrainSegment& segment) {
    Sweep& sweep = *static_cast<Sweep*>(context);
    for (;;) {
      const int window = sweep.current_.load(std::memory_order_acquire);
      if (window >= sweep.windowCount_)
        return Claim::Done;
      WindowSlot& slot = sweep.slots_[window & 1];
      uint64_t claimed = slot.nextSegment.load(std::memory_order_acquire);
      bool usedUp = false;
      while (WindowOf(claimed) == window) {
        const int number = NumberOf(claimed);
        const int first = FirstOf(claimed);
        const int listLength = slot.listLength.load(std::memory_order_relaxed);
        const int windowEnd = slot.begin.load(std::memory_order_relaxed) + sweep.windowLength_;
        const int left = listLength - first;
        if (left <= 0) {
          slot.segmentCount.store(number, std::memory_order_release);
          usedUp = true;
          break;
        }
        const int share = left / (2 * sweep.workerCount_);
        const int count = std::min({segment.count, left, std::max(share, sweep.shortestSegment_)});
        if (slot.nextSegment.compare_exchange_weak(claimed, ClaimWord(window, number + 1, first + count),
                                                   std::memory_order_acq_rel)) {
          segment.list = slot.list;
          segment.runs = slot.runs;
          segment.window = window;
          segment.windowEnd = windowEnd;
          segment.number = number;
          segment.first = first;
          segment.count = count;
          return Claim::Made;
        }
      }
      if (usedUp && !sweep.OpenNextWindow(window))
        return Claim::NotYet;
    }
  }

  static void SegmentStepped(void* context, const GrainSegment& segment) {
    Sweep& sweep = *static_cast<Sweep*>(context);
    sweep.slots_[segment.window & 1].steppedGrains.fetch_add(segment.count, std::memory_order_acq_rel);
  }

  static void WaitForWindow(void* context) {
    Sweep& sweep = *static_cast<Sweep*>(context);
    const int window = sweep.current_.load(std::memory_order_acquire);
    if (window >= sweep.windowCount_ || sweep.OpenNextWindow(window))
      return;
    if (ThisThreadSpin().SpinUntil([&] {
          return sweep.current_.load(std::memory_order_acquire) != window || sweep.OpenNextWindow(window);
        }))
      return;
    sweep.current_.wait(window, std::memory_order_acquire);
  }

  static void AddSegments(void* context, OpenSegments& open, AddMode mode) {
    Sweep& sweep = *static_cast<Sweep*>(context);
    if (mode == AddMode::Partial) {
      sweep.AddLoadedPart(open[0]);
    } else {
      sweep.AddFinishedSegments(open, mode == AddMode::Wait);
    }
  }

  RunAddition AdditionOf(const GrainSegment& segment, int firstGrain, int lastGrain, int firstRange,
                         int lastRange) const {
    const int begin = segment.windowEnd - windowLength_;
    return RunAddition{segment.runs,
                       segment.first + firstGrain,
                       segment.first + lastGrain,
                       mix_,
                       begin + firstRange * rangeLength_,
                       begin + lastRange * rangeLength_,
                       ringRows_,
                       fetchMix_};
  }

  RangeTurn* TurnsOf(const GrainSegment& segment) {
    return slots_[segment.window & 1].turns;
  }

  // The grains the oldest segment has run so far go into every range now, each range when its turn
  // has come; the turns stay with the segment, whose later grains still follow in every range.
  void AddLoadedPart(GrainSegment& segment) {
    if (segment.loaded > segment.added) {
      if (lone_) {
        addRuns_(AdditionOf(segment, segment.added, segment.loaded, 0, rangesPerWindow_));
      } else {
        RangeTurn* turns = TurnsOf(segment);
        for (int range = 0; range < rangesPerWindow_; ++range) {
          WaitForTurn(turns[range].segment, segment.number);
          addRuns_(AdditionOf(segment, segment.added, segment.loaded, range, range + 1));
        }
      }
    }
    segment.added = segment.loaded;
  }

  // Each range is handed on as soon as it is added, so the next segment can add there while this one
  // goes on with the next range. A lone worker never waits for a turn and adds all ranges in one pass,
  // grain after grain. Returns whether it added anything.
  bool AddAvailableRanges(GrainSegment& segment) {
    KORVANE_RULE(segment.unfinished == 0);  // only a segment whose grains have all run is added in full
    RangeTurn* turns = TurnsOf(segment);
    bool added = false;
    while (segment.nextRange < rangesPerWindow_) {
      std::atomic<int>& turn = turns[segment.nextRange].segment;
      if (turn.load(std::memory_order_acquire) != segment.number)
        break;
      const int lastRange = lone_ ? rangesPerWindow_ : segment.nextRange + 1;
      addRuns_(AdditionOf(segment, segment.added, segment.count, segment.nextRange, lastRange));
      for (int range = segment.nextRange; range < lastRange; ++range) {
        turns[range].segment.store(segment.number + 1, std::memory_order_release);
        if (!lone_)
          turns[range].segment.notify_all();
      }
      segment.nextRange = lastRange;
      added = true;
    }
    return added;
  }

  // Every finished segment goes as far as its turns allow, oldest first: a worker's segments lie apart
  // in the order of claims, so a later one often finds its turns come while an earlier one waits.
  // Segments after one still running cannot have theirs yet. With `wait`, waits for the oldest
  // segment's next turn until something is added.
  void AddFinishedSegments(OpenSegments& open, bool wait) {
    for (;;) {
      bool added = false;
      for (int i = 0; i < open.size; ++i) {
        GrainSegment& segment = open[i];
        if (segment.unfinished > 0)
          break;
        added |= AddAvailableRanges(segment);
      }
      while (open.size > 0 && open[0].unfinished == 0 && open[0].nextRange == rangesPerWindow_) {
        CountAdded(slots_[open[0].window & 1]);
        open.head = (open.head + 1) % MaxOpenSegments;
        --open.size;
      }
      if (added || !wait || open.size == 0 || open[0].unfinished > 0)
        return;
      const GrainSegment& oldest = open[0];
      WaitForTurn(TurnsOf(oldest)[oldest.nextRange].segment, oldest.number);
    }
  }

  // A segment added into every range counts as added in its window.
  static void CountAdded(WindowSlot& slot) {
#if defined(KORVANE_CHECKS)
    // Read before the segment counts: until then the slot cannot pass to a later window.
    const int segments = slot.segmentCount.load(std::memory_order_acquire);
    const int added = slot.addedSegments.fetch_add(1, std::memory_order_acq_rel) + 1;
    KORVANE_RULE(segments < 0 || added <= segments);
#else
    slot.addedSegments.fetch_add(1, std::memory_order_acq_rel);
#endif
  }

  static void WaitForTurn(std::atomic<int>& turn, int segment) {
    if (ThisThreadSpin().SpinUntil([&] { return turn.load(std::memory_order_acquire) == segment; }))
      return;
    for (;;) {
      const int seen = turn.load(std::memory_order_acquire);
      if (seen == segment)
        return;
      turn.wait(seen, std::memory_order_acquire);
    }
  }

  GrainBatch& batch_;
  QueuedGrain* const grains_;
  const int count_;
  const QueuedExtent extent_;
  double* const mix_;
  const bool lone_;
  const int workerCount_;
  PhaseBarrier barrier_;
  LaneRunner runLanes_;
  RunAdder addRuns_;
  int ringRows_ = 0;
  int segmentGrains_ = 0;
  int shortestSegment_ = 0;
  bool fetchMix_ = false;
  // Set by worker 0 before the workers start.
  int windowLength_ = 0;
  int rangeLength_ = 0;
  int rangesPerWindow_ = 0;
  int firstWindow_ = 0;
  int windowCount_ = 0;
  WindowSlot slots_[2];
  alignas(64) std::atomic<int> current_{0};  // the window whose segments are claimed
  alignas(64) std::atomic<bool> making_{false};
};

// What the owners learnt of a block of the queue while stepping it to its ends: which worker kept its
// checkpoints, where they begin, and the entry its earliest grain starts at.
struct GrainBatch::OwnedBlock {
  int32_t worker;
  int32_t base;  // the first of its checkpoints in the worker's store; −1: none kept, for want of memory
  int32_t lowestStart;
};

struct GrainBatch::OwnerMemory {
  LargeArray<QueuedGrain> entering;  // copies of the grains from earlier windows, stepped to this one
  LargeArray<int32_t> list;          // the window's grains in queue order
  LargeArray<GrainRun> runs;
  // The checkpoints of the blocks this worker stepped to their ends, block after block, and in each
  // block window boundary after window boundary, in queue order. Grown as they come, kept from flush
  // to flush.
  GrainBoundaryState* checkpoints = nullptr;
  size_t checkpointCount = 0;
  size_t checkpointCapacity = 0;
  // Per window: the steps of the grains this worker stepped to their ends, all workers' steps, and
  // the order the windows are taken in.
  int64_t windowSteps[MostOwnedWindows];
  int64_t windowTotals[MostOwnedWindows];
  int32_t windowOrder[MostOwnedWindows];

  OwnerMemory() = default;
  OwnerMemory(const OwnerMemory&) = delete;
  OwnerMemory& operator=(const OwnerMemory&) = delete;
  ~OwnerMemory() { std::free(checkpoints); }

  // Room for `more` checkpoints, at most `most` in all; false, with the store as it was, when there is
  // no room or no memory can be had.
  bool RoomFor(size_t more, size_t most) {
    if (checkpointCount + more <= checkpointCapacity)
      return true;
    if (checkpointCount + more > most)
      return false;
    const size_t capacity =
        std::min(most, std::max({checkpointCapacity * 2, checkpointCount + more, size_t{4096}}));
    // Not realloc, which copies the whole old store, reserved pages never written included.
    auto* grown = static_cast<GrainBoundaryState*>(std::malloc(capacity * sizeof(GrainBoundaryState)));
    if (!grown)
      return false;
    if (checkpointCount > 0)
      std::memcpy(grown, checkpoints, checkpointCount * sizeof(GrainBoundaryState));
    std::free(checkpoints);
    checkpoints = grown;
    checkpointCapacity = capacity;
    return true;
  }
};

// The sweep of owners. Every grain is first stepped to its end, which tells in which windows it sounds;
// on the way its state is kept at every window boundary it rings past. Then each worker takes a window
// at a time, makes its list of grains in queue order (those that start in it, and those from earlier
// that still sound at its first entry, entering from the state kept there), steps them in its lanes and
// adds them into the window, which no other worker touches.
class GrainBatch::OwnedSweep final : public GrainBatch::SweepWork {
 public:
  OwnedSweep(GrainBatch& batch, QueuedGrain* grains, int count, QueuedExtent extent, double* mix, int workers,
             LaneKernel kernel, int windowLength)
      : SweepWork(workers),
        batch_(batch),
        grains_(grains),
        count_(count),
        mix_(mix),
        kernels_(KernelsOf(kernel)),
        workerCount_(workers),
        windowLength_(windowLength),
        ringRows_(OwnedRingRowsFor(windowLength)),
        blockCount_((count + GrainsPerEndsClaim - 1) / GrainsPerEndsClaim),
        barrier_(workers),
        firstWindow_(extent.lowest / windowLength),
        windowCount_(std::max(1, (extent.highest - 1) / windowLength - firstWindow_ + 1)),
        lastEntry_(extent.highest) {
    KORVANE_RULE(windowCount_ <= MostOwnedWindows);
  }

  void Work(int worker) override {
    FindEnds(worker);
    barrier_.Wait();
    OwnWindows(worker);
  }

 private:
  // The window being added, as the lanes' callbacks see it.
  struct OwnedWindow {
    const OwnedSweep* sweep;
    const int32_t* list;
    GrainRun* runs;
    int listLength;
    int nextPosition;
    int segments;
    int begin;
    int end;
  };

  int BoundaryOf(int window) const { return (firstWindow_ + window) * windowLength_; }

  // Where block `block` keeps the checkpoints of the grains entering window w: from
  // CheckpointsAt(block)[w] to CheckpointsAt(block)[w + 1], counted from the block's base.
  int32_t* CheckpointsAt(int block) const {
    return batch_.blockCheckpoints_.get() + static_cast<size_t>(block) * (MostOwnedWindows + 1);
  }

  // Where the block's grains that start in window w lie in the order of their starts: from
  // StartsAt(block)[w] to StartsAt(block)[w + 1], counted from the block's first grain.
  uint16_t* StartsAt(int block) const {
    return batch_.blockStarts_.get() + static_cast<size_t>(block) * (MostOwnedWindows + 1);
  }

  // The block's grains grouped by the window they start in, in queue order within each.
  void SortStarts(int block, int first, int count) const {
    GroupByStartWindow(grains_ + first, count, BoundaryOf(0), windowLength_, windowCount_, first,
                       StartsAt(block), batch_.startOrder_.get() + first);
  }

  // Each grain stepped once, from a copy, to the entry after its last sample, keeping its state at
  // every window boundary it rings past.
  void FindEnds(int worker) {
    OwnerMemory& memory = *batch_.owners_[worker];
    double* columns = batch_.columns_[worker].get();
    const int base = BoundaryOf(0);
    memory.checkpointCount = 0;
    std::fill(memory.windowSteps, memory.windowSteps + windowCount_, 0);
    for (int block = nextClaim_.fetch_add(1, std::memory_order_relaxed); block < blockCount_;
         block = nextClaim_.fetch_add(1, std::memory_order_relaxed)) {
      const int first = block * GrainsPerEndsClaim;
      const int count = std::min(GrainsPerEndsClaim, count_ - first);
      QueuedGrain* copies = memory.entering.get();
      std::copy(grains_ + first, grains_ + first + count, copies);
      OwnedBlock& owned = batch_.ownedBlocks_[block];
      owned.worker = worker;
      owned.lowestStart = copies[0].offset;
      // Room for a state at every boundary a grain could ring past, though most go quiet before.
      size_t boundaries = 0;
      for (const QueuedGrain& copy : std::span(copies, count)) {
        owned.lowestStart = std::min(owned.lowestStart, copy.offset);
        const int reach = std::min(copy.offset + copy.steps, lastEntry_);
        if (copy.steps > 0)
          boundaries += static_cast<size_t>(
              std::max(0, (reach - 1 - base) / windowLength_ - (copy.offset - base) / windowLength_));
      }
      const bool keep = memory.RoomFor(boundaries, batch_.boundaryStates_);
      owned.base = keep ? static_cast<int32_t>(memory.checkpointCount) : -1;
      GrainAdvance advance{copies, count, lastEntry_, columns, MaxGrainRingRows};
      if (keep) {
        advance.boundaryLength = windowLength_;
        advance.boundaryBase = base;
        advance.kept = memory.checkpoints + memory.checkpointCount;
      }
      kernels_.advanceLanes(advance);
      for (int i = 0; i < count; ++i) {
        batch_.grainEnds_[first + i] = copies[i].offset;
        CountSteps(memory, grains_[first + i].offset, copies[i].offset);
      }
      SortStarts(block, first, count);
      if (keep)
        SortCheckpoints(memory, block, first, advance.keptCount);
    }
  }

  // The block's states as the lanes kept them, put in window order and, within a window, in queue
  // order, and where each window's states begin.
  void SortCheckpoints(OwnerMemory& memory, int block, int first, int count) const {
    GrainBoundaryState* kept = memory.checkpoints + memory.checkpointCount;
    memory.checkpointCount += static_cast<size_t>(count);
    const int base = BoundaryOf(0);
    for (GrainBoundaryState& state : std::span(kept, count)) {
      state.index += first;
      state.entry = (state.entry - base) / windowLength_;  // from here on its window
    }
    std::sort(kept, kept + count, [](const GrainBoundaryState& a, const GrainBoundaryState& b) {
      return a.entry != b.entry ? a.entry < b.entry : a.index < b.index;
    });
    int32_t* at = CheckpointsAt(block);
    int position = 0;
    for (int window = 0; window <= windowCount_; ++window) {
      while (position < count && kept[position].entry < window)
        ++position;
      at[window] = position;
    }
  }

  // The steps a grain takes in each window it sounds in, and for each window it enters, about what
  // loading it and adding its samples costs besides.
  void CountSteps(OwnerMemory& memory, int start, int end) const {
    constexpr int64_t StepsPerEntering = 32;
    const int base = BoundaryOf(0);
    for (int window = (start - base) / windowLength_; window < windowCount_; ++window) {
      const int from = std::max(start, BoundaryOf(window));
      const int to = std::min(end, BoundaryOf(window + 1));
      if (to <= from)
        break;
      memory.windowSteps[window] += to - from + StepsPerEntering;
    }
  }

  // The windows, most steps first, so that the last ones taken are short and the workers finish
  // together. Every worker works the order out for itself from the same counts.
  void OwnWindows(int worker) {
    OwnerMemory& memory = *batch_.owners_[worker];
    int32_t* order = memory.windowOrder;
    int64_t* steps = memory.windowTotals;
    std::fill(steps, steps + windowCount_, 0);
    for (int other = 0; other < workerCount_; ++other) {
      const int64_t* counted = batch_.owners_[other]->windowSteps;
      for (int window = 0; window < windowCount_; ++window)
        steps[window] += counted[window];
    }
    for (int window = 0; window < windowCount_; ++window)
      order[window] = window;
    std::stable_sort(order, order + windowCount_, [steps](int a, int b) { return steps[a] > steps[b]; });
    for (int taken = nextWindow_.fetch_add(1, std::memory_order_relaxed); taken < windowCount_;
         taken = nextWindow_.fetch_add(1, std::memory_order_relaxed)) {
      if (steps[order[taken]] > 0)
        AddWindow(worker, order[taken]);
    }
  }

  // The window's grains in queue order, block after block from `block` on, as many blocks as the
  // owner's lists hold: those that start in it, and those that start before it and sound at its first
  // entry, entering from the state kept there (or, for a block that kept none, stepped there from their
  // start). Leaves `block` at the first block not gathered.
  int GatherWindow(OwnerMemory& memory, double* columns, int window, int begin, int end, int& block) const {
    const int32_t* ends = batch_.grainEnds_.get();
    QueuedGrain* entering = memory.entering.get();
    int32_t* list = memory.list.get();
    int length = 0;
    int entered = 0;
    bool stepAgain = false;
    for (; block < blockCount_ && length <= OwnedListLength - GrainsPerEndsClaim; ++block) {
      const OwnedBlock& owned = batch_.ownedBlocks_[block];
      if (owned.lowestStart >= end)
        continue;
      const int first = block * GrainsPerEndsClaim;
      const int last = std::min(first + GrainsPerEndsClaim, count_);
      if (owned.base < 0) {
        stepAgain = true;
        for (int index = first; index < last; ++index) {
          const int start = grains_[index].offset;
          if (start >= begin && start < end) {
            list[length++] = index;
          } else if (start < begin && ends[index] > begin) {
            entering[entered] = grains_[index];
            list[length++] = ~entered;
            ++entered;
          }
        }
        continue;
      }
      const int32_t* at = CheckpointsAt(block);
      const GrainBoundaryState* kept = batch_.owners_[owned.worker]->checkpoints + owned.base;
      const GrainBoundaryState* keptEnd = kept + at[window + 1];
      kept += at[window];
      const uint16_t* startsAt = StartsAt(block);
      const int32_t* starting = batch_.startOrder_.get() + first;
      const int32_t* startingEnd = starting + startsAt[window + 1];
      starting += startsAt[window];
      // Both in queue order: merged.
      while (kept != keptEnd || starting != startingEnd) {
        if (starting == startingEnd || (kept != keptEnd && kept->index < *starting)) {
          entering[entered] = EnteringAt(*kept, begin);
          list[length++] = ~entered;
          ++entered;
          ++kept;
        } else {
          list[length++] = *starting++;
        }
      }
    }
    if (stepAgain) {
      GrainAdvance advance{entering, entered, begin, columns, MaxGrainRingRows};
      kernels_.advanceLanes(advance);
    }
    return length;
  }

  // A grain's record where it enters at `begin`, as stepping it there from its start leaves it.
  QueuedGrain EnteringAt(const GrainBoundaryState& kept, int begin) const {
    QueuedGrain grain = grains_[kept.index];
    const int taken = begin - grain.offset;
    grain.position = kept.position;
    grain.velocity = kept.velocity;
    grain.offset = begin;
    grain.steps -= taken;
    grain.drivenSteps = std::max(0, grain.drivenSteps - taken);
    return grain;
  }

  void AddWindow(int worker, int window) {
    OwnerMemory& memory = *batch_.owners_[worker];
    double* columns = batch_.columns_[worker].get();
    const int begin = BoundaryOf(window);
    const int end = begin + windowLength_;
    // A part of the window at a time, in queue order: every entry still takes its grains in that order.
    for (int block = 0; block < blockCount_;) {
      const int length = GatherWindow(memory, columns, window, begin, end, block);
      if (length > 0)
        AddPart(worker, memory, columns, length, begin, end);
    }
  }

  void AddPart(int worker, OwnerMemory& memory, double* columns, int length, int begin, int end) {
    OwnedWindow owned{this, memory.list.get(), memory.runs.get(), length, 0, 0, begin, end};
    LaneFeed feed{};
    feed.grains = grains_;
    feed.entering = memory.entering.get();
    feed.keepGrains = true;  // read by the owners of later windows
    feed.ringRows = ringRows_;
    feed.segmentGrains = kernels_.lanes * LoneSegmentLanes;
    feed.claimSegment = &OwnedSweep::ClaimSegment;
    feed.segmentStepped = &OwnedSweep::SegmentStepped;
    feed.addSegments = &OwnedSweep::AddSegments;
    feed.waitForWindow = &OwnedSweep::WaitForWindow;
    feed.context = &owned;
    feed.columns = columns;
    kernels_.runLanes(feed);
    steps_[worker].count += feed.steps;
  }

  static Claim ClaimSegment(void* context, GrainSegment& segment) {
    OwnedWindow& window = *static_cast<OwnedWindow*>(context);
    const int left = window.listLength - window.nextPosition;
    if (left <= 0)
      return Claim::Done;
    segment.list = window.list;
    segment.runs = window.runs;
    segment.window = 0;
    segment.windowEnd = window.end;
    segment.number = window.segments++;
    segment.first = window.nextPosition;
    segment.count = std::min(segment.count, left);
    window.nextPosition += segment.count;
    return Claim::Made;
  }

  static void SegmentStepped(void*, const GrainSegment&) {}

  // Never called: a window's claims are made or done, never waiting.
  static void WaitForWindow(void*) {}

  // The owner adds every segment as soon as its grains have run, oldest first, into the whole window;
  // while the ring is short of rows, what the oldest has run so far.
  static void AddSegments(void* context, OpenSegments& open, AddMode mode) {
    const OwnedWindow& window = *static_cast<OwnedWindow*>(context);
    if (mode == AddMode::Partial) {
      GrainSegment& oldest = open[0];
      window.sweep->AddGrains(window, oldest, oldest.added, oldest.loaded);
      oldest.added = oldest.loaded;
      return;
    }
    while (open.size > 0 && open[0].unfinished == 0) {
      GrainSegment& oldest = open[0];
      window.sweep->AddGrains(window, oldest, oldest.added, oldest.count);
      open.head = (open.head + 1) % MaxOpenSegments;
      --open.size;
    }
  }

  void AddGrains(const OwnedWindow& window, const GrainSegment& segment, int firstGrain,
                 int lastGrain) const {
    if (lastGrain > firstGrain)
      kernels_.addRuns(RunAddition{segment.runs, segment.first + firstGrain, segment.first + lastGrain, mix_,
                                   window.begin, window.end, ringRows_, false});
  }

  GrainBatch& batch_;
  QueuedGrain* const grains_;
  const int count_;
  double* const mix_;
  const LaneKernels kernels_;
  const int workerCount_;
  const int windowLength_;
  const int ringRows_;
  const int blockCount_;
  PhaseBarrier barrier_;
  const int firstWindow_;
  const int windowCount_;
  const int lastEntry_;
  alignas(64) std::atomic<int> nextClaim_{0};
  alignas(64) std::atomic<int> nextWindow_{0};
};

void GrainBatch::FreeMemory::operator()(void* memory) const {
  std::free(memory);
}

GrainBatch::GrainBatch(int capacity, size_t boundaryStateBytes)
    : capacity_(std::clamp(capacity, 1, MaxCapacity)),
      boundaryStates_(boundaryStateBytes / sizeof(GrainBoundaryState)) {}

GrainBatch::~GrainBatch() {
  FinishStarted();
}

bool GrainBatch::Queue(const QueuedGrain& grain) {
  QueuedGrain* place = Reserve();
  if (!place)
    return false;
  *place = grain;
  Commit();
  return true;
}

QueuedGrain* GrainBatch::Reserve() {
  const int count = counts_[filling_];
  if (count >= lengths_[filling_] && !GrowQueue(filling_))
    return nullptr;
  QueuedGrain* queue = QueueOf(filling_);
  // The queue's lines were last read by the workers of an earlier flush: asking for them some records
  // ahead, for writing, overlaps their transfers instead of waiting for each in turn.
  if (count + QueuedAhead < lengths_[filling_])
    __builtin_prefetch(queue + count + QueuedAhead, 1);
  return queue + count;
}

void GrainBatch::Commit() {
  int& count = counts_[filling_];
  const QueuedGrain& grain = QueueOf(filling_)[count];
  QueuedExtent& extent = extents_[filling_];
  if (count == 0) {
    extent = {grain.offset, 0};
    typicalSteps_[filling_] = 0;
  }
  typicalSteps_[filling_] += std::min(grain.steps, TypicalGrainSteps);
  extent.lowest = std::min(extent.lowest, grain.offset);
  extent.highest = std::max(extent.highest, grain.offset + grain.steps);
  ++count;
}

// Twice as long, up to the capacity; the queue stays as it was when no memory can be had. Growing moves
// the queue's pages, so the grains already written are neither copied nor touched again.
bool GrainBatch::GrowQueue(int queue) {
  const int length = std::min(capacity_, std::max(FirstQueueLength, 2 * lengths_[queue]));
  if (length <= lengths_[queue] || !queues_[queue].GrowTo(static_cast<size_t>(length) * sizeof(QueuedGrain)))
    return false;
  lengths_[queue] = length;
  return true;
}

// The sweep's lists hold the grains of one queue at most; they grow with the queues. False, with the
// lists as they were, when no memory can be had.
bool GrainBatch::PrepareLists(int count) {
  if (!windowStarts_) {
    windowStarts_.reset(new (std::nothrow) int32_t[MostWindows + 1]);
    if (!windowStarts_)
      return false;
  }
  if (listCapacity_ >= count)
    return true;
  const size_t length = static_cast<size_t>(count);
  std::unique_ptr<int32_t[]> newGrains(new (std::nothrow) int32_t[length]);
  std::unique_ptr<int32_t[]> carried(new (std::nothrow) int32_t[length]);
  std::unique_ptr<int32_t[]> lists[2] = {std::unique_ptr<int32_t[]>(new (std::nothrow) int32_t[length]),
                                         std::unique_ptr<int32_t[]>(new (std::nothrow) int32_t[length])};
  std::unique_ptr<GrainRun[]> runs[2] = {std::unique_ptr<GrainRun[]>(new (std::nothrow) GrainRun[length]),
                                         std::unique_ptr<GrainRun[]>(new (std::nothrow) GrainRun[length])};
  if (!newGrains || !carried || !lists[0] || !lists[1] || !runs[0] || !runs[1])
    return false;
  newGrains_ = std::move(newGrains);
  carried_ = std::move(carried);
  for (int i = 0; i < 2; ++i) {
    lists_[i] = std::move(lists[i]);
    runs_[i] = std::move(runs[i]);
  }
  listCapacity_ = count;
  return true;
}

bool GrainBatch::ReadyToStart(bool threadsMadeForIt) const {
  return counts_[filling_] >= EagerFlushGrains && (!runningOn_ || runningOn_->StartedDone()) &&
         (startedOnPool_ || threadsMadeForIt || typicalSteps_[filling_] > StepsWorthThreads);
}

bool GrainBatch::StretchQueued() const {
  return counts_[filling_] >= EagerFlushGrains;
}

void GrainBatch::FinishStarted() {
  if (!runningOn_)
    return;
  runningOn_->Wait();
  steps_ += running_->Steps();
  running_.reset();
  runningOn_ = nullptr;
}

void GrainBatch::StartFlush(double* mix, WorkerPool& workers, LaneKernel kernel) {
  FinishStarted();
  if (counts_[filling_] == 0)
    return;
  // Without threads of its own the pool runs the queue now, and the generator fills it again after:
  // the second queue is for filling while the first runs.
  const bool onPoolThreads = workers.ThreadCount() > 1;
  const int queue = filling_;
  if (onPoolThreads)
    filling_ ^= 1;
  RunQueue(queue, mix, &workers, kernel, onPoolThreads);
}

uint64_t GrainBatch::Flush(double* mix, WorkerPool& workers, LaneKernel kernel) {
  FinishStarted();
  if (counts_[filling_] > 0)
    RunQueue(filling_, mix, &workers, kernel, false);
  const uint64_t steps = steps_;
  steps_ = 0;
  return steps;
}

void GrainBatch::Abandon() {
  FinishStarted();
  counts_[0] = counts_[1] = 0;
  steps_ = 0;
  enabled = false;
}

uint64_t GrainBatch::FlushAlone(double* mix, LaneKernel kernel) {
  KORVANE_RULE(!runningOn_);
  if (counts_[filling_] > 0) {
    stepsRunAlone_ += typicalSteps_[filling_];
    RunQueue(filling_, mix, nullptr, kernel, false);
  }
  const uint64_t steps = steps_;
  steps_ = 0;
  return steps;
}

bool GrainBatch::ThreadsLikely(int renderLength) const {
  const int64_t steps = typicalSteps_[filling_] + stepsRunAlone_;
  if (startedOnPool_ || steps < StepsWorthThreads / 8 || counts_[filling_] == 0)
    return false;
  // Generators go through the sound from its start: the last grain's start is how far they are.
  const int64_t reached = std::max(QueueOf(filling_)[counts_[filling_] - 1].offset, 1);
  return steps > StepsWorthThreads || steps * renderLength > StepsWorthThreads * reached;
}

bool GrainBatch::SmallEnoughAlone() const {
  return !runningOn_ && (counts_[filling_] == 0 || typicalSteps_[filling_] <= StepsWorthThreads);
}

// On the pool's own threads the queue runs while the caller goes on; otherwise every worker, the caller
// first among them, runs it now.
void GrainBatch::RunQueue(int queue, double* mix, WorkerPool* workers, LaneKernel kernel,
                          bool onPoolThreads) {
  QueuedGrain* grains = QueueOf(queue);
  const int count = counts_[queue];
  const QueuedExtent extent = extents_[queue];
  counts_[queue] = 0;
  const int threads = workers ? workers->ThreadCount() : 1;
  const int participants = onPoolThreads ? threads - 1 : threads;
  if (!PrepareLists(count) || !PrepareWorkers(participants)) {
    steps_ += RunStraight(grains, count, mix);
    return;
  }
  const LaneKernel resolved = ResolveLaneKernel(kernel);
  const bool inTimeOrder = count > 0 && ShapeFor(grains, count, participants).inTimeOrder;
  if (count > 0 && OwnersSweep(inTimeOrder, participants) && PrepareOwners(participants, count)) {
    running_ =
        std::make_unique<OwnedSweep>(*this, grains, count, extent, mix, participants, resolved,
                                     inTimeOrder ? OrderedOwnedWindowLength : ScatteredOwnedWindowLength);
  } else {
    running_ = std::make_unique<Sweep>(*this, grains, count, extent, mix, participants, resolved);
  }
  SweepWork* sweep = running_.get();
  if (onPoolThreads) {
    startedOnPool_ = true;
    runningOn_ = workers;
    workers->Start([sweep](int worker) { sweep->Work(worker); });
    return;
  }
  if (workers) {
    workers->RunOnAll([sweep](int worker) { sweep->Work(worker); });
  } else {
    sweep->Work(0);
  }
  steps_ += sweep->Steps();
  running_.reset();
}

bool GrainBatch::PrepareWorkers(int workers) {
  while (static_cast<int>(columns_.size()) < workers) {
    // Owned before the list grows, so a list that cannot grow frees it.
    LargeArray<double> column(AllocateLarge<double>(static_cast<size_t>(MaxGrainLanes) * GrainColumnStride));
    columns_.push_back(std::move(column));
  }
  for (int worker = 0; worker < workers; ++worker) {
    if (!columns_[worker])
      return false;
  }
  return true;
}

// The owners' memory: per grain of the queue its start and end, per block of it where its states and
// starts lie, and per worker the lists of a part of a window. False, with the memory as it was, when it
// cannot be had.
bool GrainBatch::PrepareOwners(int workers, int count) {
  const size_t length = static_cast<size_t>(std::max(count, GrainsPerEndsClaim));
  if (ownedCapacity_ < count) {
    LargeArray<int32_t> ends(AllocateLarge<int32_t>(length));
    if (!ends)
      return false;
    const size_t blocks = (length + GrainsPerEndsClaim - 1) / GrainsPerEndsClaim;
    LargeArray<OwnedBlock> ownedBlocks(AllocateLarge<OwnedBlock>(blocks));
    LargeArray<int32_t> blockCheckpoints(AllocateLarge<int32_t>(blocks * (MostOwnedWindows + 1)));
    LargeArray<uint16_t> blockStarts(AllocateLarge<uint16_t>(blocks * (MostOwnedWindows + 1)));
    LargeArray<int32_t> startOrder(AllocateLarge<int32_t>(length));
    if (!ownedBlocks || !blockCheckpoints || !blockStarts || !startOrder)
      return false;
    blockStarts_ = std::move(blockStarts);
    startOrder_ = std::move(startOrder);
    grainEnds_ = std::move(ends);
    ownedBlocks_ = std::move(ownedBlocks);
    blockCheckpoints_ = std::move(blockCheckpoints);
    ownedCapacity_ = static_cast<int>(length);
  }
  while (static_cast<int>(owners_.size()) < workers) {
    auto memory = std::make_unique<OwnerMemory>();
    memory->entering.reset(AllocateLarge<QueuedGrain>(OwnedListLength));
    memory->list.reset(AllocateLarge<int32_t>(OwnedListLength));
    memory->runs.reset(AllocateLarge<GrainRun>(OwnedListLength));
    if (!memory->entering || !memory->list || !memory->runs)
      return false;
    owners_.push_back(std::move(memory));
  }
  return true;
}

// Where the lanes' memory could not be had: the grains one after the other, as RunGrain steps them.
uint64_t GrainBatch::RunStraight(QueuedGrain* grains, int count, double* mix) const {
  uint64_t steps = 0;
  for (const QueuedGrain& grain : std::span(grains, count)) {
    Resonator r;
    ResonatorStart(r, grain.position, grain.velocity, grain.excitation, grain.stiffness, 0, grain.damping);
    r.excitation = grain.excitation;
    r.polarity = grain.polarity;
    steps += static_cast<uint64_t>(
        RingGrain(r, mix + grain.offset, grain.steps, grain.drivenSteps, grain.amplitude, grain.quietLevel));
  }
  return steps;
}

// How the mix is swept. Grains queued one hit after another (Wood, Electric, Fire) start close to the
// grains queued just before them: consecutive segments then add into the same few entries, one after
// the other, so short windows with fine ranges keep many of them adding at once. Grains scattered over
// the whole sound (Swing, Explosion, a rattle) spread every segment over the whole window: there long
// windows with coarse ranges hand fewer mix lines from worker to worker.
GrainBatch::SweepShape GrainBatch::ShapeFor(const QueuedGrain* grains, int count, int workers) const {
  if (workers == 1)
    return {LoneWindowLength, LoneWindowLength, false};
  constexpr int BlockLength = 96;
  int64_t spans = 0;
  int blocks = 0;
  for (int first = 0; first + BlockLength <= count; first += BlockLength * 8) {
    int lowest = grains[first].offset;
    int highest = lowest;
    for (int i = first + 1; i < first + BlockLength; ++i) {
      lowest = std::min(lowest, grains[i].offset);
      highest = std::max(highest, grains[i].offset);
    }
    spans += highest - lowest;
    ++blocks;
  }
  const bool inTimeOrder = blocks > 0 && spans / blocks < OrderedBlockSpan;
  return inTimeOrder ? SweepShape{OrderedWindowLength, OrderedRangeLength, true}
                     : SweepShape{ScatteredWindowLength, ScatteredRangeLength, false};
}

// Groups the queue by the window each grain starts in, keeping queue order inside each group.
void GrainBatch::SortIntoWindows(const QueuedGrain* grains, int count, QueuedExtent extent, int windowLength,
                                 int& firstWindow, int& windowCount) {
  firstWindow = extent.lowest / windowLength;
  windowCount = (extent.highest - 1) / windowLength - firstWindow + 1;
  KORVANE_RULE(windowCount <= MostWindows);
  GroupByStartWindow(grains, count, firstWindow * windowLength, windowLength, windowCount, 0,
                     windowStarts_.get(), newGrains_.get());
}

}  // namespace korvane
