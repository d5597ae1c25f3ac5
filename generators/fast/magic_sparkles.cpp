// Magic's sparkles side by side. The pool's threads ring the sparkles, each into its own memory, while
// this thread rings the orb into the mix; then the mix entries are shared out in ranges, and every
// entry receives the sparkles' samples in the order the sparkles were drawn, after the orb's.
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

struct RungSparkle {
  int worker;  // whose memory holds the samples
  int first;   // where they start there
  int count;
};

void RingOrbAndSparklesSideBySide(Engine& engine, const MagicPlan& plan, int32_t seed) {
  MagicOrb orb = DrawMagicOrb(engine, plan);
  std::vector<MagicSparkle> sparkles;
  std::vector<RungSparkle> rung;
  if (plan.sparklesOn) {
    sparkles.reserve(static_cast<size_t>(std::max(plan.sparkleCount, 0)));
    DrawMagicSparkles(engine, plan, seed, [&](const MagicSparkle& sparkle) { sparkles.push_back(sparkle); });
    rung.resize(sparkles.size());
  }

  FastPath& fast = *engine.fast;
  WorkerPool& workers = Workers(fast);
  std::vector<ZeroedBuffer>& memory = fast.workerScratch;
  if (memory.size() < static_cast<size_t>(workers.ThreadCount()))
    memory.resize(static_cast<size_t>(workers.ThreadCount()));
  std::atomic<int> nextSparkle{0};
  std::atomic<uint64_t> steps{0};
  Resonator lastRung = engine.grain;
  auto ringSparkles = [&](int worker) {
    ZeroedBuffer& samples = memory[static_cast<size_t>(worker)];
    size_t used = 0;
    uint64_t taken = 0;
    for (int i = nextSparkle.fetch_add(1); i < static_cast<int>(sparkles.size());
         i = nextSparkle.fetch_add(1)) {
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
      if (i + 1 == static_cast<int>(sparkles.size()))
        lastRung = sparkle.resonator;
    }
    steps.fetch_add(taken, std::memory_order_relaxed);
  };
  if (workers.ThreadCount() > 1) {
    workers.Start(ringSparkles);
    RingMagicOrb(engine, plan, orb);
    workers.Wait();
  } else {
    RingMagicOrb(engine, plan, orb);
    ringSparkles(0);
  }
  engine.resonatorSteps += steps.load();
  engine.grain = sparkles.empty() ? orb.resonator : lastRung;
  if (sparkles.empty())
    return;

  double* mix = engine.mixBuffer.data();
  ShareRanges(workers, 0, plan.writeEnd, SparkleRangeLength, [&](int, int begin, int end) {
    for (size_t i = 0; i < sparkles.size(); ++i) {
      const int start = sparkles[i].start;
      const int from = std::max(begin, start);
      const int to = std::min(end, start + rung[i].count);
      const double* samples = memory[static_cast<size_t>(rung[i].worker)].data() + rung[i].first;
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
