#include "engine/fast/shared_windows_sweep.h"

#include <algorithm>
#include <atomic>

#include "engine/fast/processor.h"
#include "engine/fast/rules.h"
#include "engine/fast/spinning.h"
#include "engine/fast/waiting.h"
#include "engine/fast/worker_pool.h"

namespace korvane {

namespace {

static_assert(FastPolicy.sharedWindowLength <= MaxGrainWindowLength &&
                  FastPolicy.sharedRingRows >= 2 * FastPolicy.sharedWindowLength &&
                  FastPolicy.sharedRingRows <= MaxGrainRingRows,
              "every ring holds two windows");
static_assert(FastPolicy.sharedWindowLength / FastPolicy.sharedWindowRangeLength <= MaxGrainRangesPerWindow,
              "a turn for every range");

// Window after window, each worker claims segments of the window's list, steps them and adds them in.
// The next window's list is made as soon as every grain of the current one has run (its carried grains
// are then known) and the window before it is added in full (its list and runs are then free), so
// workers go on into it while the last additions finish.
class SharedWindowsSweep final : public GrainSweep {
 public:
  SharedWindowsSweep(WindowLists& lists, const LaneColumns& columns, const SweepInput& input)
      : GrainSweep(input.workers),
        lists_(lists),
        columns_(columns),
        input_(input),
        barrier_(input.workers),
        windowLength_(FastPolicy.sharedWindowLength),
        rangeLength_(FastPolicy.sharedWindowRangeLength),
        rangesPerWindow_(windowLength_ / rangeLength_) {
    const LaneKernels kernels = KernelsOf(input.kernel);
    runLanes_ = kernels.runLanes;
    addRuns_ = kernels.addRuns;
    // The workers hand the mix's lines to each other once per segment and range, so segments are long
    // and rings deep.
    segmentGrains_ = kernels.lanes * FastPolicy.sharedSegmentLanes;
    shortestSegment_ = kernels.lanes;
    fetchMix_ = ProcessorFetchesForWriting();
  }

  void Work(int worker) override {
    if (worker == 0)
      Prepare();
    barrier_.Wait();
    LaneFeed feed{};
    feed.grains = input_.grains;
    feed.ringRows = FastPolicy.sharedRingRows;
    feed.segmentGrains = segmentGrains_;
    feed.claimSegment = &SharedWindowsSweep::ClaimSegment;
    feed.segmentStepped = &SharedWindowsSweep::SegmentStepped;
    feed.addSegments = &SharedWindowsSweep::AddSegments;
    feed.waitForWindow = &SharedWindowsSweep::WaitForWindow;
    feed.context = this;
    feed.columns = columns_.Of(worker);
    runLanes_(feed);
    steps_[static_cast<size_t>(worker)].count = feed.steps;
  }

 private:
  // How far the segments have come through one range: the number of the segment it waits for.
  struct alignas(64) RangeTurn {
    WaitableWord segment;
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

  // The grains of every window, before the workers start.
  void Prepare() {
    lists_.SortIntoWindows(input_, windowLength_);
    windowCount_ = lists_.windowCount;
    for (int i = 0; i < 2; ++i) {
      slots_[i].list = lists_.lists[i].get();
      slots_[i].runs = lists_.runs[i].get();
    }
    MakeWindow(0);
    current_.Reset(0);  // the workers read it after the barrier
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
        KORVANE_RULE(static_cast<int>(slot.turns[range].segment.Load()) == segments);
    }
#endif
    if (window > 0) {
      const WindowSlot& before = slots_[(window - 1) & 1];
      lists_.CarryOn(before.list, before.runs, before.listLength.load(std::memory_order_relaxed));
    }
    slot.nextSegment.store(ClaimWord(window, 0, 0), std::memory_order_release);
    slot.listLength.store(lists_.MergeWindow(window, slot.list), std::memory_order_relaxed);
    slot.begin.store((lists_.firstWindow + window) * windowLength_, std::memory_order_relaxed);
    slot.steppedGrains.store(0, std::memory_order_relaxed);
    slot.addedSegments.store(0, std::memory_order_relaxed);
    slot.segmentCount.store(-1, std::memory_order_relaxed);
    // Nobody waits on these turns: every range of the slot's window before was added in full.
    for (RangeTurn& turn : slot.turns)
      turn.segment.Reset(0);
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
    if (static_cast<int>(current_.Load()) == window) {
      if (window + 1 < windowCount_)
        MakeWindow(window + 1);
      current_.Store(static_cast<uint32_t>(window + 1));
    }
    making_.store(false, std::memory_order_release);
    return true;
  }

