#include "engine/fast/owners_sweep.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <span>

#include "engine/fast/rules.h"
#include "engine/fast/worker_pool.h"

namespace korvane {

namespace {

static_assert(FastPolicy.ownedRingRows >= 2 * FastPolicy.ownedWindowLength &&
                  FastPolicy.ownedRingRows <= MaxGrainRingRows,
              "the ring holds two windows");
static_assert(FastPolicy.ownedListLength >= 2 * FastPolicy.grainsPerEndsClaim,
              "a list holds a block at least");

// Every grain is first stepped to its end, which tells in which windows it sounds; on the way its
// state is kept at every window boundary it rings past. Then each worker takes a window at a time,
// makes its list of grains in queue order (those that start in it, and those from earlier that still
// sound at its first entry, entering from the state kept there), steps them in its lanes and adds them
// into the window, which no other worker touches.
class OwnersSweep final : public GrainSweep {
 public:
  OwnersSweep(OwnersMemory& memory, const LaneColumns& columns, const SweepInput& input)
      : GrainSweep(input.workers),
        memory_(memory),
        columns_(columns),
        grains_(input.grains),
        count_(input.count),
        mix_(input.mix),
        kernels_(KernelsOf(input.kernel)),
        workerCount_(input.workers),
        windowLength_(FastPolicy.ownedWindowLength),
        ringRows_(FastPolicy.ownedRingRows),
        blockCount_((input.count + BlockLength - 1) / BlockLength),
        barrier_(input.workers),
        firstWindow_(input.extent.lowest / windowLength_),
        windowCount_(std::max(1, (input.extent.highest - 1) / windowLength_ - firstWindow_ + 1)),
        lastEntry_(input.extent.highest) {
    KORVANE_RULE(windowCount_ <= MostOwnedWindows);
  }

  void Work(int worker) override {
    FindEnds(worker);
    barrier_.Wait();
    OwnWindows(worker);
  }

 private:
  static constexpr int BlockLength = FastPolicy.grainsPerEndsClaim;

  int BoundaryOf(int window) const { return (firstWindow_ + window) * windowLength_; }

  // Where block `block` keeps the checkpoints of the grains entering window w: from
  // CheckpointsAt(block)[w] to CheckpointsAt(block)[w + 1], counted from the block's base.
  int32_t* CheckpointsAt(int block) const {
    return memory_.blockCheckpoints.get() + static_cast<size_t>(block) * (MostOwnedWindows + 1);
  }

  // Where the block's grains that start in window w lie in the order of their starts: from
  // StartsAt(block)[w] to StartsAt(block)[w + 1], counted from the block's first grain.
  uint16_t* StartsAt(int block) const {
    return memory_.blockStarts.get() + static_cast<size_t>(block) * (MostOwnedWindows + 1);
  }

  // Each grain stepped once, from a copy, to the entry after its last sample, keeping its state at
  // every window boundary it rings past.
  void FindEnds(int worker) {
    OwnerMemory& memory = *memory_.owners[static_cast<size_t>(worker)];
    memory.checkpointCount = 0;
    std::fill(memory.windowSteps, memory.windowSteps + windowCount_, 0);
    for (int block = nextClaim_.fetch_add(1, std::memory_order_relaxed); block < blockCount_;
         block = nextClaim_.fetch_add(1, std::memory_order_relaxed))
      FindBlockEnds(worker, memory, block);
  }

