// Magic: a spell in up to three stages. An orb tone, one struck resonator whose pitch glides down to a
// low floor and rings on; a sprinkle of low struck sparkles over the first half of the element; and a
// drive that bends the whole rendering through the soft saturator.
#include "generators/magic.h"

#include <algorithm>
#include <cmath>

#include "engine/render.h"

namespace korvane {

namespace {

constexpr int OrbStartSpread = 120;  // the orb starts within its first 120 samples
constexpr double OrbQuietLevel = 0.01;
constexpr double MaxOrbDamping = 0.9997;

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

MagicOrb DrawMagicOrb(Engine& engine, const MagicPlan& plan) {
  const double frequency = plan.orbBase + RandomUpTo(engine.random, 0.1 * plan.orbBase);
  StartGrain(engine, frequency, plan.orbDamping);
  return {engine.grain, RandomInt(engine.random, OrbStartSpread)};
}

// The pitch falls roughly exponentially (the angular step shrinks by the square root of the glide
// factor per sample) until the stiffness first reaches the floor, then holds.
void RingMagicOrb(Engine& engine, const MagicPlan& plan, MagicOrb& o) {
  Resonator orb = o.resonator;  // stepped in registers: the mix stores cannot touch it
  double* mix = engine.mixBuffer.data();
  int t = 0;
  while (o.start + t < plan.writeEnd) {
    mix[o.start + t] += StepStruck(orb) * MagicOrbLevel;
    ++t;
    if (orb.stiffness > plan.orbFloor)
      orb.stiffness *= plan.orbGlide;
    if (t > MagicMinimumRingSamples && std::fabs(orb.velocity) < OrbQuietLevel &&
        std::fabs(orb.position) < OrbQuietLevel) {
      break;
    }
  }
  o.resonator = orb;
  engine.resonatorSteps += t;
}

namespace {

void RingOrbThenSparkles(Engine& engine, const MagicPlan& plan, int32_t seed) {
  MagicOrb orb = DrawMagicOrb(engine, plan);
  RingMagicOrb(engine, plan, orb);
  engine.grain = orb.resonator;
  if (!plan.sparklesOn)
    return;
  double* mix = engine.mixBuffer.data();
  DrawMagicSparkles(engine, plan, seed, [&](const MagicSparkle& sparkle) {
    engine.resonatorSteps += StepMagicSparkle(engine.grain, sparkle.start, sparkle.amplitude, plan.writeEnd,
                                              [&](int t, double value) { mix[sparkle.start + t] += value; });
  });
}

}  // namespace

void GenerateMagicWith(Engine& engine, const SoundElement& element, RingOrbAndSparkles ring) {
  const ElementParams& p = element.params;
  const MagicPlan plan = PlanMagic(p, engine.renderLength);
  BuildPeakCurve(engine.timeCurve, 0, 1);  // falling only: sparkles fade over the first half
  SeedRandom(engine.random, p[1]);
  ring(engine, plan, p[1]);
  // The saturator leaves the rendering normalised to at most 1; the driver normalises it again.
  if (plan.driveOn)
    SoftSaturate(engine, 0, plan.writeEnd, plan.driveExponent);
}

void GenerateMagic(Engine& engine, const SoundElement& element) {
  GenerateMagicWith(engine, element, RingOrbThenSparkles);
}

}  // namespace korvane
