#include "engine/grain_batch.h"

#include <algorithm>
#include <cmath>

#include "engine/worker_pool.h"

namespace korvane {

namespace {

constexpr size_t PendingCapacity = 65536;        // grains queued before they are run
constexpr int64_t ArenaDoublesPerWorker = 262144;  // 2 MiB of finished grain samples per worker
constexpr int GrainsPerClaim = 64;                // grains a worker takes from the batch at once
constexpr int MixRangeLength = 2048;              // mix entries one worker adds up at once
constexpr int OutputCeiling = 1 << 30;

// The reference stepping of one grain, for the grains that outgrew their lane: the samples of steps
// first … last − 1 are added to mix entries offset + first … .
void AddSteppedGrain(const QueuedGrain& grain, double* mix, int first, int last) {
  Resonator r = grain.resonator;
  const int end = std::min(last, grain.steps);
  int t = 0;
  while (t < end) {
    const bool driven = t < grain.drivenSteps;
    const double sample = driven ? StepDriven(r) : StepFree(r);
    if (t >= first) mix[grain.offset + t] += sample * grain.amplitude;
    ++t;
    if (!driven && std::fabs(r.velocity) < grain.quietLevel && std::fabs(r.position) < grain.quietLevel) return;
  }
}

}  // namespace

bool ProcessorHasWideLanes() {
  static const bool wide = __builtin_cpu_supports("avx2");
  return wide;
}

GrainBatch::GrainBatch() : pool_(std::make_unique<WorkerPool>()) {
  pending_.reserve(PendingCapacity);
  spaces_.resize(pool_->ThreadCount());
  for (WorkerSpace& space : spaces_) {
    space.arena.resize(ArenaDoublesPerWorker);
    space.lanes.resize(MaxLanes * static_cast<size_t>(LaneCapacity));
  }
  runs_.resize(PendingCapacity);
}

GrainBatch::~GrainBatch() = default;

int GrainBatch::ThreadCount() const { return pool_->ThreadCount(); }

bool GrainBatch::Queue(const QueuedGrain& grain) {
  if (pending_.size() >= PendingCapacity) return false;
  pending_.push_back(grain);
  return true;
}

void GrainBatch::Flush(double* mix) {
  // Queue() never grows the list past its capacity: the grain procedure flushes when it is full.
  int first = 0;
  const int count = static_cast<int>(pending_.size());
  while (first < count) {
    int end = count;
    RunBatch(mix, first, end);
    first = end;
  }
  pending_.clear();
}

// Steps grains first … end − 1 into the workers' arenas, as many as fit, and adds the completed prefix
// into the mix in queue order; `end` comes back as the first grain not yet added.
void GrainBatch::RunBatch(double* mix, int first, int& end) {
  const int requestedEnd = end;
  std::atomic<int> nextClaim{first};
  std::atomic<int> limit{requestedEnd};
  const Kernel kernel = kernel_ == Kernel::Automatic
                            ? (ProcessorHasWideLanes() ? Kernel::Wide : Kernel::Narrow)
                            : kernel_;

  pool_->RunOnAll([&](int worker) {
    WorkerSpace& space = spaces_[worker];
    int64_t used = 0;
    for (;;) {
      const int claim = nextClaim.fetch_add(GrainsPerClaim);
      if (claim >= limit.load()) return;
      const int count = std::min(GrainsPerClaim, requestedEnd - claim);
      LaneWork work{pending_.data() + claim, count, runs_.data() + claim, space.arena.data() + used,
                    ArenaDoublesPerWorker - used, space.lanes.data()};
      int completed = 0;
      switch (kernel) {
        case Kernel::Wide: completed = RunGrainLanesWide(work); break;
        case Kernel::Narrow: completed = RunGrainLanesNarrow(work); break;
        default: completed = RunGrainLanesScalar(work); break;
      }
      for (int g = claim; g < claim + completed; ++g) used += runs_[g].length;
      if (completed < count) {
        // The arena is full: the batch ends at the first grain this worker could not run.
        int current = limit.load();
        while (claim + completed < current && !limit.compare_exchange_weak(current, claim + completed)) {
        }
        return;
      }
    }
  });
  end = limit.load();

  int lowest = OutputCeiling;
  int highest = 0;
  for (int g = first; g < end; ++g) {
    lowest = std::min(lowest, pending_[g].offset);
    highest = std::max(highest, pending_[g].offset + pending_[g].steps);
  }
  if (lowest >= highest) return;
  std::atomic<int> nextRange{lowest};
  pool_->RunOnAll([&](int) {
    for (;;) {
      const int rangeStart = nextRange.fetch_add(MixRangeLength);
      if (rangeStart >= highest) return;
      const int rangeEnd = std::min(rangeStart + MixRangeLength, highest);
      for (int g = first; g < end; ++g) {
        const QueuedGrain& grain = pending_[g];
        if (grain.offset >= rangeEnd || grain.offset + grain.steps <= rangeStart) continue;
        const GrainRun& run = runs_[g];
        if (!run.samples) {
          AddSteppedGrain(grain, mix, std::max(0, rangeStart - grain.offset), rangeEnd - grain.offset);
          continue;
        }
        const int from = std::max(rangeStart, run.offset);
        const int to = std::min(rangeEnd, run.offset + run.length);
        const double* samples = run.samples;
        for (int j = from; j < to; ++j) mix[j] += samples[j - run.offset];
      }
    }
  });
}

}  // namespace korvane