  void FindBlockEnds(int worker, OwnerMemory& memory, int block) {
    const int base = BoundaryOf(0);
    const int first = block * BlockLength;
    const int count = std::min(BlockLength, count_ - first);
    QueuedGrain* copies = memory.entering.get();
    std::copy(grains_ + first, grains_ + first + count, copies);
    OwnedBlock& owned = memory_.blocks[static_cast<size_t>(block)];
    owned.worker = worker;
    owned.lowestStart = copies[0].offset;
    // Room for a state at every boundary a grain could ring past, though most go quiet before.
    size_t boundaries = 0;
    for (const QueuedGrain& copy : std::span(copies, static_cast<size_t>(count))) {
      owned.lowestStart = std::min(owned.lowestStart, copy.offset);
      const int reach = std::min(copy.offset + copy.steps, lastEntry_);
      if (copy.steps > 0)
        boundaries += static_cast<size_t>(
            std::max(0, (reach - 1 - base) / windowLength_ - (copy.offset - base) / windowLength_));
    }
    const bool keep = memory.RoomFor(boundaries, memory_.boundaryStates);
    owned.base = keep ? static_cast<int32_t>(memory.checkpointCount) : -1;
    GrainAdvance advance{copies, count, lastEntry_, columns_.Of(worker), MaxGrainRingRows};
    if (keep) {
      advance.boundaryLength = windowLength_;
      advance.boundaryBase = base;
      advance.kept = memory.checkpoints + memory.checkpointCount;
    }
    kernels_.advanceLanes(advance);
    for (int i = 0; i < count; ++i) {
      memory_.grainEnds[static_cast<size_t>(first + i)] = copies[i].offset;
      CountSteps(memory, grains_[first + i].offset, copies[i].offset);
    }
    GroupByStartWindow(grains_ + first, count, base, windowLength_, windowCount_, first, StartsAt(block),
                       memory_.startOrder.get() + first);
    if (keep)
      SortCheckpoints(memory, block, first, advance.keptCount);
  }

