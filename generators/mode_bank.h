// The hit-and-mode scheme of the zap and the fire: a regular series of hits, each striking a bank of
// up to 256 modes spaced evenly in hertz. Over the series the bank moves from a start setting to an end
// setting, hit by hit: its lowest frequency, its spacing and the peak of its spectral curve.
#pragma once

#include "document/sound_document.h"
#include "engine/curves.h"
#include "engine/engine.h"

namespace korvane {

constexpr int BankModes = 256;
constexpr double BankLowestFrequency = 40;      // hertz; modes at or below it are skipped
constexpr double BankHighestFrequency = 15000;  // hertz; modes at or above it are skipped
constexpr double BankModeDamping = 0.98;
constexpr int BankDrivenSteps = 10;     // a short strike
constexpr double BankQuietLevel = 0.5;  // a mode is stopped once it moves less than this

// The bank's settings as the element's p2 … p10 give them.
struct ModeBank {
  int timeSplit = 0;  // p2 / 1000, integer division: 0 … 200
  double timeExponent = 0;
  // The start settings belong to the first hit; the end settings are approached, the last hit stops
  // one step short of them.
  double lowestStart = 0;  // lowest mode frequency, hertz
  double lowestEnd = 0;
  double spacingStart = 0;  // hertz between neighbouring modes
  double spacingEnd = 0;
  double peakStart = 0;  // spectral split, real, 0 … 255
  double peakEnd = 0;
  double spectralExponent = 0;
};

// Where the bank stands at one hit.
struct HitSetting {
  double weight = 0;  // u = h / n: 0 at the first hit, (n − 1) / n at the last
  int spectralSplit = 0;
  double lowest = 0;
  double spacing = 0;
};

ModeBank ModeBankOf(const Tables& tables, const ElementParams& params);

// Samples between hits: 2000 at density 0, falling by `range` at density 200000.
int HitSpacingOf(int32_t density, double range);
// Whole hits that fit in the render. Formed as (1 / spacing) · renderLength, not as a quotient, because
// the two truncate differently where the render is a multiple of the spacing.
int HitCountOf(int hitSpacing, int renderLength);

HitSetting HitSettingOf(const ModeBank& bank, int hit, int hitCount);

inline double ModeFrequency(const HitSetting& hit, int mode) {
  return hit.lowest + mode * hit.spacing;
}
inline bool IsInBankBand(double frequency) {
  return BankLowestFrequency < frequency && frequency < BankHighestFrequency;
}

// The time curve's value at a hit's weight.
double HitTimeGain(const EnvelopeCurve& timeCurve, const HitSetting& hit);

// Sets up the grain of one mode (one draw, its polarity) and draws its delay inside the hit (a second
// draw). Returns the grain's start.
int StrikeMode(Engine& engine, double frequency, int hit, int hitSpacing);

}  // namespace korvane
