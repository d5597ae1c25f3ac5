#include "engine/grain_batch.h"

#include <sys/mman.h>
#include <x86intrin.h>
#include <cstdio>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <span>

#include "engine/worker_pool.h"

namespace korvane {

namespace {

constexpr size_t PendingCapacity = 131072;  // grains queued before they are run
constexpr int SpinsBeforeSleeping = 100000;
constexpr int LoneWindowLength = 2048;
constexpr int LoneRingRows = 4096;
constexpr int OrderedBlockSpan = 4096;  // entries: a block of queued grains spanning less is in time order
constexpr int OrderedWindowLength = 2048;
constexpr int OrderedRangeLength = 64;
constexpr int ScatteredWindowLength = 8192;
constexpr int ScatteredRangeLength = 256;
constexpr int SharedRingRows = 16384;
constexpr int LoneSegmentLanes = 2;     // grains per lane in a segment
constexpr int SharedSegmentLanes = 8;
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

inline void PauseBriefly() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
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

bool ProcessorFetchesForWriting() {
#if defined(__x86_64__) || defined(__i386__)
  static const bool fetches = __builtin_cpu_supports("prfchw");
  return fetches;
#else
  return false;
#endif
}

LaneKernel ResolveLaneKernel(LaneKernel kernel) {
  if (kernel == LaneKernel::Automatic) return ProcessorHasWideLanes() ? LaneKernel::Wide : LaneKernel::Narrow;
  if (kernel == LaneKernel::Wide && !ProcessorHasWideLanes()) return LaneKernel::Narrow;
  return kernel;
}

// The work of one flush, shared by every worker: window after window, each worker claims segments of
// the window's list, steps them and adds them in.
static thread_local int traceWorker = 0;
class GrainBatch::Sweep {
 public:
  Sweep(GrainBatch& batch, double* mix, int workers, LaneKernel kernel, int windowLength, int rangeLength,
        int firstWindow, int windowCount)
      : batch_(batch),
        mix_(mix),
        windowLength_(windowLength),
        rangeLength_(rangeLength),
        rangesPerWindow_(windowLength / rangeLength),
        firstWindow_(firstWindow),
        windowCount_(windowCount),
        lone_(workers == 1),
        workerCount_(workers),
        barrier_(workers),
        steps_(workers) {
    int lanes = 0;
    switch (kernel) {
      case LaneKernel::Wide:
        runLanes_ = RunGrainLanesWide;
        addRuns_ = AddGrainRunsWide;
        lanes = GrainLaneCountWide();
        break;
      case LaneKernel::Narrow:
        runLanes_ = RunGrainLanesNarrow;
        addRuns_ = AddGrainRunsNarrow;
        lanes = GrainLaneCountNarrow();
        break;
      default:
        runLanes_ = RunGrainLanesScalar;
        addRuns_ = AddGrainRunsScalar;
        lanes = GrainLaneCountScalar();
        break;
    }
    // A lone worker adds each segment soon after stepping it, and a small ring keeps both in its own
    // cache. Several workers hand the mix's lines to each other once per segment and range, so their
    // segments are longer and their rings deeper.
    ringRows_ = lone_ ? LoneRingRows : SharedRingRows;
    segmentGrains_ = lanes * (lone_ ? LoneSegmentLanes : SharedSegmentLanes);
    shortestSegment_ = lanes;
    fetchMix_ = !lone_ && ProcessorFetchesForWriting();
  }

