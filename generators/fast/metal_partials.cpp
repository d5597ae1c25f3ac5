// Metal's partials side by side. Each partial depends only on its own resonator and on its own stretch
// of the random sequence, which is found by counting the draws the partials before it make. A thread
// rings partials four at a time, sample by sample, so that their chains of dependent steps overlap.
// Alone, it rings them so straight into the mix; on the workers, window by window, each worker rings
// groups of four into buffers of their own, then the window is added into the mix range by range, every
// entry taking the partials in their order.
#include <algorithm>
#include <atomic>
#include <vector>

#include "engine/fast/fast_path.h"
#include "engine/fast/fast_policy.h"
#include "engine/fast/worker_pool.h"
#include "engine/render_path.h"
#include "generators/fast/side_by_side.h"

namespace korvane {

namespace {

// A partial that rings, as it stands at the start of a window: its place in the table, its resonator
// and its random state.
struct RingingPartial {
  int index;
  int start;  // the sample its excitation begins at
  Resonator resonator;
  RandomState random;
};

// Sets the partial up as RingMetalPartials does and draws its start.
RingingPartial StartPartial(const Engine& engine, const MetalPartials& partials, int index,
                            RandomState random) {
  RingingPartial ringing;
  ringing.index = index;
  ringing.resonator = MetalPartialResonator(engine.tables, partials, index);
  ringing.start = RandomInt(random, LatestMetalPartialStart);
  ringing.random = random;
  return ringing;
}

// Every partial that rings, in order, each with its random state where its start is drawn; the engine's
// random state is left where the last of them leaves it. Each draws its start, then once per non-zero
// excitation sample from its start on. Starts lie below LatestMetalPartialStart, so the counts before
// it are all that is needed.
int StartPartials(Engine& engine, const MetalPartials& partials, RingingPartial* ringing) {
  const int renderLength = engine.renderLength;
  const double* excitation = engine.effectBuffer.data();
  int excited = 0;
  for (int j = 0; j < renderLength; ++j)
    excited += excitation[j] != 0;
  int excitedBefore[LatestMetalPartialStart + 1];
  excitedBefore[0] = 0;
  for (int j = 0; j < LatestMetalPartialStart; ++j) {
    excitedBefore[j + 1] = excitedBefore[j] + (j < renderLength && excitation[j] != 0);
  }
  int ringingCount = 0;
  for (int i = 0; i < partials.count; ++i) {
    if (partials.frequency[i] >= HighestMetalFrequency)
      continue;
    RingingPartial& partial = ringing[ringingCount++];
    partial = StartPartial(engine, partials, i, engine.random);
    engine.random =
        AdvanceRandom(partial.random, static_cast<uint64_t>(excited - excitedBefore[partial.start]));
    if (partial.start < renderLength)
      engine.resonatorSteps += renderLength - partial.start;
  }
  return ringingCount;
}

// Samples first … last − 1 of one partial, each handed to sink(j, sample), exactly as
// RingMetalPartials steps them. The state is stepped in locals: the stores of samples could otherwise
// be taken to change it.
template <typename Sink>
void RingPartial(const Engine& engine, const MetalPartials& partials, RingingPartial& ringing,
                 int sparsityOdds, int first, int last, Sink&& sink) {
  Resonator partial = ringing.resonator;
  RandomState random = ringing.random;
  RingMetalPartial(partial, random, engine.effectBuffer.data(), partials.amplitude[ringing.index],
                   sparsityOdds, partials.count == 1, first, last, sink);
  ringing.resonator = partial;
  ringing.random = random;
}

// N partials of a sound of several, samples first … last − 1 of each, stepped sample by sample side by
// side; out(p, j, sample) takes the N samples of entry j in the partials' order. Each partial steps
// and draws exactly as RingMetalPartial has it. The loops over the partials are unrolled, so that
// their states stay in registers rather than in an array in memory.
template <int N, typename Out>
void RingPartialsTogether(const Engine& engine, const MetalPartials& partials, RingingPartial* ringing,
                          int sparsityOdds, int first, int last, Out& out) {
  const double* excitation = engine.effectBuffer.data();
  Resonator resonator[N];
  RandomState random[N];
  double amplitude[N];
  for (int p = 0; p < N; ++p) {
    resonator[p] = ringing[p].resonator;
    random[p] = ringing[p].random;
    amplitude[p] = partials.amplitude[ringing[p].index];
  }
  for (int j = first; j < last; ++j) {
    double samples[N];
#pragma GCC unroll 4
    for (int p = 0; p < N; ++p) {
      if (excitation[j] != 0 && RandomInt(random[p], sparsityOdds) == 0)
        resonator[p].excitation = resonator[p].excitation + excitation[j] * amplitude[p];
      samples[p] = StepStruck(resonator[p]);
    }
#pragma GCC unroll 4
    for (int p = 0; p < N; ++p)
      out(p, j, samples[p]);
  }
  for (int p = 0; p < N; ++p) {
    ringing[p].resonator = resonator[p];
    ringing[p].random = random[p];
  }
}

constexpr int PartialsTogether = 4;

// Partials ringing[0 … count − 1] (at most PartialsTogether, of a sound of several) from
// max(from, start) to last. Each rings alone up to the latest of their first samples, then all
// together; out(p, j, sample) takes partial p's sample for entry j, for each entry in the partials'
// order.
template <typename Out>
void RingGroup(const Engine& engine, const MetalPartials& partials, RingingPartial* ringing, int count,
               int sparsityOdds, int from, int last, Out&& out) {
  int together = from;
  for (int p = 0; p < count; ++p)
    together = std::max(together, std::min(ringing[p].start, last));
  for (int p = 0; p < count; ++p) {
    const int first = std::max(from, ringing[p].start);
    if (first < together)
      RingPartial(engine, partials, ringing[p], sparsityOdds, first, together,
                  [&out, p](int j, double sample) { out(p, j, sample); });
  }
  if (together >= last)
    return;
  switch (count) {
    case 4:
      return RingPartialsTogether<4>(engine, partials, ringing, sparsityOdds, together, last, out);
    case 3:
      return RingPartialsTogether<3>(engine, partials, ringing, sparsityOdds, together, last, out);
    case 2:
      return RingPartialsTogether<2>(engine, partials, ringing, sparsityOdds, together, last, out);
    default:
      return RingPartialsTogether<1>(engine, partials, ringing, sparsityOdds, together, last, out);
  }
}

constexpr int PartialWindowLength = FastPolicy.partialWindowLength;
// One thread rings about four hundred million partial samples a second: fewer than this take it
// about 2 ms.
constexpr int64_t PartialStepsWorthThreads = FastPolicy.partialStepsWorthThreads;
constexpr int PartialRangeLength = FastPolicy.partialRangeLength;

// Window after window, every group of partials rings its part into buffers of its own; the window is
// then added range by range in parallel, every entry taking the partials in their order.
void RingPartialsInWindows(Engine& engine, const MetalPartials& partials, RingingPartial* ringing,
                           int ringingCount, int sparsityOdds) {
  FastPath& fast = *engine.fast;
  const int renderLength = engine.renderLength;
  double* mix = engine.mixBuffer.data();
  ZeroedBuffer& buffers = fast.scratch;
  if (buffers.size() < static_cast<size_t>(ringingCount) * PartialWindowLength)
    buffers.resize(static_cast<size_t>(ringingCount) * PartialWindowLength);
  WorkerPool& workers = Workers(fast);
  PhaseBarrier barrier(workers.ThreadCount());
  std::atomic<int> nextGroup{0};
  std::atomic<int> nextRange{0};
  workers.RunOnAll([&](int worker) {
    for (int windowBegin = 0; windowBegin < renderLength; windowBegin += PartialWindowLength) {
      const int windowEnd = std::min(windowBegin + PartialWindowLength, renderLength);
      for (int group = nextGroup.fetch_add(PartialsTogether); group < ringingCount;
           group = nextGroup.fetch_add(PartialsTogether)) {
        double* groupBuffers = buffers.data() + static_cast<size_t>(group) * PartialWindowLength;
        RingGroup(engine, partials, ringing + group, std::min(PartialsTogether, ringingCount - group),
                  sparsityOdds, windowBegin, windowEnd,
                  [groupBuffers, windowBegin](int p, int j, double sample) {
                    groupBuffers[static_cast<size_t>(p) * PartialWindowLength + (j - windowBegin)] = sample;
                  });
      }
      barrier.Wait();
      for (int range = nextRange.fetch_add(1); windowBegin + range * PartialRangeLength < windowEnd;
           range = nextRange.fetch_add(1)) {
        const int begin = windowBegin + range * PartialRangeLength;
        const int end = std::min(begin + PartialRangeLength, windowEnd);
        for (int p = 0; p < ringingCount; ++p) {
          const double* samples = buffers.data() + static_cast<size_t>(p) * PartialWindowLength;
          for (int j = std::max(begin, ringing[p].start); j < end; ++j)
            mix[j] += samples[j - windowBegin];
        }
      }
      barrier.Wait();
      if (worker == 0) {
        nextGroup.store(0);
        nextRange.store(0);
      }
      barrier.Wait();
    }
  });
}

}  // namespace

void RingMetalPartialsSideBySide(Engine& engine, const MetalPartials& partials, int sparsityOdds) {
  FlushGrains(engine);
  FastPath& fast = *engine.fast;
  // A single partial is a sine of its own (StepPartial), with nothing to ring beside it.
  if (partials.count == 1) {
    RingMetalPartials(engine, partials, sparsityOdds);
    return;
  }
  const int renderLength = engine.renderLength;
  RingingPartial ringing[MaxMetalPartials];
  const int ringingCount = StartPartials(engine, partials, ringing);
  if (ringingCount == 0 || renderLength <= 0)
    return;
  double* mix = engine.mixBuffer.data();

  // Alone, a worker gains nothing from the windows: every group rings straight into the mix, one after
  // the other, so every entry still takes the partials in their order. So does a sound of a few short
  // partials, which one thread rings in less time than starting the threads takes.
  const bool fewSteps =
      static_cast<int64_t>(partials.count) * engine.renderLength <= PartialStepsWorthThreads;
  if ((!fast.workers && fewSteps) || Workers(fast).ThreadCount() == 1) {
    for (int group = 0; group < ringingCount; group += PartialsTogether) {
      RingGroup(engine, partials, ringing + group, std::min(PartialsTogether, ringingCount - group),
                sparsityOdds, 0, renderLength, [mix](int, int j, double sample) { mix[j] += sample; });
    }
    return;
  }

  RingPartialsInWindows(engine, partials, ringing, ringingCount, sparsityOdds);
}

void GenerateMetalSideBySide(Engine& engine, const SoundElement& element) {
  GenerateMetalWith(engine, element, RingMetalPartialsSideBySide);
}

}  // namespace korvane
