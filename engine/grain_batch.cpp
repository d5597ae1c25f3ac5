#include "engine/grain_batch.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <span>

#include "engine/worker_pool.h"

namespace korvane {

namespace {

constexpr size_t PendingCapacity = 131072;  // grains queued before they are run
constexpr int RangesPerWorker = 4;          // mix ranges per worker and batch: small enough to even out
constexpr int ShortestRange = 64;           // entries; shorter ranges cost more in bookkeeping than they save

constexpr size_t LargePage = size_t{2} << 20;

// Memory left unfilled: only what is written is ever read, and pages never written cost nothing.
template <typename T>
T* AllocateLarge(size_t count) {
  const size_t bytes = (count * sizeof(T) + LargePage - 1) / LargePage * LargePage;
  void* memory = nullptr;
  if (posix_memalign(&memory, LargePage, bytes) != 0) return nullptr;
  madvise(memory, bytes, MADV_HUGEPAGE);  // a hint only: without large pages all still works
  return static_cast<T*>(memory);
}

using LaneRunner = int (*)(LaneFeed&);
using RunAdder = void (*)(const RunAddition&);

}  // namespace

bool ProcessorHasWideLanes() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide;
#else
  return false;
#endif
}

LaneKernel ResolveLaneKernel(LaneKernel kernel) {
  if (kernel == LaneKernel::Automatic) return ProcessorHasWideLanes() ? LaneKernel::Wide : LaneKernel::Narrow;
  if (kernel == LaneKernel::Wide && !ProcessorHasWideLanes()) return LaneKernel::Narrow;
  return kernel;
}

// What one worker reports of the batch it stepped.
struct GrainBatch::WorkerShare {
  uint64_t steps = 0;
  int32_t lowestBegin = 0;
  int32_t highestEnd = 0;
  char padding[48];  // one cache line each: workers write theirs while the others step
};

// The work of one flush, shared by every worker: windows one after the other, in each window batches
// of stepping followed by their additions.
class GrainBatch::Sweep {
 public:
  Sweep(GrainBatch& batch, double* mix, int workers, LaneKernel kernel, int firstWindow, int windowCount)
      : batch_(batch),
        mix_(mix),
        workers_(workers),
        firstWindow_(firstWindow),
        windowCount_(windowCount),
        barrier_(workers),
        shares_(workers) {
    switch (kernel) {
      case LaneKernel::Wide:
        runLanes_ = RunGrainLanesWide;
        addRuns_ = AddGrainRunsWide;
        break;
      case LaneKernel::Narrow:
        runLanes_ = RunGrainLanesNarrow;
        addRuns_ = AddGrainRunsNarrow;
        break;
      default:
        runLanes_ = RunGrainLanesScalar;
        addRuns_ = AddGrainRunsScalar;
        break;
    }
  }

  void Work(int worker) {
    for (int window = 0; window < windowCount_; ++window) {
      if (worker == 0) StartWindow(window);
      barrier_.Wait();
      const int windowEnd = (firstWindow_ + window + 1) * GrainWindowLength;
      // Read once: worker 0 rewrites it for the next window while the others may still be here.
      const int listLength = listLength_;
      int batchStart = 0;
      for (int batch = 0; batchStart < listLength; ++batch) {
        const int slot = batch & 1;
        StepShare(worker, slot, windowEnd);
        barrier_.Wait();
        const int batchEnd = std::min(claims_[slot].next.load(std::memory_order_relaxed), listLength);
        if (worker == 0) {
          claims_[slot ^ 1].next.store(batchEnd, std::memory_order_relaxed);
          ranges_[slot ^ 1].store(0, std::memory_order_relaxed);
        }
        AddShare(slot, batchStart, batchEnd);
        barrier_.Wait();
        batchStart = batchEnd;
      }
      if (worker == 0) KeepRingingGrains();
    }
  }

  uint64_t Steps() const {
    uint64_t steps = 0;
    for (const WorkerShare& share : shares_) steps += share.steps;
    return steps;
  }

 private:
  // The claims of one batch: list positions handed out in order, GrainsPerClaim at a time.
  struct ClaimCounter {
    std::atomic<int> next{0};
    int listLength = 0;
  };

  static int Claim(void* context, int* first) {
    ClaimCounter& counter = *static_cast<ClaimCounter*>(context);
    const int position = counter.next.fetch_add(GrainsPerClaim, std::memory_order_relaxed);
    *first = position;
    return std::clamp(counter.listLength - position, 0, GrainsPerClaim);
  }

  // The window's grains: those ringing on from the window before and those starting in it, merged
  // into queue order.
  void StartWindow(int window) {
    const int32_t* newFirst = batch_.newGrains_.data() + batch_.windowStarts_[window];
    const int32_t* newLast = batch_.newGrains_.data() + batch_.windowStarts_[window + 1];
    const auto listEnd = std::merge(batch_.carried_.begin(), batch_.carried_.end(), newFirst, newLast,
                                    batch_.list_.begin());
    listLength_ = static_cast<int>(listEnd - batch_.list_.begin());
    for (ClaimCounter& counter : claims_) counter.listLength = listLength_;
    claims_[0].next.store(0, std::memory_order_relaxed);
    ranges_[0].store(0, std::memory_order_relaxed);
  }

