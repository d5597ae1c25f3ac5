/*
 * Renders the element as a series of hits, each adding at most one grain per mode to the mix.
 * GenerateElectric seeds the random numbers, derives the plan, fills the time curve and the comb,
 * then strikes the hits in order; each hit rebuilds the spectral curve and multiplies readings of
 * all three into a grain's amplitude. The draws share one sequence, so an added, dropped or
 * reordered draw changes what follows it.
 */
#include "generators/electric.h"

#include <algorithm>
#include <cmath>

#include "engine/power.h"
#include "engine/render_path.h"
#include "generators/generators.h"

namespace korvane {

namespace {

constexpr double DensityRange = 1980;                // hit spacing 2000 … 19 samples
constexpr double CombEntriesPerHertz = 0.017066666;  // 256 entries over 0 … 15000 Hz
constexpr int NotchCount = 5;
constexpr int NotchLowestCentre = 8;  // comb entries 8 … 39: about 470 … 2300 Hz
constexpr int NotchCentreChoices = 32;
constexpr int NotchWidth = 8;
constexpr double NotchHeight = 2.0;

// About one mode in `sparsity` is raised by a factor between 1 and 1 + size.
void BoostModes(Engine& engine, int sparsity, double size) {
  for (int mode = 0; mode < BankModes; ++mode) {
    if (RandomInt(engine.random, sparsity) == 0) {
      // This second draw is made for chosen modes only, so the number of draws varies from hit to
      // hit.
      engine.spectralCurve[mode] = engine.spectralCurve[mode] * (1 + RandomUpTo(engine.random, size));
    }
  }
}

double CombAt(const EnvelopeCurve& comb, double frequency) {
  // The scale is a hair under 256 / 15000, so 15000 Hz still falls in the last entry, 255; 470 Hz
  // falls in entry 8.
  return CurveAt(comb, static_cast<long long>(frequency * CombEntriesPerHertz));
}

void StrikeHit(Engine& engine, const ElectricPlan& plan, int hit) {
  const HitSetting setting = HitSettingOf(plan.bank, hit, plan.hitCount);
  // Built afresh for every hit, so the boosts below do not pile up from one hit to the next.
  BuildHitCurve(engine, CurveShape::Peak, engine.spectralCurve, setting.spectralSplit,
                plan.bank.spectralExponent);
  if (plan.boostSparsity != 0)
    BoostModes(engine, plan.boostSparsity, plan.boostSize);
  const double timeGain = HitTimeGain(engine.timeCurve, setting);
  for (int mode = 0; mode < BankModes; ++mode) {
    const double frequency = ModeFrequency(setting, mode);
    if (!IsInBankBand(frequency))
      continue;
    const int grainStart = StrikeMode(engine, frequency, hit, plan.hitSpacing);
    const double amplitude = timeGain * engine.spectralCurve[mode] * CombAt(engine.comb, frequency);
    // A mode in a full notch or at a silent time keeps its two draws but adds nothing.
    if (amplitude <= 0)
      continue;
    RunGrain(engine, grainStart, amplitude, BankDrivenSteps, BankQuietLevel);
  }
}

}  // namespace

ElectricPlan PlanElectric(const Tables& tables, const ElementParams& p, int renderLength) {
  ElectricPlan plan;
  plan.bank = ModeBankOf(tables, p);
  plan.hitSpacing = HitSpacingOf(p[11], DensityRange);
  plan.hitCount = HitCountOf(plan.hitSpacing, renderLength);
  // p[12] sets three things at once: as it rises, boosts get rarer but stronger and the notch
  // exponent grows.
  plan.boostSparsity = static_cast<int>(ParamFraction(8, p[12]));
  plan.boostSize = static_cast<int>(1 + ParamFraction(3, p[12]));
  plan.notchMix = ParamFraction(1, p[13]);
  plan.notchExponent = 1 + ParamFraction(7, p[12]);
  return plan;
}

void BuildNotchComb(Engine& engine, const ElectricPlan& plan) {
  EnvelopeCurve& comb = engine.comb;
  // Without this case a mix of 0 would turn every entry into 0 below and silence the element.
  if (plan.notchMix == 0) {
    comb.fill(1.0);
    return;
  }
  comb.fill(0.0);
  for (int i = 0; i < NotchCount; ++i) {
    AddBump(comb, NotchLowestCentre + RandomInt(engine.random, NotchCentreChoices), NotchWidth, NotchHeight);
  }
  double peak = 0;
  for (double entry : comb)
    peak = std::max(peak, entry);
  // With mix 0.5 and exponent 2, the peak entry becomes 1, then 0, and stays 0; an entry at half
  // the peak becomes 0.75, 0.25, then 0.0625; one outside the bumps 0.5, 0.5, then 0.25.
  const double mix = plan.notchMix;
  if (peak > 0) {
    for (double& entry : comb)
      entry = (1 - mix) + mix * entry / peak;
  }
  // The highest pile of bumps becomes a full notch; away from the bumps the comb is mix^exponent.
  for (double& entry : comb)
    entry = 1 - entry;
  PowersOnPath(engine)(comb.data(), plan.notchExponent, comb.data(), CurvePoints);
}

void GenerateElectric(Engine& engine, const SoundElement& element) {
  const ElementParams& p = element.params;
  SeedRandom(engine.random, p[1]);
  const ElectricPlan plan = PlanElectric(engine.tables, p, engine.renderLength);
  BuildBellCurve(engine.timeCurve, plan.bank.timeSplit, plan.bank.timeExponent);
  BuildNotchComb(engine, plan);
  for (int hit = 0; hit < plan.hitCount; ++hit)
    StrikeHit(engine, plan, hit);
}

}  // namespace korvane
