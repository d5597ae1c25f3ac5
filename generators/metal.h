// Metal: a bank of inharmonic partials above a base pitch, each a resonator fed by an excitation signal
// that follows a time curve, with an optional rattle of short pings around the partials' frequencies.
#pragma once

#include <array>

#include "document/sound_document.h"
#include "engine/engine.h"

namespace korvane {

constexpr int MaxMetalPartials = 60;
// Partials and rattle pings at or above this frequency are left out: their resonators would be unstable
// or alias.
constexpr double HighestMetalFrequency = 13750;

// The values a Metal element's parameters give for one render length.
struct MetalPlan {
  int partialCount = 0;
  double basePitch = 0;          // hertz
  double spread = 0;             // hertz covered by the partials before their random shifts
  double spacing = 0;            // spread / partialCount
  double singlePitchFactor = 0;  // a lone partial rings at max(base, 55) times this
  int spectralSplit = 0;
  double spectralExponent = 0;
  int timeSplit = 0;
  double timeExponent = 0;
  bool accents = false;
  int accentOdds = 0;
  double accentBase = 0;
  int sparsityOdds = 0;  // 0: the partials are fed at every sample
  bool rattle = false;
  double rattleGain = 0;
  int rattleGrainsPerPartial = 0;
  double rattlePitchFactor = 0;
  double rattleTimeExponent = 0;
};

MetalPlan PlanMetal(const ElementParams& params, int renderLength);

struct MetalPartials {
  int count = 0;
  std::array<double, MaxMetalPartials> frequency{};  // hertz
  std::array<double, MaxMetalPartials> amplitude{};
};

// Builds the time and spectral curves into the engine and draws the partials' frequencies, loudness
// and accents.
MetalPartials BuildMetalPartials(Engine& engine, const ElementParams& params, const MetalPlan& plan);

// The excitation signal in engine.effectBuffer: the time curve stretched over all but the last 256
// samples of the render, which stay silent.
void BuildMetalExcitation(Engine& engine);

// Rings every partial below HighestMetalFrequency into the mix, fed by the excitation signal; one draw
// for its start, then one per sample where the excitation is non-zero.
void RingMetalPartials(Engine& engine, const MetalPartials& partials, int sparsityOdds);
// The same samples and draws, the partials rung side by side on the engine's workers: each partial's
// random state at its start is found first, in order, by counting the draws of those before it. On a
// pool of one thread it is RingMetalPartials.
void RingMetalPartialsSideBySide(Engine& engine, const MetalPartials& partials, int sparsityOdds);

// The random state `draws` draws later, found in O(log draws) steps.
RandomState AdvanceRandom(RandomState random, uint64_t draws);

// The rattle: rattleGrainsPerPartial short pings per partial, scattered over the render.
void AddMetalRattle(Engine& engine, const ElementParams& params, const MetalPlan& plan,
                    const MetalPartials& partials);

}  // namespace korvane