  int traceWindow_ = -1;
  void DumpTrace() const { if (!getenv("KORVANE_TRACE")) return; uint64_t t0 = trace_[0].claim; for (int i = 0; i < 400 && trace_[i].claim; ++i) fprintf(stderr, "seg %d w%d claim %.0f complete %.0f add %.0f..%.0f touched %d\n", i, trace_[i].worker, (trace_[i].claim-t0)/1e3, (trace_[i].complete-t0)/1e3, trace_[i].firstAdd? (trace_[i].firstAdd-t0)/1e3:0.0, trace_[i].lastAdd?(trace_[i].lastAdd-t0)/1e3:0.0, trace_[i].touched); }
  void Work(int worker) {
    traceWorker = worker;
    for (int window = 0; window < windowCount_; ++window) {
      if (worker == 0) StartWindow(window);
      barrier_.Wait();
      LaneFeed feed{};
      feed.grains = batch_.pending_.get();
      feed.list = batch_.list_.data();
      feed.runs = batch_.runs_.data();
      feed.windowEnd = windowBegin_ + windowLength_;
      feed.ringRows = ringRows_;
      feed.segmentGrains = segmentGrains_;
      feed.claimSegment = &Sweep::ClaimSegment;
      feed.addSegments = &Sweep::AddSegments;
      feed.context = this;
      feed.columns = batch_.columns_[worker].get();
      feed.grainsRun = steps_[worker].grains;
      feed.stepsRun = steps_[worker].stepsRun;
      uint64_t t0 = __rdtsc();
      runLanes_(feed);
      lanesTime_ += __rdtsc() - t0;
      steps_[worker].count += feed.steps;
      steps_[worker].grains = feed.grainsRun;
      steps_[worker].stepsRun = feed.stepsRun;
      uint64_t b0 = __rdtsc();
      barrier_.Wait();
      barrierTime_ += __rdtsc() - b0;
      if (worker == 0) KeepRingingGrains();
    }
  }

  std::atomic<uint64_t> addTime_{0}, addCount_{0}, partials_{0}; std::atomic<uint64_t> waitEnd_{0}, waitMid_{0}, lanesTime_{0}, barrierTime_{0};
  void Report() const { fprintf(stderr, "per worker Mcyc: lanes %.1f  turnwait end %.1f mid %.1f  barrier(after) %.1f  windows %d adds %llu avg %.0f partials %llu\n", lanesTime_/1e6/workerCount_, waitEnd_/1e6/workerCount_, waitMid_/1e6/workerCount_, barrierTime_/1e6/workerCount_, windowCount_, (unsigned long long)addCount_.load(), addTime_.load()/(double)addCount_.load(), (unsigned long long)partials_.load()); }
  uint64_t Steps() const {
    uint64_t steps = 0;
    for (const StepCount& count : steps_) steps += count.count;
    return steps;
  }

 private:
  // How far the segments have come through one range: the number of the segment it waits for.
  struct alignas(64) RangeTurn {
    std::atomic<int> segment{0};
  };
  struct alignas(64) StepCount {
    uint64_t count = 0;
    int64_t grains = 0;
    int64_t stepsRun = 0;
  };

  // Segments shrink towards the end of the list, so that the workers finish the window together.
  struct Trace { uint64_t claim, complete, firstAdd, lastAdd; int worker; int touched; };
  std::vector<Trace> trace_ = std::vector<Trace>(100000);

  static bool ClaimSegment(void* context, GrainSegment& segment) {
    Sweep& sweep = *static_cast<Sweep*>(context);
    uint64_t claimed = sweep.nextSegment_.load(std::memory_order_relaxed);
    for (;;) {
      const int number = static_cast<int>(claimed >> 32);
      const int first = static_cast<int>(claimed & 0xffffffffu);
      const int left = sweep.listLength_ - first;
      if (left <= 0) return false;
      const int share = left / (2 * sweep.workerCount_);
      const int count = std::min({segment.count, left, std::max(share, sweep.shortestSegment_)});
      const uint64_t next = (static_cast<uint64_t>(number + 1) << 32) | static_cast<uint32_t>(first + count);
      if (sweep.nextSegment_.compare_exchange_weak(claimed, next, std::memory_order_relaxed)) {
        if (sweep.windowBegin_ == sweep.traceWindow_ && number < 100000) { sweep.trace_[number] = {__rdtsc(), 0, 0, 0, traceWorker, 0}; }
        segment.number = number;
        segment.first = first;
        segment.count = count;
        return true;
      }
    }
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
    return RunAddition{batch_.runs_.data(),
                       segment.first + firstGrain,
                       segment.first + lastGrain,
                       mix_,
                       windowBegin_ + firstRange * rangeLength_,
                       windowBegin_ + lastRange * rangeLength_,
                       ringRows_ - 1,
                       fetchMix_};
  }

