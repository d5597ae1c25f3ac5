// Magic: a spell in up to three stages. An orb tone, one struck resonator whose pitch glides down to a
// low floor and rings on; a sprinkle of low struck sparkles over the first half of the element; and a
// drive that bends the whole rendering through the soft saturator.
#include "generators/magic.h"

#include <algorithm>
#include <cmath>

#include "engine/render.h"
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

// The pitch falls roughly exponentially (the angular step shrinks by the square root of the glide
// factor per sample) until the stiffness first reaches the floor, then holds.
void RingOrb(Engine& engine, const MagicPlan& plan) {
  const double frequency = plan.orbBase + RandomUpTo(engine.random, 0.1 * plan.orbBase);
  StartGrain(engine, frequency, plan.orbDamping);
  const int start = RandomInt(engine.random, OrbStartSpread);
  Resonator& orb = engine.grain;
  double* mix = engine.mixBuffer.data();
  int t = 0;
  while (start + t < plan.writeEnd) {
    mix[start + t] += StepStruck(orb) * OrbLevel;
    ++t;
    if (orb.stiffness > plan.orbFloor)
      orb.stiffness *= plan.orbGlide;
    if (t > MinimumRingSamples && std::fabs(orb.velocity) < OrbQuietLevel &&
        std::fabs(orb.position) < OrbQuietLevel) {
      break;
    }
  }
  engine.resonatorSteps += t;
}

void RingSparkle(Engine& engine, const MagicPlan& plan, int start, double amplitude) {
  Resonator& sparkle = engine.grain;
  double* mix = engine.mixBuffer.data();
  int t = 0;
  while (start + t < plan.writeEnd) {
    mix[start + t] += StepStruck(sparkle) * amplitude;
    ++t;
    if (t > MinimumRingSamples && std::fabs(sparkle.velocity) < SparkleQuietLevel &&
        std::fabs(sparkle.position) < SparkleQuietLevel) {
      break;
    }
  }
  engine.resonatorSteps += t;
}

// Reseeded, so the sparkles draw the same sequence whatever the orb drew.
void ScatterSparkles(Engine& engine, const MagicPlan& plan, int32_t seed) {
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
    RingSparkle(engine, plan, start, amplitude);
  }
}

}  // namespace

void GenerateMagic(Engine& engine, const SoundElement& element) {
  const ElementParams& p = element.params;
  const MagicPlan plan = PlanMagic(p, engine.renderLength);
  BuildPeakCurve(engine.timeCurve, 0, 1);  // falling only: sparkles fade over the first half
  SeedRandom(engine.random, p[1]);
  RingOrb(engine, plan);
  if (plan.sparklesOn)
    ScatterSparkles(engine, plan, p[1]);
  // The saturator leaves the rendering normalised to at most 1; the driver normalises it again.
  if (plan.driveOn)
    SoftSaturate(engine, 0, plan.writeEnd, plan.driveExponent);
}

}  // namespace korvane