  // The block's states as the lanes kept them, put in window order and, within a window, in queue
  // order, and where each window's states begin.
  void SortCheckpoints(OwnerMemory& memory, int block, int first, int count) const {
    GrainBoundaryState* kept = memory.checkpoints + memory.checkpointCount;
    memory.checkpointCount += static_cast<size_t>(count);
    const int base = BoundaryOf(0);
    for (GrainBoundaryState& state : std::span(kept, static_cast<size_t>(count))) {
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
    const int base = BoundaryOf(0);
    for (int window = (start - base) / windowLength_; window < windowCount_; ++window) {
      const int from = std::max(start, BoundaryOf(window));
      const int to = std::min(end, BoundaryOf(window + 1));
      if (to <= from)
        break;
      memory.windowSteps[window] += to - from + FastPolicy.stepsPerEntering;
    }
  }

  // The windows, most steps first, so that the last ones taken are short and the workers finish
  // together. Every worker works the order out for itself from the same counts.
  void OwnWindows(int worker) {
    OwnerMemory& memory = *memory_.owners[static_cast<size_t>(worker)];
    int32_t* order = memory.windowOrder;
    int64_t* steps = memory.windowTotals;
    std::fill(steps, steps + windowCount_, 0);
    for (int other = 0; other < workerCount_; ++other) {
      const int64_t* counted = memory_.owners[static_cast<size_t>(other)]->windowSteps;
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

  // A block that kept no states: its grains that start in the window, and those from before that sound
  // at its first entry, copied to be stepped there again from their start.
  void GatherUnkept(int first, int last, int begin, int end, QueuedGrain* entering, int32_t* list,
                    int& length, int& entered) const {
    const int32_t* ends = memory_.grainEnds.get();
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
  }

  // The window's grains in queue order, block after block from `block` on, as many blocks as the
  // owner's lists hold: those that start in it, and those that start before it and sound at its first
  // entry, entering from the state kept there (or, for a block that kept none, stepped there from their
  // start). Leaves `block` at the first block not gathered.
  int GatherWindow(OwnerMemory& memory, double* columns, int window, int begin, int end, int& block) const {
    QueuedGrain* entering = memory.entering.get();
    int32_t* list = memory.list.get();
    int length = 0;
    int entered = 0;
    bool stepAgain = false;
    for (; block < blockCount_ && length <= FastPolicy.ownedListLength - BlockLength; ++block) {
      const OwnedBlock& owned = memory_.blocks[static_cast<size_t>(block)];
      if (owned.lowestStart >= end)
        continue;
      const int first = block * BlockLength;
      if (owned.base < 0) {
        stepAgain = true;
        GatherUnkept(first, std::min(first + BlockLength, count_), begin, end, entering, list, length,
                     entered);
        continue;
      }
      const int32_t* at = CheckpointsAt(block);
      const GrainBoundaryState* kept =
          memory_.owners[static_cast<size_t>(owned.worker)]->checkpoints + owned.base;
      const GrainBoundaryState* keptEnd = kept + at[window + 1];
      kept += at[window];
      const uint16_t* startsAt = StartsAt(block);
      const int32_t* starting = memory_.startOrder.get() + first;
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

  // A part of the window at a time, in queue order: every entry still takes its grains in that order.
  void AddWindow(int worker, int window) {
    OwnerMemory& memory = *memory_.owners[static_cast<size_t>(worker)];
    double* columns = columns_.Of(worker);
    const int begin = BoundaryOf(window);
    const int end = begin + windowLength_;
    for (int block = 0; block < blockCount_;) {
      const int length = GatherWindow(memory, columns, window, begin, end, block);
      if (length == 0)
        continue;
      LaneFeed feed{};
      feed.grains = grains_;
      feed.entering = memory.entering.get();
      feed.keepGrains = true;  // read by the owners of later windows
      feed.ringRows = ringRows_;
      feed.segmentGrains = kernels_.lanes * FastPolicy.loneSegmentLanes;
      feed.columns = columns;
      RunWindowAlone(kernels_, feed, WindowAlone{memory.list.get(), memory.runs.get(), length, begin, end},
                     mix_);
      steps_[static_cast<size_t>(worker)].count += feed.steps;
    }
  }

  OwnersMemory& memory_;
  const LaneColumns& columns_;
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

}  // namespace

bool OwnerMemory::RoomFor(size_t more, size_t most) {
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

bool OwnersMemory::Prepare(int workers, int count) {
  const int blockLength = FastPolicy.grainsPerEndsClaim;
  const size_t length = static_cast<size_t>(std::max(count, blockLength));
  if (capacity < count) {
    LargeArray<int32_t> ends(AllocateLarge<int32_t>(length));
    if (!ends)
      return false;
    const size_t blockCount = (length + blockLength - 1) / blockLength;
    LargeArray<OwnedBlock> ownedBlocks(AllocateLarge<OwnedBlock>(blockCount));
    LargeArray<int32_t> checkpointsAt(AllocateLarge<int32_t>(blockCount * (MostOwnedWindows + 1)));
    LargeArray<uint16_t> startsAt(AllocateLarge<uint16_t>(blockCount * (MostOwnedWindows + 1)));
    LargeArray<int32_t> order(AllocateLarge<int32_t>(length));
    if (!ownedBlocks || !checkpointsAt || !startsAt || !order)
      return false;
    blockStarts = std::move(startsAt);
    startOrder = std::move(order);
    grainEnds = std::move(ends);
    blocks = std::move(ownedBlocks);
    blockCheckpoints = std::move(checkpointsAt);
    capacity = static_cast<int>(length);
  }
  while (static_cast<int>(owners.size()) < workers) {
    auto memory = std::make_unique<OwnerMemory>();
    memory->entering.reset(AllocateLarge<QueuedGrain>(static_cast<size_t>(FastPolicy.ownedListLength)));
    memory->list.reset(AllocateLarge<int32_t>(static_cast<size_t>(FastPolicy.ownedListLength)));
    memory->runs.reset(AllocateLarge<GrainRun>(static_cast<size_t>(FastPolicy.ownedListLength)));
    if (!memory->entering || !memory->list || !memory->runs)
      return false;
    owners.push_back(std::move(memory));
  }
  return true;
}

std::unique_ptr<GrainSweep> MakeOwnersSweep(OwnersMemory& memory, const LaneColumns& columns,
                                            const SweepInput& input) {
  return std::make_unique<OwnersSweep>(memory, columns, input);
}

}  // namespace korvane
