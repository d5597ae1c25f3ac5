// Metal's partials side by side. Each partial depends only on its own resonator and on its own stretch
// of the random sequence, which is found by counting the draws the partials before it make. Window by
// window, the workers ring the partials into buffers of their own, then add the window into the mix
// range by range, every entry taking the partials in their order.
#include <algorithm>
#include <atomic>
#include <vector>

#include "engine/fast/fast_path.h"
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

// Samples first … last − 1 of one partial into samples[0 …], exactly as RingMetalPartials steps them.
// The state is stepped in locals: the stores of samples could otherwise be taken to change it.
void RingPartial(const Engine& engine, const MetalPartials& partials, RingingPartial& ringing,
                 int sparsityOdds, int first, int last, double* samples) {
  Resonator partial = ringing.resonator;
  RandomState random = ringing.random;
  RingMetalPartial(partial, random, engine.effectBuffer.data(), partials.amplitude[ringing.index],
                   sparsityOdds, partials.count == 1, first, last,
                   [samples, first](int j, double sample) { samples[j - first] = sample; });
  ringing.resonator = partial;
  ringing.random = random;
}

constexpr int PartialWindowLength = 16384;  // samples every partial rings before the window is added
// One thread rings about four hundred million partial samples a second: fewer than this take it
// about 2 ms.
constexpr int64_t PartialStepsWorthThreads = 1'000'000;
constexpr int PartialRangeLength = 512;  // mix entries one worker adds the window's partials into at once

}  // namespace

void RingMetalPartialsSideBySide(Engine& engine, const MetalPartials& partials, int sparsityOdds) {
  FlushGrains(engine);
  FastPath& fast = *engine.fast;
  // Alone, a worker gains nothing from the windows: every partial rings straight into the mix. So
  // does a sound of a few short partials, which one thread rings in less time than starting the
  // threads takes.
  const bool fewSteps =
      static_cast<int64_t>(partials.count) * engine.renderLength <= PartialStepsWorthThreads;
  if ((!fast.workers && fewSteps) || Workers(fast).ThreadCount() == 1) {
    RingMetalPartials(engine, partials, sparsityOdds);
    return;
  }
  const int renderLength = engine.renderLength;
  const double* excitation = engine.effectBuffer.data();

  // Each ringing partial draws its start, then once per non-zero excitation sample from its start on.
  // Starts lie below LatestMetalPartialStart, so the counts before it are all that is needed.
  int excited = 0;
  for (int j = 0; j < renderLength; ++j)
    excited += excitation[j] != 0;
  int excitedBefore[LatestMetalPartialStart + 1];
  excitedBefore[0] = 0;
  for (int j = 0; j < LatestMetalPartialStart; ++j) {
    excitedBefore[j + 1] = excitedBefore[j] + (j < renderLength && excitation[j] != 0);
  }
  RingingPartial ringing[MaxMetalPartials];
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
  if (ringingCount == 0 || renderLength <= 0)
    return;

  // Window after window, every partial rings its part into its own buffer; the window is then added
  // range by range in parallel, every entry taking the partials in their order.
  ZeroedBuffer& buffers = fast.scratch;
  if (buffers.size() < static_cast<size_t>(ringingCount) * PartialWindowLength)
    buffers.resize(static_cast<size_t>(ringingCount) * PartialWindowLength);
  WorkerPool& workers = Workers(fast);
  PhaseBarrier barrier(workers.ThreadCount());
  std::atomic<int> nextPartial{0};
  std::atomic<int> nextRange{0};
  double* mix = engine.mixBuffer.data();
  workers.RunOnAll([&](int worker) {
    for (int windowBegin = 0; windowBegin < renderLength; windowBegin += PartialWindowLength) {
      const int windowEnd = std::min(windowBegin + PartialWindowLength, renderLength);
      for (int p = nextPartial.fetch_add(1); p < ringingCount; p = nextPartial.fetch_add(1)) {
        RingingPartial& partial = ringing[p];
        const int first = std::max(windowBegin, partial.start);
        if (first < windowEnd) {
          RingPartial(engine, partials, partial, sparsityOdds, first, windowEnd,
                      buffers.data() + static_cast<size_t>(p) * PartialWindowLength + (first - windowBegin));
        }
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
        nextPartial.store(0);
        nextRange.store(0);
      }
      barrier.Wait();
    }
  });
}

void GenerateMetalSideBySide(Engine& engine, const SoundElement& element) {
  GenerateMetalWith(engine, element, RingMetalPartialsSideBySide);
}

}  // namespace korvane
