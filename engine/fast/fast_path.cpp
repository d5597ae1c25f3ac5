#include "engine/fast/fast_path.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <new>
#include <system_error>

#include "engine/fast/grain_batch.h"
#include "engine/fast/grain_lanes.h"
#include "engine/fast/grain_policy.h"
#include "engine/fast/rules.h"
#include "engine/fast/worker_pool.h"
#include "engine/render.h"

namespace korvane {

FastPath::FastPath(const FastPathOptions& fastOptions) : options(fastOptions) {}

FastPath::~FastPath() = default;

WorkerPool& Workers(FastPath& fast) {
  if (!fast.workers) {
    if (fast.workersComing) {
      const std::unique_ptr<PoolInTheMaking> coming = std::move(fast.workersComing);
      fast.workers = coming->Take();
    } else {
      fast.workers = std::make_unique<WorkerPool>(fast.options.threads);
    }
  }
  return *fast.workers;
}

namespace {

// Whether the render will have the caller's thread alone: its pool has no threads of its own, or will
// have none.
bool AloneForSure(FastPath& fast) {
  if (fast.workers)
    return fast.workers->ThreadCount() == 1;
  if (fast.workersComing)
    return false;
  if (fast.options.threads > 0)
    return fast.options.threads == 1;
  if (fast.mayHaveThreads < 0)
    fast.mayHaveThreads = MayHaveThreads() ? 1 : 0;
  return fast.mayHaveThreads == 0;
}

PoolFacts PoolFactsOf(FastPath& fast) {
  PoolState state = PoolState::NotMade;
  if (fast.workers)
    state = PoolState::Made;
  else if (fast.workersComing)
    state = fast.workersComing->Ready() ? PoolState::Ready : PoolState::Coming;
  return PoolFacts{state, fast.workersAheadTried, AloneForSure(fast)};
}

// Starts making the pool on a thread of its own (at most once).
void MakeWorkersAhead(FastPath& fast) {
  fast.workersAheadTried = true;
  try {
    fast.workersComing = std::make_unique<PoolInTheMaking>(fast.options.threads);
  } catch (const std::system_error&) {
    // No thread to make them on: Workers makes the pool when it is needed, and reports there.
  }
}

}  // namespace

LaneKernel KernelOf(const FastPath& fast) {
  return ResolveLaneKernel(fast.options.kernel);
}

// [SECTION] The driver's passes

namespace {

// The driver's passes treat every entry on its own (a peak is the same whichever order the entries are
// searched in), so they are cut into ranges the pool's workers share.
constexpr int SharedRangeLength = FastPolicy.passRangeLength;
constexpr int MostRanges = (MixBufferLength + SharedRangeLength - 1) / SharedRangeLength;

}  // namespace

// A light pass over the whole mix takes one thread a fraction of a millisecond: it is shared out only
// among threads that the render has already started for heavier work, and so is a short heavy one.
void ForEachRangeSideBySide(FastPath& fast, int from, int to, const RangeWork& work, bool heavy) {
  const bool threadsStarted = fast.workers && fast.workers->ThreadCount() > 1;
  const bool worthThreads = heavy && to - from >= FastPolicy.heavyEntriesWorthThreads;
  if (to - from <= SharedRangeLength || !(threadsStarted || worthThreads)) {
    work(0, from, to);
    return;
  }
  ShareRanges(Workers(fast), from, to, SharedRangeLength, work);
}

double PeakSideBySide(FastPath& fast, const double* mix, int from, int to, double floor) {
  if (to - from > MostRanges * SharedRangeLength)
    return LargestMagnitude(mix, from, to, floor);
  std::array<double, MostRanges> peaks;
  peaks.fill(floor);
  ForEachRangeSideBySide(fast, from, to, [&](int range, int begin, int end) {
    peaks[range] = LargestMagnitude(mix, begin, end, floor);
  });
  return *std::max_element(peaks.begin(), peaks.end());
}

// [SECTION] Generators and their grains

void GenerateSideBySide(FastPath& fast, Engine& engine, const SoundElement& element,
                        GenerateFunction generate, bool queueGrains) {
  if (!queueGrains) {
    generate(engine, element);
    return;
  }
  if (!fast.grains)
    fast.grains = std::make_unique<GrainBatch>(fast.options.grainQueueCapacity);
  KORVANE_RULE(!fast.grains->enabled);  // one generator at a time
  // A generator that runs out of memory leaves by an exception: its grains are dropped with it.
  struct AbandonUnlessDone {
    GrainBatch& grains;
    bool done = false;
    ~AbandonUnlessDone() {
      if (!done)
        grains.Abandon();
    }
  } guard{*fast.grains};
  fast.grains->enabled = true;
  fast.grains->BeginSound();
  generate(engine, element);
  FlushGrainsSideBySide(fast, engine);
  fast.grains->enabled = false;
  guard.done = true;
}

bool QueueGrainSideBySide(FastPath& fast, Engine& engine, int offset, double amplitude, int drivenSteps,
                          double quietLevel, int steps) {
  GrainBatch* batch = fast.grains.get();
  if (!batch || !batch->enabled)
    return false;
  const Resonator& r = engine.grain;
  // The lanes fold the polarity into the amplitude, which is exact for ±1 only; any other grain runs
  // at once, after everything queued before it.
  if (r.polarity != 1.0 && r.polarity != -1.0) {
    FlushGrainsSideBySide(fast, engine);
    return false;
  }
  double* mix = engine.mixBuffer.data();
  QueuedGrain* place = batch->Reserve();
  if (!place) {
    batch->StartFlush(mix, Workers(fast), KernelOf(fast));
    place = batch->Reserve();
  }
  if (!place) {
    // No memory for the queue: this grain runs at once, after all before it.
    FlushGrainsSideBySide(fast, engine);
    return false;
  }
  *place = QueuedGrain{r.position, r.velocity, r.excitation, r.stiffness, r.damping,  r.polarity,
                       amplitude,  quietLevel, offset,       steps,       drivenSteps};
  batch->Commit();
  const QueueingStep next =
      AfterQueueingGrain(batch->Facts(), PoolFactsOf(fast), engine.renderLength, FastPolicy);
  if (next.makeThreadsAhead)
    MakeWorkersAhead(fast);
  if (next.then == AfterQueueing::RunStretchAlone)
    engine.resonatorSteps += batch->FlushAlone(mix, KernelOf(fast));
  else if (next.then == AfterQueueing::StartOnThreads && Workers(fast).ThreadCount() > 1)
    batch->StartFlush(mix, Workers(fast), KernelOf(fast));
  return true;
}

void FlushGrainsSideBySide(FastPath& fast, Engine& engine) {
  if (!fast.grains || fast.grains->Empty())
    return;
  // A sound of few grains has them all queued by now, and needs no thread of its own.
  if (LastGrainsAlone(fast.grains->Facts(), PoolFactsOf(fast), FastPolicy)) {
    engine.resonatorSteps += fast.grains->FlushAlone(engine.mixBuffer.data(), KernelOf(fast));
    return;
  }
  engine.resonatorSteps += fast.grains->Flush(engine.mixBuffer.data(), Workers(fast), KernelOf(fast));
}

// [SECTION] Effects

namespace {

// The echoes are added range by range of the mix, the ranges side by side: each entry still receives
// its echoes one after the other in the order of the list, with the same products, so the sum is the
// same to the last bit.
constexpr int EchoRangeLength = FastPolicy.echoRangeLength;

}  // namespace

// [SECTION] Hit curves

void BuildHitCurveRemembered(FastPath& fast, CurveShape shape, EnvelopeCurve& curve, int split,
                             double exponent) {
  uint64_t exponentBits = 0;
  std::memcpy(&exponentBits, &exponent, sizeof exponent);
  const auto key = std::make_tuple(shape, split, exponentBits);
  if (const auto found = fast.hitCurves.find(key); found != fast.hitCurves.end()) {
    curve = found->second;
    return;
  }
  if (shape == CurveShape::Bell)
    BuildBellCurve(curve, split, exponent, PowersOf);
  else
    BuildPeakCurve(curve, split, exponent, PowersOf);
  // Enough for every split a generator's hits sweep through (0 … 256) at a few exponents: at most 1 MiB.
  if (fast.hitCurves.size() >= static_cast<size_t>(FastPolicy.mostRememberedCurves))
    return;
  try {
    fast.hitCurves.emplace(key, curve);
  } catch (const std::bad_alloc&) {
    // Not remembered: the next hit with these builds it again.
  }
}

void AddEchoesSideBySide(FastPath& fast, Engine& engine, int span, int taps) {
  const int lastEntry = std::min(OutputCapacity, static_cast<int>(engine.mixBuffer.size()) - 1);
  const TapAddition addition{engine.effectBuffer.data(),
                             engine.mixBuffer.data(),
                             engine.tapOffsets.data(),
                             engine.tapTable.data(),
                             taps,
                             std::min(span, static_cast<int>(engine.effectBuffer.size())),
                             0,
                             0};
  const LaneKernel kernel = KernelOf(fast);
  ShareRanges(Workers(fast), 0, lastEntry + 1, EchoRangeLength, [&](int, int begin, int end) {
    TapAddition part = addition;
    part.begin = begin;
    part.end = end;
    switch (kernel) {
#if KORVANE_X86_LANES
      case LaneKernel::Wide:
        AddTapsWide(part);
        break;
      case LaneKernel::Narrow:
        AddTapsNarrow(part);
        break;
#endif
      default:
        AddTapsScalar(part);
        break;
    }
  });
}

namespace {

constexpr int KeptStride = 136;  // the 129 kept samples of a frame, and room for the kernels' last group

// The transform tables turned on their side, so that the bins of one sample (forward) or the samples
// of one bin (inverse) lie next to each other: [a][b] = DftCos[b][a]. Built once, never changed, by the
// pool's workers a column of the transform tables each (131072 sines and cosines take one thread
// about two milliseconds).
struct ColumnTables {
  std::array<float, DftSize * DftSize> cosine;
  std::array<float, DftSize * DftSize> sine;
};

const ColumnTables& SharedColumnTables(WorkerPool& workers) {
  static const std::unique_ptr<ColumnTables> columns = [&workers] {
    auto built = std::make_unique<ColumnTables>();
    std::atomic<int> nextColumn{0};
    workers.RunOnAll([&](int) {
      for (int a = nextColumn.fetch_add(1); a < DftSize; a = nextColumn.fetch_add(1))
        BuildDftColumn(a, built->sine.data() + a * DftSize, built->cosine.data() + a * DftSize);
    });
    return built;
  }();
  return *columns;
}

}  // namespace

// Frames are transformed in parallel, each on its own; the work on them (the splice, which carries
// each frame's end into the next) then runs through them in order.
void ForEachKeptFrameSideBySide(FastPath& fast, Engine& engine, const EqBinGains& gains,
                                const KeptFrameWork& work) {
  std::array<double, DftSize> binGains;
  for (int i = 0; i < EqBinCount; ++i)
    binGains[i] = binGains[DftSize - 1 - i] = gains[i];
  const ColumnTables& columns = SharedColumnTables(Workers(fast));
  const LaneKernel kernel = KernelOf(fast);
  ZeroedBuffer& keptFrames = fast.scratch;
  if (keptFrames.size() < static_cast<size_t>(EqFrameCount) * KeptStride)
    keptFrames.resize(static_cast<size_t>(EqFrameCount) * KeptStride);

  std::atomic<int> nextFrame{0};
  Workers(fast).RunOnAll([&](int) {
    EqFrame frame;
    for (;;) {
      const int first = nextFrame.fetch_add(FastPolicy.framesPerClaim);
      if (first >= EqFrameCount)
        return;
      for (int index = first; index < std::min(first + FastPolicy.framesPerClaim, EqFrameCount); ++index) {
        ReadEqFrame(engine, index, frame);
        double* kept = keptFrames.data() + static_cast<size_t>(index) * KeptStride;
        // Read by the vector kernels only, which processors other than x86 do not have.
        [[maybe_unused]] const SpectrumFrame spectrum{
            columns.cosine.data(), columns.sine.data(), frame.data(), binGains.data(), kept,
            EqFirstKept,           EqLastKept};
        switch (kernel) {
#if KORVANE_X86_LANES
          case LaneKernel::Wide:
            TransformFrameWide(spectrum);
            break;
          case LaneKernel::Narrow:
            TransformFrameNarrow(spectrum);
            break;
#endif
          default:
            EqKeptSamples(gains, frame, kept);
            break;
        }
      }
    }
  });

  for (int index = 0; index < EqFrameCount; ++index)
    work(index, keptFrames.data() + static_cast<size_t>(index) * KeptStride);
}

}  // namespace korvane