  void KeepRingingGrains() {
    batch_.carriedNext_.clear();
    for (int position = 0; position < listLength_; ++position) {
      if (batch_.runs_[position].continues) batch_.carriedNext_.push_back(batch_.list_[position]);
    }
    batch_.carried_.swap(batch_.carriedNext_);
  }

  void StepShare(int worker, int slot, int windowEnd) {
    LaneFeed feed{};
    feed.grains = batch_.pending_.get();
    feed.list = batch_.list_.data();
    feed.runs = batch_.runs_.data();
    feed.windowEnd = windowEnd;
    feed.claim = &Sweep::Claim;
    feed.claimContext = &claims_[slot];
    feed.columns = batch_.columns_[worker].get();
    feed.lowestBegin = INT32_MAX;
    feed.highestEnd = INT32_MIN;
    runLanes_(feed);
    WorkerShare& share = shares_[worker];
    share.steps += feed.steps;
    share.lowestBegin = feed.lowestBegin;
    share.highestEnd = feed.highestEnd;
  }

  // The batch's additions, over ranges of the entries it reaches.
  void AddShare(int slot, int batchStart, int batchEnd) {
    int32_t lowest = INT32_MAX;
    int32_t highest = INT32_MIN;
    for (const WorkerShare& share : shares_) {
      lowest = std::min(lowest, share.lowestBegin);
      highest = std::max(highest, share.highestEnd);
    }
    if (lowest >= highest) return;
    const int span = highest - lowest;
    const int rangeCount = workers_ == 1 ? 1 : workers_ * RangesPerWorker;
    const int rangeLength = std::max(ShortestRange, (span + rangeCount - 1) / rangeCount);
    for (;;) {
      const int range = ranges_[slot].fetch_add(1, std::memory_order_relaxed);
      const int64_t begin = lowest + static_cast<int64_t>(range) * rangeLength;
      if (begin >= highest) return;
      const RunAddition addition{batch_.runs_.data(), batchStart, batchEnd, mix_, static_cast<int>(begin),
                                 static_cast<int>(std::min<int64_t>(begin + rangeLength, highest))};
      addRuns_(addition);
    }
  }

  GrainBatch& batch_;
  double* const mix_;
  const int workers_;
  const int firstWindow_;
  const int windowCount_;
  PhaseBarrier barrier_;
  std::vector<WorkerShare> shares_;
  LaneRunner runLanes_;
  RunAdder addRuns_;
  int listLength_ = 0;
  ClaimCounter claims_[2];  // batch after batch, alternately: one is reset while the other is read
  std::atomic<int> ranges_[2];
};

void GrainBatch::FreeMemory::operator()(void* memory) const { std::free(memory); }

GrainBatch::GrainBatch() : pending_(AllocateLarge<QueuedGrain>(PendingCapacity)) {
  newGrains_.resize(PendingCapacity);
  list_.resize(PendingCapacity);
  runs_.resize(PendingCapacity);
  carried_.reserve(PendingCapacity);
  carriedNext_.reserve(PendingCapacity);
}

GrainBatch::~GrainBatch() = default;

bool GrainBatch::Queue(const QueuedGrain& grain) {
  if (pendingCount_ >= static_cast<int>(PendingCapacity) || !pending_) return false;
  pending_[pendingCount_++] = grain;
  return true;
}

void GrainBatch::PrepareWorkers(int workers) {
  while (static_cast<int>(columns_.size()) < workers) {
    columns_.emplace_back(AllocateLarge<double>(MaxGrainLanes * GrainColumnStride));
  }
}

// Groups the queue by the window each grain starts in, keeping queue order inside each group.
void GrainBatch::SortIntoWindows(int& firstWindow, int& windowCount) {
  const QueuedGrain* grains = pending_.get();
  int lowest = grains[0].offset;
  int highest = 0;
  for (const QueuedGrain& grain : std::span(grains, pendingCount_)) {
    lowest = std::min(lowest, grain.offset);
    highest = std::max(highest, grain.offset + grain.steps);
  }
  firstWindow = lowest / GrainWindowLength;
  windowCount = (highest - 1) / GrainWindowLength - firstWindow + 1;
  windowStarts_.assign(windowCount + 1, 0);
  for (const QueuedGrain& grain : std::span(grains, pendingCount_)) ++windowStarts_[grain.offset / GrainWindowLength - firstWindow + 1];
  for (int window = 0; window < windowCount; ++window) windowStarts_[window + 1] += windowStarts_[window];
  std::vector<int32_t>& fill = carriedNext_;  // free until the sweep starts
  fill.assign(windowStarts_.begin(), windowStarts_.end() - 1);
  for (int index = 0; index < pendingCount_; ++index) {
    newGrains_[fill[grains[index].offset / GrainWindowLength - firstWindow]++] = index;
  }
}

uint64_t GrainBatch::Flush(double* mix, WorkerPool& workers, LaneKernel kernel) {
  if (pendingCount_ == 0) return 0;
  const int workerCount = workers.ThreadCount();
  PrepareWorkers(workerCount);
  int firstWindow = 0;
  int windowCount = 0;
  SortIntoWindows(firstWindow, windowCount);
  carried_.clear();
  Sweep sweep(*this, mix, workerCount, ResolveLaneKernel(kernel), firstWindow, windowCount);
  workers.RunOnAll([&sweep](int worker) { sweep.Work(worker); });
  pendingCount_ = 0;
  return sweep.Steps();
}

}  // namespace korvane