  // Segments shrink towards the end of a list, so that the workers finish its window together.
  static Claim ClaimSegment(void* context, GrainSegment& segment) {
    SharedWindowsSweep& sweep = *static_cast<SharedWindowsSweep*>(context);
    for (;;) {
      const int window = static_cast<int>(sweep.current_.Load());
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
        const int share = left / (2 * sweep.input_.workers);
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
    SharedWindowsSweep& sweep = *static_cast<SharedWindowsSweep*>(context);
    sweep.slots_[segment.window & 1].steppedGrains.fetch_add(segment.count, std::memory_order_acq_rel);
  }

  static void WaitForWindow(void* context) {
    SharedWindowsSweep& sweep = *static_cast<SharedWindowsSweep*>(context);
    const int window = static_cast<int>(sweep.current_.Load());
    if (window >= sweep.windowCount_ || sweep.OpenNextWindow(window))
      return;
    if (ThisThreadSpin().SpinUntil([&] {
          return static_cast<int>(sweep.current_.Load()) != window || sweep.OpenNextWindow(window);
        }))
      return;
    sweep.current_.SleepWhile(static_cast<uint32_t>(window));
  }

  static void AddSegments(void* context, OpenSegments& open, AddMode mode) {
    SharedWindowsSweep& sweep = *static_cast<SharedWindowsSweep*>(context);
    if (mode == AddMode::Partial) {
      sweep.AddLoadedPart(open[0]);
    } else {
      sweep.AddFinishedSegments(open, mode == AddMode::Wait);
    }
  }

  RunAddition AdditionOf(const GrainSegment& segment, int firstGrain, int lastGrain, int range) const {
    const int begin = segment.windowEnd - windowLength_ + range * rangeLength_;
    return RunAddition{segment.runs, segment.first + firstGrain, segment.first + lastGrain, input_.mix,
                       begin,        begin + rangeLength_,       FastPolicy.sharedRingRows, fetchMix_};
  }

  RangeTurn* TurnsOf(const GrainSegment& segment) {
    return slots_[segment.window & 1].turns;
  }

  // The grains the oldest segment has run so far go into every range now, each range when its turn
  // has come; the turns stay with the segment, whose later grains still follow in every range.
  void AddLoadedPart(GrainSegment& segment) {
    if (segment.loaded > segment.added) {
      RangeTurn* turns = TurnsOf(segment);
      for (int range = 0; range < rangesPerWindow_; ++range) {
        WaitForTurn(turns[range].segment, segment.number);
        addRuns_(AdditionOf(segment, segment.added, segment.loaded, range));
      }
    }
    segment.added = segment.loaded;
  }

  // Each range is handed on as soon as it is added, so the next segment can add there while this one
  // goes on with the next range. Returns whether it added anything.
  bool AddAvailableRanges(GrainSegment& segment) {
    KORVANE_RULE(segment.unfinished == 0);  // only a segment whose grains have all run is added in full
    RangeTurn* turns = TurnsOf(segment);
    bool added = false;
    while (segment.nextRange < rangesPerWindow_) {
      WaitableWord& turn = turns[segment.nextRange].segment;
      if (static_cast<int>(turn.Load()) != segment.number)
        break;
      addRuns_(AdditionOf(segment, segment.added, segment.count, segment.nextRange));
      turn.Store(static_cast<uint32_t>(segment.number + 1));
      ++segment.nextRange;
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

  static void WaitForTurn(WaitableWord& turn, int segment) {
    const uint32_t awaited = static_cast<uint32_t>(segment);
    if (ThisThreadSpin().SpinUntil([&] { return turn.Load() == awaited; }))
      return;
    for (;;) {
      const uint32_t seen = turn.Load();
      if (seen == awaited)
        return;
      turn.SleepWhile(seen);
    }
  }

  WindowLists& lists_;
  const LaneColumns& columns_;
  const SweepInput input_;
  PhaseBarrier barrier_;
  const int windowLength_;
  const int rangeLength_;
  const int rangesPerWindow_;
  LaneRunner runLanes_;
  RunAdder addRuns_;
  int segmentGrains_ = 0;
  int shortestSegment_ = 0;
  bool fetchMix_ = false;
  int windowCount_ = 0;  // set by worker 0 before the workers start
  WindowSlot slots_[2];
  alignas(64) WaitableWord current_;  // the window whose segments are claimed
  alignas(64) std::atomic<bool> making_{false};
};

}  // namespace

std::unique_ptr<GrainSweep> MakeSharedWindowsSweep(WindowLists& lists, const LaneColumns& columns,
                                                   const SweepInput& input) {
  return std::make_unique<SharedWindowsSweep>(lists, columns, input);
}

}  // namespace korvane
