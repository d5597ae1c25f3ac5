// Magic's sparkles side by side. The pool's threads ring the sparkles, each into its own memory, while
// this thread rings the orb into the mix; then the mix entries are shared out in ranges, and every
// entry receives the sparkles' samples in the order the sparkles were drawn, after the orb's. Before
// the threads are started, this thread rings the orb and the first sparkles, and the threads only
// the rest.
#include <algorithm>
#include <atomic>
#include <vector>

#include "engine/fast/fast_path.h"
#include "engine/fast/fast_policy.h"
#include "engine/fast/worker_pool.h"
#include "generators/fast/side_by_side.h"
#include "generators/magic.h"

namespace korvane {

namespace {

constexpr int SparkleRangeLength = FastPolicy.sparkleRangeLength;
// This thread rings about two hundred million sparkle samples a second, and a fresh process takes a
// millisecond or two to start its threads: the sparkles ring on this thread until they have rung this
// many samples, and only those after share the threads.
constexpr int64_t SparkleStepsBeforeThreads = FastPolicy.sparkleStepsBeforeThreads;

struct RungSparkle {
  int worker;  // whose memory holds the samples
  int first;   // where they start there
  int count;
};

void RingOrbAndSparklesSideBySide(Engine& engine, const MagicPlan& plan, int32_t seed) {
  MagicOrb orb = DrawMagicOrb(engine, plan);
  std::vector<MagicSparkle> sparkles;
  if (plan.sparklesOn) {
    sparkles.reserve(static_cast<size_t>(std::max(plan.sparkleCount, 0)));
    DrawMagicSparkles(engine, plan, seed, [&](const MagicSparkle& sparkle) { sparkles.push_back(sparkle); });
  }
  FastPath& fast = *engine.fast;
  double* mix = engine.mixBuffer.data();
  const int sparkleCount = static_cast<int>(sparkles.size());
  int first = 0;  // the sparkles before it are in the mix

  // Sparkles first … on the workers: each rings sparkles into memory of its own; then the mix entries
  // are shared out in ranges, and each entry takes their samples in the sparkles' order.
  std::vector<RungSparkle> rung(sparkles.size());
  std::atomic<int> nextSparkle{0};
  std::atomic<uint64_t> steps{0};
  Resonator lastRung{};
  const auto ringIntoMemory = [&](int worker) {
    ZeroedBuffer& samples = fast.workerScratch[static_cast<size_t>(worker)];
    size_t used = 0;
    uint64_t taken = 0;
    for (int i = nextSparkle.fetch_add(1); i < sparkleCount; i = nextSparkle.fetch_add(1)) {
      MagicSparkle sparkle = sparkles[static_cast<size_t>(i)];
      const size_t longest = static_cast<size_t>(std::max(plan.writeEnd - sparkle.start, 0));
      if (samples.size() < used + longest)
        samples.resize(std::max(used + longest, 2 * samples.size()));
      double* out = samples.data() + used;
      const int count = StepMagicSparkle(sparkle.resonator, sparkle.start, sparkle.amplitude, plan.writeEnd,
                                         [out](int t, double value) { out[t] = value; });
      rung[static_cast<size_t>(i)] = {worker, static_cast<int>(used), count};
      used += static_cast<size_t>(count);
      taken += static_cast<uint64_t>(count);
      if (i + 1 == sparkleCount)
        lastRung = sparkle.resonator;
    }
    steps.fetch_add(taken, std::memory_order_relaxed);
  };
  const auto ringOnWorkers = [&](WorkerPool& workers, bool orbMeanwhile) {
    if (fast.workerScratch.size() < static_cast<size_t>(workers.ThreadCount()))
      fast.workerScratch.resize(static_cast<size_t>(workers.ThreadCount()));
    nextSparkle.store(first);
    if (orbMeanwhile) {
      workers.Start(ringIntoMemory);
      RingMagicOrb(engine, plan, orb);
      workers.Wait();
    } else {
      workers.RunOnAll(ringIntoMemory);
    }
    engine.resonatorSteps += steps.load();
    engine.grain = first < sparkleCount ? lastRung : orb.resonator;
    if (first == sparkleCount)
      return;
    ShareRanges(workers, 0, plan.writeEnd, SparkleRangeLength, [&](int, int begin, int end) {
      for (int i = first; i < sparkleCount; ++i) {
        const RungSparkle& samples = rung[static_cast<size_t>(i)];
        const int start = sparkles[static_cast<size_t>(i)].start;
        const int from = std::max(begin, start);
        const int to = std::min(end, start + samples.count);
        const double* rungSamples =
            fast.workerScratch[static_cast<size_t>(samples.worker)].data() + samples.first;
        for (int j = from; j < to; ++j)
          mix[j] += rungSamples[j - start];
      }
    });
  };

  // Threads started before ring every sparkle while this thread rings the orb.
  if (fast.workers && fast.workers->ThreadCount() > 1) {
    ringOnWorkers(*fast.workers, true);
    return;
  }

  // Else the orb rings first, then the first sparkles straight into the mix, in the order they were
  // drawn, as the reference rings them all; all of them where the pool has one thread.
  RingMagicOrb(engine, plan, orb);
  engine.grain = orb.resonator;
  int64_t rungHere = 0;
  const auto ringHere = [&] {
    // Stepped in locals: the mix's stores could otherwise be taken to change the sparkle.
    const MagicSparkle& sparkle = sparkles[static_cast<size_t>(first++)];
    Resonator resonator = sparkle.resonator;
    double* const out = mix + sparkle.start;
    const int count = StepMagicSparkle(resonator, sparkle.start, sparkle.amplitude, plan.writeEnd,
                                       [out](int t, double value) { out[t] += value; });
    engine.resonatorSteps += count;
    rungHere += count;
    engine.grain = resonator;
  };
  while (first < sparkleCount && (rungHere < SparkleStepsBeforeThreads || fast.workers))
    ringHere();
  if (first == sparkleCount)
    return;
  WorkerPool& workers = Workers(fast);
  if (workers.ThreadCount() == 1) {
    while (first < sparkleCount)
      ringHere();
    return;
  }
  ringOnWorkers(workers, false);
}

}  // namespace

void GenerateMagicSideBySide(Engine& engine, const SoundElement& element) {
  GenerateMagicWith(engine, element, RingOrbAndSparklesSideBySide);
}

}  // namespace korvane
