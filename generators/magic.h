// Magic: the numbers a spell sound is made from, worked out from its parameters and length once, so
// that the generator and its tests read the same values.
#pragma once

#include "document/sound_document.h"

namespace korvane {

struct MagicPlan {
  // max(L + 2000, 6000): the orb of a short element rings on past L + 2000, up to the range the
  // driver clears and stores.
  int writeEnd = 0;

  // The orb: one struck resonator whose pitch glides down to a floor and then holds.
  double orbBase = 0;     // hertz; the orb starts between this and 1.1 times this
  double orbFloor = 0;    // stiffness at which the glide stops
  double orbDamping = 0;  // longer elements ring longer
  double orbGlide = 0;    // stiffness multiplier per sample while above the floor

  // The sparkles: low struck grains over the first half of the element.
  bool sparklesOn = false;
  double sparkleBase = 0;    // hertz
  double sparkleSpread = 0;  // hertz above the base
  int sparkleCount = 0;      // one per 200 samples of length
  int sparkleWindow = 0;     // samples in which the sparkles start: the first half of the element
  double sparkleGain = 0;

  // The drive: the whole rendering bent through the soft saturator.
  bool driveOn = false;
  double driveExponent = 0;
};

MagicPlan PlanMagic(const ElementParams& params, int renderLength);

}  // namespace korvane
