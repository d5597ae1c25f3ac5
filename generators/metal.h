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

constexpr int LatestMetalPartialStart = 200;  // a partial's excitation begins at a random sample 0 … 199

// Partial `index` at rest, before its excitation begins: its stiffness from its frequency (the phase
// step itself for a lone partial), its polarity alternating from −1.
Resonator MetalPartialResonator(const Tables& tables, const MetalPartials& partials, int index);

// One partial over samples first … last − 1, fed by the excitation signal: wherever the signal is
// non-zero one draw, and where it gives 0 the signal times amplitude goes into the partial's
// excitation. Hands each sample to sink(j, sample).
template <typename Sink>
void RingMetalPartial(Resonator& partial, RandomState& random, const double* excitation, double amplitude,
                      int sparsityOdds, bool single, int first, int last, Sink&& sink) {
  for (int j = first; j < last; ++j) {
    // The draw is made wherever the signal is non-zero, also when every sample is fed.
    if (excitation[j] != 0 && RandomInt(random, sparsityOdds) == 0) {
      partial.excitation = partial.excitation + excitation[j] * amplitude;
    }
    sink(j, single ? StepPartial(partial) : StepStruck(partial));
  }
}

// Rings every partial below HighestMetalFrequency into the mix, fed by the excitation signal; one draw
// for its start, then one per sample where the excitation is non-zero.
void RingMetalPartials(Engine& engine, const MetalPartials& partials, int sparsityOdds);

// The rattle: rattleGrainsPerPartial short pings per partial, scattered over the render.
void AddMetalRattle(Engine& engine, const ElementParams& params, const MetalPlan& plan,
                    const MetalPartials& partials);

// The generator, its partials rung by `ring`: RingMetalPartials, or the fast path's form of it.
using RingPartials = void (*)(Engine& engine, const MetalPartials& partials, int sparsityOdds);
void GenerateMetalWith(Engine& engine, const SoundElement& element, RingPartials ring);

}  // namespace korvane
