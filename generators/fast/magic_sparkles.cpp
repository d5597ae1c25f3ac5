// Magic's sparkles side by side. This thread rings the orb into the mix, and the first sparkles after
// it; the pool's threads ring the rest, each into its own memory, and then the mix entries are shared
// out in ranges, every entry receiving those sparkles' samples in the order they were drawn.
#include <algorithm>
#include <atomic>
#include <vector>

#include "engine/fast/fast_path.h"
#include "engine/fast/worker_pool.h"
#include "generators/fast/side_by_side.h"
#include "generators/magic.h"

namespace korvane {

namespace {

constexpr int SparkleRangeLength = 2048;
// This thread rings about two hundred million sparkle samples a second, and a fresh process takes a
// millisecond or two to start its threads: the sparkles ring on this thread until they have rung this
// many samples, and only those after share the threads.
constexpr int64_t SparkleStepsBeforeThreads = 400'000;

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
  RingMagicOrb(engine, plan, orb);
  engine.grain = orb.resonator;

  // The first sparkles ring straight into the mix, in the order they were drawn, as the reference
  // rings them all; all of them where the pool has one thread.
  FastPath& fast = *engine.fast;
  double* mix = engine.mixBuffer.data();
  const int sparkleCount = static_cast<int>(sparkles.size());
  int first = 0;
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
  while (first < sparkleCount &&
         (rungHere < SparkleStepsBeforeThreads || (fast.workers && fast.workers->ThreadCount() == 1)))
    ringHere();
  if (first == sparkleCount)
    return;
  WorkerPool& workers = Workers(fast);
  if (workers.ThreadCount() == 1) {
    while (first < sparkleCount)
      ringHere();
    return;
  }

  // The rest: every worker rings sparkles into memory of its own, then the mix entries are shared out
  // in ranges, and each entry takes their samples in the sparkles' order.
  std::vector<RungSparkle> rung(sparkles.size());
  std::vector<ZeroedBuffer>& memory = fast.workerScratch;
  if (memory.size() < static_cast<size_t>(workers.ThreadCount()))
    memory.resize(static_cast<size_t>(workers.ThreadCount()));
  std::atomic<int> nextSparkle{first};
  std::atomic<uint64_t> steps{0};
  Resonator lastRung = engine.grain;
  workers.RunOnAll([&](int worker) {
    ZeroedBuffer& samples = memory[static_cast<size_t>(worker)];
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
  });
  engine.resonatorSteps += steps.load();
  engine.grain = lastRung;

  ShareRanges(workers, 0, plan.writeEnd, SparkleRangeLength, [&](int, int begin, int end) {
    for (int i = first; i < sparkleCount; ++i) {
      const int start = sparkles[static_cast<size_t>(i)].start;
      const int from = std::max(begin, start);
      const int to = std::min(end, start + rung[static_cast<size_t>(i)].count);
      const double* samples = memory[static_cast<size_t>(rung[static_cast<size_t>(i)].worker)].data() +
                              rung[static_cast<size_t>(i)].first;
      for (int j = from; j < to; ++j)
        mix[j] += samples[j - start];
    }
  });
}

}  // namespace

void GenerateMagicSideBySide(Engine& engine, const SoundElement& element) {
  GenerateMagicWith(engine, element, RingOrbAndSparklesSideBySide);
}

}  // namespace korvane
