// Metal: strikes and clangs. Every partial is a resonator that rings only while the excitation signal
// feeds it (its damping lets it die within milliseconds otherwise), so the time curve shapes the whole
// strike; the spectral curve, applied twice, sets which partials carry the tone.
#include "generators/metal.h"

#include <algorithm>
#include <cmath>

#include "generators/generators.h"

namespace korvane {

namespace {

constexpr int SpectralBumps = 6;  // small bumps of the spectral curve between entries 40 and 226
constexpr double SpectralBumpHeight = 0.2;
constexpr int SpectralBumpHalfWidth = 7;
constexpr double InharmonicPush = 8e-06;  // higher partials are pushed up by up to this · f²
constexpr double LowestSinglePitch = 55;  // hertz: a lone partial never rings below
constexpr double SinglePartialAmplitude = 800;
constexpr double AccentLift = 1.3;
constexpr int SilentExcitationTail = 256;  // the excitation's last samples stay 0
constexpr double PartialReleaseRate = 0.14142;
constexpr double PartialDamping = 0.95;
constexpr double RattleDamping = 0.991;
constexpr int RattleDrivenSteps = 10;
constexpr double RattleQuietLevel = 1;

}  // namespace

MetalPlan PlanMetal(const ElementParams& p, int renderLength) {
  MetalPlan plan;
  const int pitchIndex = static_cast<int>(ParamLerp(3700, 13000, p[2]));
  plan.basePitch = SharedTables().pitch[std::clamp(pitchIndex, 0, PitchTableSize - 1)];
  plan.spread = ParamLerp(10, 12000, p[3]);
  // The lower bound keeps the division below from meeting zero; the upper one keeps the partials
  // within the array of MaxMetalPartials that the side-by-side form rings from.
  plan.partialCount = std::clamp(static_cast<int>(ParamLerp(1, 60, p[8])), 1, MaxMetalPartials);
  plan.spacing = plan.spread / plan.partialCount;
  plan.singlePitchFactor = 1 + ParamFraction(0.0833299999999999, p[3]);
  plan.spectralSplit = static_cast<int>(ParamLerp(0, 255, p[4]));
  plan.spectralExponent = ParamLerp(0, 10, p[5]);
  plan.timeSplit = p[6] / 1000;
  plan.timeExponent = ParamLerp(0, 10, p[7]);
  plan.accents = p[9] != 0;
  plan.accentOdds = static_cast<int>(ParamLerp(20, 10, p[9]));
  plan.accentBase = ParamLerp(1.5, 8.5, p[9]);
  plan.sparsityOdds = static_cast<int>(ParamLerp(0, 30, p[13]));
  plan.rattle = p[10] != 0;
  const double rattleLevel = ParamLerp(0.005, 5.0, p[10]);
  plan.rattleGain = rattleLevel * rattleLevel;
  // The grain count grows with the sound's length: at a rate of 100 and 50000 samples, each
  // partial gets 7 + 500 = 507 grains.
  plan.rattleGrainsPerPartial = 7 + static_cast<int>(ParamLerp(10, 180, p[11]) * renderLength * 0.0001);
  plan.rattlePitchFactor = ParamLerp(0.5, 4.0, p[12]);
  plan.rattleTimeExponent = ParamLerp(0, 11, p[7]);
  return plan;
}

// Besides returning the partials, this leaves the time curve in the engine for
// BuildMetalExcitation to read, so it has to run first. The random state is seeded three times,
// which keeps the bumps, the frequencies and the amplitudes from shifting one another's draws.
MetalPartials BuildMetalPartials(Engine& engine, const ElementParams& p, const MetalPlan& plan) {
  RandomState& random = engine.random;
  EnvelopeCurve& spectral = engine.spectralCurve;
  const int n = plan.partialCount;

  SeedRandom(random, p[1]);
  BuildBellCurve(engine.timeCurve, plan.timeSplit, plan.timeExponent);
  BuildBellCurve(spectral, plan.spectralSplit, plan.spectralExponent);
  for (int bump = 0; bump < SpectralBumps; ++bump) {
    AddBump(spectral, 40 + RandomInt(random, 186), SpectralBumpHalfWidth, SpectralBumpHeight);
  }

  MetalPartials partials;
  partials.count = n;
  auto& frequency = partials.frequency;
  auto& amplitude = partials.amplitude;

  SeedRandom(random, p[1]);
  double lowest = 99999;
  double highest = 0;
  for (int i = 0; i < n; ++i) {
    double f = plan.basePitch + i * plan.spacing + RandomUpTo(random, 0.1 * plan.spacing);
    // At 1000 Hz the push is at most 8 Hz, at 5000 Hz at most 200 Hz, so the partials drift
    // further from even spacing towards the top.
    f = f + RandomUpTo(random, InharmonicPush * (f * f));
    frequency[i] = f;
    lowest = std::min(lowest, f);
    highest = std::max(highest, f);
  }
  // A lone partial has lowest equal to highest; the 0.01 keeps the divisions by their difference
  // from being 0 / 0 and puts that partial at position 0.
  highest = std::max(highest, lowest + 0.01);

  // The seed is the accent parameter, so changing the accents also redraws the base amplitudes of
  // all partials, not just the accented ones.
  SeedRandom(random, p[9]);
  for (int i = 0; i < n; ++i) {
    const double position = (frequency[i] - lowest) / (highest - lowest);
    amplitude[i] = (200 + RandomInt(random, 900)) * CurveAt(spectral, static_cast<long long>(255 * position));
  }

  if (plan.accents) {
    // With 40 partials the odds are 10 and with 60 they are 15, so either way about four partials
    // are lifted.
    const int liftOdds = n / 4;
    for (int i = 0; i < n; ++i) {
      if (RandomInt(random, liftOdds) == 0)
        amplitude[i] = amplitude[i] * AccentLift;
      // A partial can get both the lift and the accent, their factors multiplying. Only an
      // accented partial makes the further draw below, so one more accent shifts the draws of the
      // partials after it.
      if (RandomInt(random, plan.accentOdds) == 0) {
        amplitude[i] = amplitude[i] * (plan.accentBase + RandomUpTo(random, 0.8));
      }
    }
  }

  // The spectral curve a second time: its shaping of the partials is squared.
  for (int i = 0; i < n; ++i) {
    amplitude[i] =
        amplitude[i] *
        CurveAt(spectral, static_cast<long long>((255 * (frequency[i] - lowest)) / (highest - lowest)));
  }

  // Overrides what the curves and draws gave. The lowest pitch is applied before the factor, so a
  // base pitch of 40 Hz becomes 55 Hz and is then raised by the factor.
  if (n == 1) {
    amplitude[0] = SinglePartialAmplitude;
    frequency[0] = std::max(plan.basePitch, LowestSinglePitch) * plan.singlePitchFactor;
  }
  return partials;
}

// Stretches the time curve over the render as the signal that feeds the partials. It must run
// before AddMetalRattle, which rebuilds the time curve with another exponent. A render of 256
// samples or fewer gets an excitation of zeros throughout.
void BuildMetalExcitation(Engine& engine) {
  const int renderLength = engine.renderLength;
  double* excitation = engine.effectBuffer.data();
  std::fill(excitation, excitation + renderLength, 0.0);
  if (renderLength <= SilentExcitationTail)
    return;
  // For 1280 samples the step is 256 / 1024 = 0.25, so each curve entry covers four samples and
  // the last one written, 1023, reads entry 255.
  const double curveStep = 256.0 / (renderLength - SilentExcitationTail);
  for (int j = 0; j <= renderLength - SilentExcitationTail - 1; ++j) {
    excitation[j] = CurveAt(engine.timeCurve, static_cast<long long>(j * curveStep));
  }
}

Resonator MetalPartialResonator(const Tables& tables, const MetalPartials& partials, int index) {
  const double omega = partials.frequency[index] * RadiansPerSampleOfOneHertz;
  Resonator partial;
  ResonatorStart(partial, 0, 0, 0, partials.count == 1 ? omega : omega * omega, PartialReleaseRate,
                 PartialDamping);
  // The sign alternates with the partial's index and takes no random draw, unlike a grain's
  // polarity; StartPartials relies on this when it counts the draws of each partial.
  partial.polarity = tables.sign[index & 1];
  return partial;
}

// All partials draw from one sequence: each its start, then its feeding draws, before the next
// partial begins. StartPartials predicts these counts, so a change to the draws here needs the
// same change there. The samples go straight into the mix, so on the fast path queued grains have
// to be flushed before the call.
void RingMetalPartials(Engine& engine, const MetalPartials& partials, int sparsityOdds) {
  const int renderLength = engine.renderLength;
  const double* excitation = engine.effectBuffer.data();
  double* mix = engine.mixBuffer.data();
  const bool single = partials.count == 1;

  for (int i = 0; i < partials.count; ++i) {
    if (partials.frequency[i] >= HighestMetalFrequency)
      continue;
    Resonator partial = MetalPartialResonator(engine.tables, partials, i);
    const int start = RandomInt(engine.random, LatestMetalPartialStart);
    RingMetalPartial(partial, engine.random, excitation, partials.amplitude[i], sparsityOdds, single, start,
                     renderLength, [mix](int j, double sample) { mix[j] += sample; });
    if (start < renderLength)
      engine.resonatorSteps += renderLength - start;
  }
}

void AddMetalRattle(Engine& engine, const ElementParams& p, const MetalPlan& plan,
                    const MetalPartials& partials) {
  const int renderLength = engine.renderLength;
  if (renderLength <= 0)
    return;
  RandomState& random = engine.random;
  SeedRandom(random, p[1]);
  BuildBellCurve(engine.timeCurve, plan.timeSplit, plan.rattleTimeExponent);
  const double curveStep = 256.0 / renderLength;

  for (int i = 0; i < partials.count; ++i) {
    const double f = partials.frequency[i];
    // Drawn before the frequency test, so a partial that is skipped still uses up its detuning and
    // the later ones keep their place in the sequence only if this order stays.
    const double pingFrequency = (f + RandomSpread(random, 0.1 * f)) * plan.rattlePitchFactor;
    if (pingFrequency >= HighestMetalFrequency)
      continue;
    for (int grain = 0; grain < plan.rattleGrainsPerPartial; ++grain) {
      StartGrain(engine, pingFrequency, RattleDamping);
      const int offset = RandomInt(random, renderLength);
      // Scales each grain by a random factor between 0.4 and 1.6.
      const double variation = 1 + RandomUpTo(random, 1.2) - 0.6;
      // The draw 32767 puts the ping at the very end of the render, one past the curve: it reads the
      // curve's last entry.
      const double gain = CurveAt(engine.timeCurve, static_cast<long long>(curveStep * offset)) *
                          partials.amplitude[i] * plan.rattleGain * variation;
      RunGrain(engine, offset, gain, RattleDrivenSteps, RattleQuietLevel);
    }
  }
}

// The ringing step is passed in, so both forms share the same preparation. Reseeding just before
// it gives either form the same starting state, whatever BuildMetalPartials drew.
void GenerateMetalWith(Engine& engine, const SoundElement& element, RingPartials ring) {
  const ElementParams& p = element.params;
  const MetalPlan plan = PlanMetal(p, engine.renderLength);
  const MetalPartials partials = BuildMetalPartials(engine, p, plan);
  BuildMetalExcitation(engine);
  SeedRandom(engine.random, p[1]);
  ring(engine, partials, plan.sparsityOdds);
  if (plan.rattle)
    AddMetalRattle(engine, p, plan, partials);
}

void GenerateMetal(Engine& engine, const SoundElement& element) {
  GenerateMetalWith(engine, element, RingMetalPartials);
}

}  // namespace korvane
