/*
 * Renders fire in two passes over a bank of modes, each pass adding decaying grains to the mix.
 * PlanFire works out the hit spacings, counts and gains for both; a pass seeds the random state,
 * builds the time curve and then walks its hits, and each hit rebuilds the spectral curve that its
 * modes take their amplitudes from. The passes share engine.grain, both curves and the random
 * state, so a grain has to be run before the next is set up, and an added, dropped or moved draw
 * changes what is drawn after it in that pass.
 */
#include "generators/fire.h"

#include "engine/render_path.h"
#include "generators/generators.h"

namespace korvane {

namespace {

constexpr double DensityRange = 1980;         // first stage: 2000 … 19 samples between hits
constexpr double CrackleDensityRange = 1800;  // crackle: 2000 … 199 samples between hits
constexpr int CrackleOdds = 28;               // about one mode in 28 crackles

// One grain of a crackle cluster: detuned by a factor, started some samples late, at a level relative
// to the mode's. Detuned above about 13950 Hz a grain stays silent but still draws its polarity.
struct CrackleGrain {
  double detune;
  int delay;
  double level;
};

// A mode at 1000 Hz fires grains at 1000, 1100, 900, 1050, 950 and again 1000 Hz, the last at one
// and a half times the level. The grains draw their polarities in this order, so moving an entry
// changes the sound.
constexpr CrackleGrain CrackleCluster[] = {
    {1.0, 80, 1.0}, {1.1, 0, 1.0}, {0.9, 0, 1.0}, {1.05, 40, 1.0}, {0.95, 40, 1.0}, {1.0, 0, 1.5},
};

void StrikeHit(Engine& engine, const FirePlan& plan, int hit) {
  const HitSetting setting = HitSettingOf(plan.bank, hit, plan.hitCount);
  BuildHitCurve(engine, CurveShape::Bell, engine.spectralCurve, setting.spectralSplit,
                plan.bank.spectralExponent);
  // The gain is read from the time curve, so the generator must have built that curve before its
  // first hit.
  const double timeGain = HitTimeGain(engine.timeCurve, setting);
  for (int mode = 0; mode < BankModes; ++mode) {
    const double frequency = ModeFrequency(setting, mode);
    if (!IsInBankBand(frequency))
      continue;
    const int grainStart = StrikeMode(engine, frequency, hit, plan.hitSpacing);
    const double amplitude = timeGain * engine.spectralCurve[mode];
    RunGrain(engine, grainStart, amplitude, BankDrivenSteps, BankQuietLevel);
  }
}

void FireCluster(Engine& engine, double frequency, int clusterStart, double amplitude) {
  for (const CrackleGrain& grain : CrackleCluster) {
    StartGrain(engine, grain.detune * frequency, BankModeDamping);
    RunGrain(engine, clusterStart + grain.delay, grain.level * amplitude, BankDrivenSteps, BankQuietLevel);
  }
}

void CrackleHit(Engine& engine, const FirePlan& plan, int hit) {
  const HitSetting setting = HitSettingOf(plan.bank, hit, plan.crackleHitCount);
  BuildHitCurve(engine, CurveShape::Bell, engine.spectralCurve, setting.spectralSplit,
                plan.bank.spectralExponent);
  const double timeGain = HitTimeGain(engine.timeCurve, setting);
  for (int mode = 0; mode < BankModes; ++mode) {
    // Drawn before the band test, so a mode outside the band still uses up this draw; one that
    // crackles goes on to draw its start and six polarities.
    if (RandomInt(engine.random, CrackleOdds) != 0)
      continue;
    const double frequency = ModeFrequency(setting, mode);
    if (!IsInBankBand(frequency))
      continue;
    const double amplitude = timeGain * engine.spectralCurve[mode] * plan.crackleGain;
    // With a spacing of 2000, hit 3 places its clusters from sample 6000 on, each mode at its own
    // random point in the hit's stretch.
    const int clusterStart = hit * plan.crackleHitSpacing + RandomInt(engine.random, plan.crackleHitSpacing);
    FireCluster(engine, frequency, clusterStart, amplitude);
  }
}

}  // namespace

FirePlan PlanFire(const Tables& tables, const ElementParams& p, int renderLength) {
  FirePlan plan;
  plan.bank = ModeBankOf(tables, p);
  plan.hitSpacing = HitSpacingOf(p[11], DensityRange);
  plan.hitCount = HitCountOf(plan.hitSpacing, renderLength);
  plan.crackles = p[12] != 0;
  plan.crackleHitSpacing = HitSpacingOf(p[11], CrackleDensityRange);
  plan.crackleHitCount = HitCountOf(plan.crackleHitSpacing, renderLength);
  plan.crackleGain = 0.1 + ParamFraction(6.9, p[12]);
  return plan;
}

void GenerateFire(Engine& engine, const SoundElement& element) {
  const ElementParams& p = element.params;
  SeedRandom(engine.random, p[1]);
  const FirePlan plan = PlanFire(engine.tables, p, engine.renderLength);
  BuildBellCurve(engine.timeCurve, plan.bank.timeSplit, plan.bank.timeExponent);
  if (plan.hitCount < 1)
    return;
  for (int hit = 0; hit < plan.hitCount; ++hit)
    StrikeHit(engine, plan, hit);
}

// The crackle reseeds, so its clusters do not depend on what the first stage drew.
void GenerateFireCrackle(Engine& engine, const SoundElement& element) {
  const ElementParams& p = element.params;
  const FirePlan plan = PlanFire(engine.tables, p, engine.renderLength);
  if (!plan.crackles)
    return;
  SeedRandom(engine.random, p[1]);
  BuildBellCurve(engine.timeCurve, plan.bank.timeSplit, plan.bank.timeExponent);
  if (plan.crackleHitCount < 1)
    return;
  for (int hit = 0; hit < plan.crackleHitCount; ++hit)
    CrackleHit(engine, plan, hit);
}

}  // namespace korvane
