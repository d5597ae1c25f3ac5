// Fire: burning and fiery whooshes. A series of hits strikes a moving bank of modes with a smooth
// spectrum; a crackle stage fires clusters of six detuned grains on a few modes of each of its hits.
#pragma once

#include "document/sound_document.h"
#include "engine/engine.h"
#include "generators/mode_bank.h"

namespace korvane {

// What the element's parameters make of the render.
struct FirePlan {
  ModeBank bank;
  int hitSpacing = 0;  // samples between the hits of the first stage
  int hitCount = 0;
  bool crackles = false;      // the crackle stage runs
  int crackleHitSpacing = 0;  // never below hitSpacing, so the crackle has no more hits
  int crackleHitCount = 0;
  double crackleGain = 0;
};

FirePlan PlanFire(const Tables& tables, const ElementParams& params, int renderLength);

}  // namespace korvane
