/*
 * Turns an element's parameters into a bank of modes that drifts over a series of hits. The bank
 * is derived once, the hit spacing gives the hit count, and each hit then gets a blended setting
 * from which its time gain and mode strikes follow. All of this is plain arithmetic except the
 * strike, which changes the engine's grain and advances its random sequence.
 */
#include "generators/mode_bank.h"

#include "generators/generators.h"

namespace korvane {

namespace {

constexpr double LowestPitchIndex = 5700;  // about 52 Hz
constexpr double PitchIndexRange = 8300;   // up to index 14000, about 16384 Hz
constexpr double FullSpacing = 54.6;       // hertz: 256 modes then span about 14000 Hz
constexpr double FullSpectralSplit = 255;
constexpr double SpectralExponentFloor = 0.1;
constexpr double SpectralExponentRange = 7.9;
constexpr double SlowestHitSpacing = 2000;  // samples between hits at density 0

double BankFrequency(const Tables& tables, int32_t pitch) {
  return tables.pitch[static_cast<int>(LowestPitchIndex + ParamFraction(PitchIndexRange, pitch))];
}

}  // namespace

ModeBank ModeBankOf(const Tables& tables, const ElementParams& p) {
  ModeBank bank;
  bank.timeSplit = p[2] / 1000;
  bank.timeExponent = ParamFraction(5, p[3]);
  bank.lowestStart = BankFrequency(tables, p[4]);
  bank.spacingStart = ParamFraction(FullSpacing, p[5]);
  bank.peakStart = ParamFraction(FullSpectralSplit, p[6]);
  bank.lowestEnd = BankFrequency(tables, p[7]);
  bank.spacingEnd = ParamFraction(FullSpacing, p[8]);
  bank.peakEnd = ParamFraction(FullSpectralSplit, p[9]);
  bank.spectralExponent = SpectralExponentFloor + ParamFraction(SpectralExponentRange, p[10]);
  return bank;
}

// Keep `range` at 1999 or less: a higher one can truncate to 0 at full density, and HitCountOf
// divides by the result.
int HitSpacingOf(int32_t density, double range) {
  return static_cast<int>(SlowestHitSpacing - ParamFraction(range, density));
}

int HitCountOf(int hitSpacing, int renderLength) {
  return static_cast<int>((1.0 / hitSpacing) * renderLength);
}

// Needs a positive hitCount. Hit 3 of 4 has u = 0.75, so a peak moving from 0 to 255 stands at
// 191.25, cut to 191.
HitSetting HitSettingOf(const ModeBank& bank, int hit, int hitCount) {
  HitSetting setting;
  const double u = static_cast<double>(hit) / hitCount;
  setting.weight = u;
  setting.spectralSplit = static_cast<int>((1 - u) * bank.peakStart + u * bank.peakEnd);
  setting.lowest = (1 - u) * bank.lowestStart + u * bank.lowestEnd;
  setting.spacing = (1 - u) * bank.spacingStart + u * bank.spacingEnd;
  return setting;
}

double HitTimeGain(const EnvelopeCurve& timeCurve, const HitSetting& hit) {
  return CurveAt(timeCurve, static_cast<long long>(hit.weight * CurvePoints));
}

// The polarity draw inside StartGrain comes before the delay draw; swapping them changes the sound
// of a given seed. Hit 3 at spacing 500 starts somewhere in 1500 … 1999.
int StrikeMode(Engine& engine, double frequency, int hit, int hitSpacing) {
  StartGrain(engine, frequency, BankModeDamping);
  return hit * hitSpacing + RandomInt(engine.random, hitSpacing);
}

}  // namespace korvane
