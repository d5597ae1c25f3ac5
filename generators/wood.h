// Wood: the numbers one render works from, derived from the element's parameters and length.
#pragma once

#include "document/sound_document.h"

namespace korvane {

constexpr int WoodModes = 256;              // the bank of resonant modes every hit strikes
constexpr double HighestModePitch = 14000;  // pitch index; modes at or above are skipped

struct WoodPlan {
  int timeSplit = 0;      // where the series of hits is loudest, 0 … 200
  int spectralSplit = 0;  // the loudest mode, 0 … 255
  double spectralExponent = 0;
  int hitSpacing = 0;    // M: samples from one hit to the next, 19 … 200
  int hitCount = 0;      // N
  double basePitch = 0;  // pitch index of the lowest mode
  double modeStep = 0;   // pitch-index steps between neighbouring modes
  int audibleModes = 0;  // modes below the top pitch index; they come first since the step is not negative
};

// Pitch index of mode j.
inline double WoodModePitch(const WoodPlan& plan, int mode) {
  return plan.basePitch + mode * plan.modeStep;
}

WoodPlan PlanWood(const ElementParams& params, int renderLength);

}  // namespace korvane