  // The grains the oldest segment has run so far go into every range now, each range when its turn
  // has come; the turns stay with the segment, whose later grains still follow in every range.
  void AddLoadedPart(GrainSegment& segment) {
    partials_++;
    if (segment.loaded > segment.added) {
      if (lone_) {
        addRuns_(AdditionOf(segment, segment.added, segment.loaded, 0, rangesPerWindow_));
      } else {
        for (int range = 0; range < rangesPerWindow_; ++range) {
          WaitForTurn(turns_[range].segment, segment.number);
          addRuns_(AdditionOf(segment, segment.added, segment.loaded, range, range + 1));
        }
      }
    }
    segment.added = segment.loaded;
  }

  // Each range is handed on as soon as it is added, so the next segment can add there while this one
  // goes on with the next range. A lone worker never waits for a turn and adds all ranges in one pass,
  // grain after grain.
  void AddFinishedSegments(OpenSegments& open, bool wait) {
    while (open.size > 0) {
      GrainSegment& segment = open[0];
      if (segment.unfinished > 0) return;
      bool tr = windowBegin_ == traceWindow_ && segment.number < 100000;
      if (tr && trace_[segment.number].complete == 0) trace_[segment.number].complete = __rdtsc();
      while (segment.nextRange < rangesPerWindow_) {
        std::atomic<int>& turn = turns_[segment.nextRange].segment;
        if (turn.load(std::memory_order_acquire) != segment.number) {
          if (!wait) return;
          uint64_t t0 = __rdtsc();
          WaitForTurn(turn, segment.number);
          uint64_t dt = __rdtsc() - t0;
          if ((nextSegment_.load() & 0xffffffffu) >= (uint64_t)listLength_) waitEnd_ += dt; else waitMid_ += dt;
        }
        const int lastRange = lone_ ? rangesPerWindow_ : segment.nextRange + 1;
        uint64_t a0 = __rdtsc();
        addRuns_(AdditionOf(segment, segment.added, segment.count, segment.nextRange, lastRange));
        uint64_t a1 = __rdtsc();
        addTime_ += a1 - a0; addCount_++;
        if (tr && a1 - a0 > 2000) { if (!trace_[segment.number].firstAdd) trace_[segment.number].firstAdd = a0; trace_[segment.number].lastAdd = a1; trace_[segment.number].touched++; }
        for (int range = segment.nextRange; range < lastRange; ++range) {
          turns_[range].segment.store(segment.number + 1, std::memory_order_release);
          if (!lone_) turns_[range].segment.notify_all();
        }
        segment.nextRange = lastRange;
        wait = false;
      }
      open.head = (open.head + 1) % MaxOpenSegments;
      --open.size;
    }
  }

  static void WaitForTurn(std::atomic<int>& turn, int segment) {
    for (int spin = 0; spin < SpinsBeforeSleeping; ++spin) {
      if (turn.load(std::memory_order_acquire) == segment) return;
      PauseBriefly();
    }
    for (;;) {
      const int seen = turn.load(std::memory_order_acquire);
      if (seen == segment) return;
      turn.wait(seen, std::memory_order_acquire);
    }
  }

  // The window's grains: those ringing on from the window before and those starting in it, merged
  // into queue order.
  void StartWindow(int window) {
    const int32_t* newFirst = batch_.newGrains_.data() + batch_.windowStarts_[window];
    const int32_t* newLast = batch_.newGrains_.data() + batch_.windowStarts_[window + 1];
    const auto listEnd = std::merge(batch_.carried_.begin(), batch_.carried_.end(), newFirst, newLast,
                                    batch_.list_.begin());
    listLength_ = static_cast<int>(listEnd - batch_.list_.begin());
    windowBegin_ = (firstWindow_ + window) * windowLength_;
    if (window == 1 && traceWindow_ < 0) traceWindow_ = windowBegin_;
    nextSegment_.store(0, std::memory_order_relaxed);
    for (RangeTurn& turn : turns_) turn.segment.store(0, std::memory_order_relaxed);
  }

  void KeepRingingGrains() {
    batch_.carriedNext_.clear();
    for (int position = 0; position < listLength_; ++position) {
      if (batch_.runs_[position].continues) batch_.carriedNext_.push_back(batch_.list_[position]);
    }
    batch_.carried_.swap(batch_.carriedNext_);
  }

