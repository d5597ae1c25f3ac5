// Explosion: a blast: a very dense cloud of short grains whose frequencies are spread linearly in hertz
// over a wide band, so that the sum is a rumbling noise. A time curve shapes the blast, a spectral
// curve its spectrum, and an optional comb of random bumps gives each blast a few coloured regions.
#include "generators/explosion.h"

#include "generators/generators.h"

namespace korvane {

namespace {

constexpr double ExplosionDamping = 0.98;
constexpr int DrivenSteps = 10;  // a short strike: the blast is noise, not ringing tones
constexpr double QuietLevel = 0.1;
constexpr int BumpPositions = 166;  // a bump covers four bins starting at 0 … 165
constexpr int BumpWidth = 4;
constexpr double BumpHeight = 2.0;

// Emphasised regions: `bumpCount` four-bin bumps at random places, piled where they overlap and
// scaled so that the highest pile is 1.
void BuildComb(Engine& engine, int bumpCount) {
  EnvelopeCurve& comb = engine.comb;
  comb.fill(0.0);
  for (int bump = 0; bump < bumpCount; ++bump) {
    const int first = RandomInt(engine.random, BumpPositions);
    for (int bin = first; bin < first + BumpWidth; ++bin)
      comb[bin] += BumpHeight;
  }
  double peak = comb[0];
  for (double entry : comb) {
    if (entry > peak)
      peak = entry;
  }
  for (double& entry : comb)
    entry = entry / peak;
}

}  // namespace

ExplosionPlan PlanExplosion(const ElementParams& p, int renderLength) {
  ExplosionPlan plan;
  plan.timeSplit = static_cast<int>(ParamFraction(255, p[6]));
  plan.timeExponent = ParamFraction(10, p[7]);
  plan.spectralSplit = static_cast<int>(ParamFraction(255, p[4]));
  plan.spectralExponent = ParamFraction(10, p[5]);
  plan.combOn = p[9] != 0;
  plan.bumpMix = ParamFraction(1, p[9]);
  plan.bumpCount = static_cast<int>(ParamFraction(17, p[10]) + 3);
  // The base is the mean of an exponential and a linear map of the pitch: about 44 Hz … 13692 Hz.
  plan.basePitchIndex = static_cast<int>(5600 + ParamFraction(8400, p[2]));
  plan.baseFrequency = 0.5 * (SharedTables().pitch[plan.basePitchIndex] + 40 + ParamFraction(10960, p[2]));
  plan.spread = 1 + ParamFraction(13999, p[3]);
  // The cloud thickens with length and band width alike.
  plan.grainCount =
      400 + static_cast<int>(renderLength * plan.spread * 0.0002 * (0.1 + ParamFraction(2.9, p[8])));
  return plan;
}

void GenerateExplosion(Engine& engine, const SoundElement& element) {
  const ElementParams& p = element.params;
  const int renderLength = engine.renderLength;
  // An element without length has no start window for its grains.
  if (renderLength <= 0)
    return;
  const ExplosionPlan plan = PlanExplosion(p, renderLength);

  SeedRandom(engine.random, p[1]);
  BuildBellCurve(engine.timeCurve, plan.timeSplit, plan.timeExponent);
  BuildPeakCurve(engine.spectralCurve, plan.spectralSplit, plan.spectralExponent);
  if (plan.combOn) {
    BuildComb(engine, plan.bumpCount);
    const double h = plan.bumpMix;
    for (int i = 0; i < CurvePoints; ++i) {
      engine.spectralCurve[i] = engine.spectralCurve[i] * (h * engine.comb[i] + (1 - h));
    }
  }
  // Seeded again so the grains are the same whether or not the comb drew its bumps.
  SeedRandom(engine.random, p[1]);

  const double base = plan.baseFrequency;
  const double spread = plan.spread;
  for (int grainIndex = 0; grainIndex < plan.grainCount; ++grainIndex) {
    const int frequency = static_cast<int>(base + RandomUpTo(engine.random, spread));
    if (frequency >= ExplosionHighestGrainFrequency)
      continue;
    StartGrain(engine, frequency, ExplosionDamping);
    const int grainStart = RandomInt(engine.random, renderLength);
    // A narrow band (spread below 256 Hz) puts grains drawn just under the base below the first bin;
    // CurveAt reads them at the band's first entry.
    const double amplitude =
        CurveAt(engine.spectralCurve, static_cast<long long>((frequency - base) * 256 / spread)) *
        CurveAt(engine.timeCurve, static_cast<long long>(grainStart * 256 / renderLength));
    RunGrain(engine, grainStart, amplitude, DrivenSteps, QuietLevel);
  }
}

}  // namespace korvane
