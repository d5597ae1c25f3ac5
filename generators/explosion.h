// Explosion: the numbers one render works from, derived from the element's parameters and length.
#pragma once

#include "document/sound_document.h"

namespace korvane {

struct ExplosionPlan {
  int timeSplit = 0;  // where the blast is loudest over the element, 0 … 255
  double timeExponent = 0;
  int spectralSplit = 0;  // the loudest part of the band, 0 … 255
  double spectralExponent = 0;
  bool combOn = false;       // the bump mix is above zero
  double bumpMix = 0;        // h: 0 leaves the spectrum alone, 1 keeps only the bumps
  int bumpCount = 0;         // 3 … 20
  int basePitchIndex = 0;    // PitchTable entry of the exponential half of the base frequency
  double baseFrequency = 0;  // hertz, the bottom of the band
  double spread = 0;         // hertz, the width of the band
  int grainCount = 0;
};

// Hertz: grains drawn at or above it are skipped.
constexpr int ExplosionHighestGrainFrequency = 14500;

ExplosionPlan PlanExplosion(const ElementParams& params, int renderLength);

}  // namespace korvane
