// Wood: knocks and rattles on wood: a regular series of hits, each striking the same bank of modes
// spaced evenly in pitch. A spectral curve times a comb of random bumps leaves only a few irregular
// resonance regions ringing; a small random delay on every mode of every hit roughens the series.
#include "generators/wood.h"

#include "generators/generators.h"

namespace korvane {

namespace {

constexpr double WoodDamping = 0.98;
constexpr int DrivenSteps = 10;
constexpr double QuietLevel = 1.0;

// Sixteen broad, low bumps for the body of the wood and four narrow, tall ones for its loudest
// resonances. Modes that no bump reaches stay silent.
void BuildComb(Engine& engine) {
  EnvelopeCurve& comb = engine.comb;
  comb.fill(0.0);
  for (int bump = 0; bump < 16; ++bump)
    AddBump(comb, 20 + RandomInt(engine.random, 210), 10, 0.1);
  for (int bump = 0; bump < 4; ++bump)
    AddBump(comb, 10 + RandomInt(engine.random, 196), 3, 2.0);
}

}  // namespace

WoodPlan PlanWood(const ElementParams& p, int renderLength) {
  WoodPlan plan;
  plan.timeSplit = p[2] / 1000;
  plan.spectralSplit = static_cast<int>(ParamFraction(255, p[5]));
  plan.spectralExponent = ParamFraction(10, p[6]);
  plan.hitSpacing = static_cast<int>(200 - ParamFraction(180, p[7]));
  plan.hitCount = static_cast<int>((1.0 / plan.hitSpacing) * renderLength);
  plan.basePitch = 5700 + ParamFraction(6300, p[3]);
  plan.modeStep = ParamFraction(54.6, p[4]);
  for (int mode = 0; mode < WoodModes; ++mode) {
    if (WoodModePitch(plan, mode) < HighestModePitch)
      ++plan.audibleModes;
  }
  return plan;
}

void GenerateWood(Engine& engine, const SoundElement& element) {
  const ElementParams& p = element.params;
  const WoodPlan plan = PlanWood(p, engine.renderLength);
  const int hitSpacing = plan.hitSpacing;
  const auto& pitchTable = engine.tables.pitch;

  SeedRandom(engine.random, p[1]);
  BuildBellCurve(engine.timeCurve, plan.timeSplit, 2);
  BuildComb(engine);
  BuildBellCurve(engine.spectralCurve, plan.spectralSplit, plan.spectralExponent);
  for (int i = 0; i < CurvePoints; ++i)
    engine.spectralCurve[i] = engine.spectralCurve[i] * engine.comb[i];

  for (int hit = 0; hit < plan.hitCount; ++hit) {
    const double hitPosition = static_cast<double>(hit) / plan.hitCount;  // 0 … 1 over the series
    const double hitLevel = CurveAt(engine.timeCurve, static_cast<long long>(hitPosition * 256));
    for (int mode = 0; mode < WoodModes; ++mode) {
      const double pitchIndex = WoodModePitch(plan, mode);
      if (pitchIndex >= HighestModePitch)
        continue;
      // Silent modes still take their two draws, so the weights never shift the random sequence.
      StartGrain(engine, pitchTable[static_cast<int>(pitchIndex)], WoodDamping);
      const int grainStart = hit * hitSpacing + RandomInt(engine.random, hitSpacing);
      const double amplitude = hitLevel * engine.spectralCurve[mode];
      RunGrain(engine, grainStart, amplitude, DrivenSteps, QuietLevel);
    }
  }
}

}  // namespace korvane