  GrainBatch& batch_;
  double* const mix_;
  const int windowLength_;
  const int rangeLength_;
  const int rangesPerWindow_;
  const int firstWindow_;
  const int windowCount_;
  const bool lone_;
  const int workerCount_;
  PhaseBarrier barrier_;
  std::vector<StepCount> steps_;
  LaneRunner runLanes_;
  RunAdder addRuns_;
  // Set by worker 0 between two barriers, read by all.
  int listLength_ = 0;
  int windowBegin_ = 0;
  int ringRows_ = 0;
  int segmentGrains_ = 0;
  int shortestSegment_ = 0;
  bool fetchMix_ = false;
  // The next segment's number (high half) and first list position (low half), claimed together.
  alignas(64) std::atomic<uint64_t> nextSegment_{0};
  RangeTurn turns_[MaxGrainRangesPerWindow];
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
    columns_.emplace_back(AllocateLarge<double>(static_cast<size_t>(MaxGrainLanes) * GrainColumnStride));
  }
}

// How the mix is swept. Grains queued one hit after another (Wood, Electric, Fire) start close to the
// grains queued just before them: consecutive segments then add into the same few entries, one after
// the other, so short windows with fine ranges keep many of them adding at once. Grains scattered over
// the whole sound (Swing, Explosion, a rattle) spread every segment over the whole window: there long
// windows with coarse ranges hand fewer mix lines from worker to worker.
GrainBatch::SweepShape GrainBatch::ShapeFor(int workers) const {
  if (workers == 1) return {LoneWindowLength, LoneWindowLength};
  constexpr int BlockLength = 96;
  int64_t spans = 0;
  int blocks = 0;
  const QueuedGrain* grains = pending_.get();
  for (int first = 0; first + BlockLength <= pendingCount_; first += BlockLength * 8) {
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
  return inTimeOrder ? SweepShape{OrderedWindowLength, OrderedRangeLength}
                     : SweepShape{ScatteredWindowLength, ScatteredRangeLength};
}

// Groups the queue by the window each grain starts in, keeping queue order inside each group.
void GrainBatch::SortIntoWindows(int windowLength, int& firstWindow, int& windowCount) {
  const QueuedGrain* grains = pending_.get();
  int lowest = grains[0].offset;
  int highest = 0;
  for (const QueuedGrain& grain : std::span(grains, pendingCount_)) {
    lowest = std::min(lowest, grain.offset);
    highest = std::max(highest, grain.offset + grain.steps);
  }
  firstWindow = lowest / windowLength;
  windowCount = (highest - 1) / windowLength - firstWindow + 1;
  windowStarts_.assign(windowCount + 1, 0);
  for (const QueuedGrain& grain : std::span(grains, pendingCount_)) ++windowStarts_[grain.offset / windowLength - firstWindow + 1];
  for (int window = 0; window < windowCount; ++window) windowStarts_[window + 1] += windowStarts_[window];
  std::vector<int32_t>& fill = carriedNext_;  // free until the sweep starts
  fill.assign(windowStarts_.begin(), windowStarts_.end() - 1);
  for (int index = 0; index < pendingCount_; ++index) {
    newGrains_[fill[grains[index].offset / windowLength - firstWindow]++] = index;
  }
}

uint64_t GrainBatch::Flush(double* mix, WorkerPool& workers, LaneKernel kernel) {
  if (pendingCount_ == 0) return 0;
  uint64_t f0 = __rdtsc();
  const int workerCount = workers.ThreadCount();
  PrepareWorkers(workerCount);
  int firstWindow = 0;
  int windowCount = 0;
  const SweepShape shape = ShapeFor(workerCount);
  int windowLength = shape.windowLength;
  int rangeLength = shape.rangeLength;
  SortIntoWindows(windowLength, firstWindow, windowCount);
  carried_.clear();
  uint64_t f1 = __rdtsc();
  Sweep sweep(*this, mix, workerCount, ResolveLaneKernel(kernel), windowLength, rangeLength, firstWindow, windowCount);
  workers.RunOnAll([&sweep](int worker) { sweep.Work(worker); });
  uint64_t f2 = __rdtsc();
  sweep.DumpTrace();
  if (getenv("KORVANE_PROFILE")) { sweep.Report(); fprintf(stderr, "flush %d grains: sort %.1f sweep %.1f Mcyc\n", pendingCount_, (f1-f0)/1e6, (f2-f1)/1e6); }
  pendingCount_ = 0;
  return sweep.Steps();
}

}  // namespace korvane
