// Magic: the numbers a spell sound is made from, worked out from its parameters and length once, so
// that the generator and its tests read the same values.
#pragma once

#include <cmath>
#include <cstdint>

#include "document/sound_document.h"
#include "engine/engine.h"
#include "generators/generators.h"

namespace korvane {

struct MagicPlan {
  // max(L + 2000, 6000): the orb of a short element rings on past L + 2000, up to the range the
  // driver clears and stores.
  int writeEnd = 0;

  // The orb: one struck resonator whose pitch glides down to a floor and then holds.
  double orbBase = 0;     // hertz; the orb starts between this and 1.1 times this
  double orbFloor = 0;    // stiffness at which the glide stops
  double orbDamping = 0;  // longer elements ring longer
  double orbGlide = 0;    // stiffness multiplier per sample while above the floor

  // The sparkles: low struck grains over the first half of the element.
  bool sparklesOn = false;
  double sparkleBase = 0;    // hertz
  double sparkleSpread = 0;  // hertz above the base
  int sparkleCount = 0;      // one per 200 samples of length
  int sparkleWindow = 0;     // samples in which the sparkles start: the first half of the element
  double sparkleGain = 0;

  // The drive: the whole rendering bent through the soft saturator.
  bool driveOn = false;
  double driveExponent = 0;
};

MagicPlan PlanMagic(const ElementParams& params, int renderLength);

// [SECTION] The stages, which the reference form and the side-by-side form share

constexpr double MagicSparkleDamping = 0.995;
constexpr double MagicSparkleQuietLevel = 1.0;
constexpr int MagicSparkleSpectralPeak = 40;         // the sparkle pitch curve rises to 1 at entry 40
constexpr int HighestMagicSparkleFrequency = 14500;  // hertz; sparkles at or above are skipped
constexpr int MagicMinimumRingSamples = 200;         // no resonator is judged quiet before this many samples

struct MagicOrb {
  Resonator resonator;
  int start = 0;
};

// The orb's pitch and start: a grain (its polarity one draw), then the start (one draw).
MagicOrb DrawMagicOrb(Engine& engine, const MagicPlan& plan);
// Rings the orb into the mix until it falls quiet or reaches the plan's write end.
void RingMagicOrb(Engine& engine, const MagicPlan& plan, MagicOrb& orb);

struct MagicSparkle {
  Resonator resonator;
  int start;
  double amplitude;
};

// Steps one sparkle to its end, handing each of its samples to `sample` (t from 0, value); returns the
// samples it gave.
template <typename SampleSink>
int StepMagicSparkle(Resonator& sparkle, int start, double amplitude, int writeEnd, SampleSink&& sample) {
  int t = 0;
  while (start + t < writeEnd) {
    sample(t, StepStruck(sparkle) * amplitude);
    ++t;
    if (t > MagicMinimumRingSamples && std::fabs(sparkle.velocity) < MagicSparkleQuietLevel &&
        std::fabs(sparkle.position) < MagicSparkleQuietLevel) {
      break;
    }
  }
  return t;
}

// Draws the sparkles one after the other, handing each to `ring`. Reseeded, so the sparkles draw the
// same sequence whatever the orb drew. Ringing a sparkle draws nothing, so the draws of all of them
// may come before the first rings.
template <typename SparkleSink>
void DrawMagicSparkles(Engine& engine, const MagicPlan& plan, int32_t seed, SparkleSink&& ring) {
  BuildBellCurve(engine.spectralCurve, MagicSparkleSpectralPeak, 2);
  SeedRandom(engine.random, seed);
  for (int i = 0; i < plan.sparkleCount; ++i) {
    const int frequency = static_cast<int>(plan.sparkleBase + RandomUpTo(engine.random, plan.sparkleSpread));
    if (frequency >= HighestMagicSparkleFrequency)
      continue;
    StartGrain(engine, frequency, MagicSparkleDamping);
    const int start = RandomInt(engine.random, plan.sparkleWindow);
    // The whole-hertz frequency can lie up to 1 Hz below the real base; such a sparkle reads the
    // first entry of the pitch curve, where the bell is silent.
    const double pitchPosition = (frequency - plan.sparkleBase) * 256 / plan.sparkleSpread;
    const double amplitude = CurveAt(engine.spectralCurve, static_cast<long long>(pitchPosition)) *
                             CurveAt(engine.timeCurve, start * 256 / plan.sparkleWindow) * plan.sparkleGain;
    ring(MagicSparkle{engine.grain, start, amplitude});
  }
}

// The generator, its orb and sparkles rung by `ring`: the reference form, or the fast path's.
using RingOrbAndSparkles = void (*)(Engine& engine, const MagicPlan& plan, int32_t seed);
void GenerateMagicWith(Engine& engine, const SoundElement& element, RingOrbAndSparkles ring);

// The orb's amplitude: it is not weighted by any curve, and the sparkles' gain is against it.
constexpr double MagicOrbLevel = 0.06;

}  // namespace korvane
