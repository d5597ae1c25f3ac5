// The Vol and Rv effects: they make no sound of their own but reshape or echo, in place, whatever the
// mix holds when they are reached in the processing order.
#pragma once

#include "document/sound_document.h"
#include "engine/engine.h"

namespace korvane {

// The sample of mixBuffer[low … high − 1] where a cut near target makes no click: the one below 700
// nearest to target (the first of equals), otherwise the first quietest. A window with nothing below
// 32767 gives target itself.
int FindQuietCut(const Engine& engine, int target, int low, int high);

// Adds the dry copy effectBuffer[0 … span − 1], times gain, into the mix from offset on; copies that
// would land past sample 88200 are dropped.
void AddTap(Engine& engine, int span, int offset, double gain);

// What a Vol element's parameters make of the stretch it shapes.
struct VolPlan {
  double gain = 0;              // the whole stretch is multiplied by it: 1 leaves it as it is
  int envelopeSplit = 0;        // where the envelope over the stretch peaks, 0 … 255
  double envelopeExponent = 0;  // 0: a flat envelope
  bool saturates = false;
  double saturationExponent = 0;
};

VolPlan PlanVol(const ElementParams& params);

// What an Rv element's parameters and length make of its echoes.
struct ReverbPlan {
  double level = 0;  // gain of the loudest echo
  double tail = 0;   // samples the late echoes spread over, at least 5000
  int earlyTaps = 0;
  int lateTaps = 0;
  int preDelay = 0;     // samples from the first sound to the first echo
  int earlySpread = 0;  // the early echoes spread over a third of the pre-delay
  int lateSpan = 0;
};

ReverbPlan PlanReverb(const SoundElement& element);

}  // namespace korvane
