// Magic: a spell in up to three stages. An orb tone, one struck resonator whose pitch glides down to a
// low floor and rings on; a sprinkle of low struck sparkles over the first half of the element; and a
// drive that bends the whole rendering through the soft saturator.
#include "generators/magic.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <vector>

#include "engine/render.h"
#include "engine/worker_pool.h"
#include "generators/generators.h"

namespace korvane {

namespace {

constexpr double OrbLevel = 0.06;    // the orb is not weighted by any curve
constexpr int OrbStartSpread = 120;  // the orb starts within its first 120 samples
constexpr double OrbQuietLevel = 0.01;
constexpr double MaxOrbDamping = 0.9997;
constexpr double SparkleDamping = 0.995;
constexpr double SparkleQuietLevel = 1.0;
constexpr int SparkleSpectralPeak = 40;         // the sparkle pitch curve rises to 1 at entry 40
constexpr int HighestSparkleFrequency = 14500;  // hertz; sparkles at or above are skipped
constexpr int MinimumRingSamples = 200;         // no grain is judged quiet before this many samples

}  // namespace

MagicPlan PlanMagic(const ElementParams& p, int renderLength) {
  MagicPlan plan;
  plan.writeEnd = std::max(renderLength + TailSamples, MinimumWorkLength);

  plan.orbBase = 40 + ParamFraction(1000, p[2]);
  const double floorStep = 0.003 + ParamFraction(0.007, p[3]);  // radians per sample, about 21 … 70 Hz
  plan.orbFloor = floorStep * floorStep;
  plan.orbDamping = std::min(0.997 + 6.2e-08 * renderLength, MaxOrbDamping);
  plan.orbGlide = plan.orbDamping * 0.999;

  plan.sparklesOn = p[5] != 0;
  plan.sparkleBase = 40 + ParamFraction(150, p[2]);
  plan.sparkleSpread = 1 + ParamFraction(99, p[3]);
  plan.sparkleCount = static_cast<int>(renderLength * 0.0001 * 50);
  plan.sparkleWindow = renderLength / 2;
  plan.sparkleGain = ParamFraction(0.04, p[5]);

  plan.driveOn = p[4] != 0;
  plan.driveExponent = 1 + ParamFraction(39, p[4]);
  return plan;
}

namespace {

struct Orb {
  Resonator resonator;
  int start = 0;
};

Orb DrawOrb(Engine& engine, const MagicPlan& plan) {
  const double frequency = plan.orbBase + RandomUpTo(engine.random, 0.1 * plan.orbBase);
  StartGrain(engine, frequency, plan.orbDamping);
  return {engine.grain, RandomInt(engine.random, OrbStartSpread)};
}

// The pitch falls roughly exponentially (the angular step shrinks by the square root of the glide
// factor per sample) until the stiffness first reaches the floor, then holds.
void RingOrb(Engine& engine, const MagicPlan& plan, Orb& o) {
  Resonator orb = o.resonator;  // stepped in registers: the mix stores cannot touch it
  double* mix = engine.mixBuffer.data();
  int t = 0;
  while (o.start + t < plan.writeEnd) {
    mix[o.start + t] += StepStruck(orb) * OrbLevel;
    ++t;
    if (orb.stiffness > plan.orbFloor)
      orb.stiffness *= plan.orbGlide;
    if (t > MinimumRingSamples && std::fabs(orb.velocity) < OrbQuietLevel &&
        std::fabs(orb.position) < OrbQuietLevel) {
      break;
    }
  }
  o.resonator = orb;
  engine.resonatorSteps += t;
}

struct Sparkle {
  Resonator resonator;
  int start;
  double amplitude;
};

// Steps one sparkle to its end, handing each of its samples to `sample` (entry, value); returns the
// samples it gave.
template <typename SampleSink>
int StepSparkle(Resonator& sparkle, int start, double amplitude, int writeEnd, SampleSink&& sample) {
  int t = 0;
  while (start + t < writeEnd) {
    sample(t, StepStruck(sparkle) * amplitude);
    ++t;
    if (t > MinimumRingSamples && std::fabs(sparkle.velocity) < SparkleQuietLevel &&
        std::fabs(sparkle.position) < SparkleQuietLevel) {
      break;
    }
  }
  return t;
}

// Reseeded, so the sparkles draw the same sequence whatever the orb drew. Ringing a sparkle draws
// nothing, so the draws of all of them may come first.
template <typename SparkleSink>
void DrawSparkles(Engine& engine, const MagicPlan& plan, int32_t seed, SparkleSink&& ring) {
  BuildBellCurve(engine.spectralCurve, SparkleSpectralPeak, 2);
  SeedRandom(engine.random, seed);
  for (int i = 0; i < plan.sparkleCount; ++i) {
    const int frequency = static_cast<int>(plan.sparkleBase + RandomUpTo(engine.random, plan.sparkleSpread));
    if (frequency >= HighestSparkleFrequency)
      continue;
    StartGrain(engine, frequency, SparkleDamping);
    const int start = RandomInt(engine.random, plan.sparkleWindow);
    // The whole-hertz frequency can lie up to 1 Hz below the real base; such a sparkle reads the
    // first entry of the pitch curve, where the bell is silent.
    const double pitchPosition = (frequency - plan.sparkleBase) * 256 / plan.sparkleSpread;
    const double amplitude = CurveAt(engine.spectralCurve, static_cast<long long>(pitchPosition)) *
                             CurveAt(engine.timeCurve, start * 256 / plan.sparkleWindow) * plan.sparkleGain;
    ring(Sparkle{engine.grain, start, amplitude});
  }
}

void RingOrbAndSparkles(Engine& engine, const MagicPlan& plan, int32_t seed) {
  Orb orb = DrawOrb(engine, plan);
  RingOrb(engine, plan, orb);
  engine.grain = orb.resonator;
  if (!plan.sparklesOn)
    return;
  double* mix = engine.mixBuffer.data();
  DrawSparkles(engine, plan, seed, [&](const Sparkle& sparkle) {
    engine.resonatorSteps += StepSparkle(engine.grain, sparkle.start, sparkle.amplitude, plan.writeEnd,
                                         [&](int t, double value) { mix[sparkle.start + t] += value; });
  });
}

// The fast path. The pool's threads ring the sparkles side by side, each into its own memory, while
// this thread rings the orb into the mix; then the mix entries are shared out in ranges, and every
// entry receives the sparkles' samples in the order the sparkles were drawn, after the orb's.
constexpr int SparkleRangeLength = 2048;

struct RungSparkle {
  int worker;  // whose memory holds the samples
  int first;   // where they start there
  int count;
};

void RingOrbAndSparklesSideBySide(Engine& engine, const MagicPlan& plan, int32_t seed) {
  Orb orb = DrawOrb(engine, plan);
  std::vector<Sparkle> sparkles;
  std::vector<RungSparkle> rung;
  if (plan.sparklesOn) {
    sparkles.reserve(static_cast<size_t>(std::max(plan.sparkleCount, 0)));
    DrawSparkles(engine, plan, seed, [&](const Sparkle& sparkle) { sparkles.push_back(sparkle); });
    rung.resize(sparkles.size());
  }

  WorkerPool& workers = FastWorkers(engine);
  std::vector<std::vector<double>>& memory = engine.workerScratch;
  if (memory.size() < static_cast<size_t>(workers.ThreadCount()))
    memory.resize(static_cast<size_t>(workers.ThreadCount()));
  std::atomic<int> nextSparkle{0};
  std::atomic<uint64_t> steps{0};
  Resonator lastRung = engine.grain;
  auto ringSparkles = [&](int worker) {
    std::vector<double>& samples = memory[static_cast<size_t>(worker)];
    size_t used = 0;
    uint64_t taken = 0;
    for (int i = nextSparkle.fetch_add(1); i < static_cast<int>(sparkles.size());
         i = nextSparkle.fetch_add(1)) {
      Sparkle sparkle = sparkles[static_cast<size_t>(i)];
      const size_t longest = static_cast<size_t>(std::max(plan.writeEnd - sparkle.start, 0));
      if (samples.size() < used + longest)
        samples.resize(std::max(used + longest, 2 * samples.size()));
      double* out = samples.data() + used;
      const int count = StepSparkle(sparkle.resonator, sparkle.start, sparkle.amplitude, plan.writeEnd,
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
    RingOrb(engine, plan, orb);
    workers.Wait();
  } else {
    RingOrb(engine, plan, orb);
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

void GenerateMagic(Engine& engine, const SoundElement& element) {
  const ElementParams& p = element.params;
  const MagicPlan plan = PlanMagic(p, engine.renderLength);
  BuildPeakCurve(engine.timeCurve, 0, 1);  // falling only: sparkles fade over the first half
  SeedRandom(engine.random, p[1]);
  if (engine.fastRender) {
    RingOrbAndSparklesSideBySide(engine, plan, p[1]);
  } else {
    RingOrbAndSparkles(engine, plan, p[1]);
  }
  // The saturator leaves the rendering normalised to at most 1; the driver normalises it again.
  if (plan.driveOn)
    SoftSaturate(engine, 0, plan.writeEnd, plan.driveExponent);
}

}  // namespace korvane
