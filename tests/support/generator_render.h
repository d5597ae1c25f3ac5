// Rendering helpers of the generator and effect tests: an element of a kind at its defaults, a
// generator's raw output on an engine prepared as the render driver prepares it, the normalised
// samples that RenderAndMix stores for a one-element document, and counts of random draws.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "document/kinds.h"
#include "document/sound_document.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "engine/render.h"
#include "engine/render_path.h"
#include "generators/generators.h"
#include "generators/mode_bank.h"

namespace korvane {

// (parameter slot, value) pairs set on top of a kind's defaults, in this order.
using ParamOverrides = std::vector<std::pair<int, int32_t>>;

// An element of `kind` as a palette drop leaves it (p0 170000 unless the kind has its own, the seed 0,
// the kind's defaults), `length` pixels long, with `overrides` on top.
inline SoundElement KindElement(int kind, int32_t length, const ParamOverrides& overrides = {}) {
  SoundElement element;
  element.kind = static_cast<uint8_t>(kind);
  element.length = length;
  element.params[0] = 170000;
  ApplyKindDefaults(element);
  for (const auto& [slot, value] : overrides)
    element.params[slot] = value;
  return element;
}

inline ElementParams KindDefaults(int kind) {
  return KindElement(kind, 0).params;
}

// An element of `kind` with exactly these parameters.
inline SoundElement ElementWith(int kind, const ElementParams& params, int32_t length) {
  SoundElement element;
  element.kind = static_cast<uint8_t>(kind);
  element.length = length;
  element.params = params;
  return element;
}

// The lengths the render driver sets before a generator runs, and a cleared mix. The whole mix is
// cleared, not only the work span, so that anything a generator writes past its work length shows.
inline void PrepareRender(Engine& engine, int32_t length) {
  engine.renderLength = RenderLengthOf(length);
  engine.writeEnd = engine.renderLength + TailSamples;
  engine.workLength = std::max(engine.writeEnd, MinimumWorkLength);
  std::fill(engine.mixBuffer.begin(), engine.mixBuffer.end(), 0.0);
}

// The mix over the work span: what the driver would normalise and store.
inline std::vector<double> WorkMix(const Engine& engine) {
  return {engine.mixBuffer.begin(), engine.mixBuffer.begin() + engine.workLength};
}

// The element's generator alone on a prepared engine: its raw output over the work span. The curves,
// the comb and the random state it leaves stay in the engine.
inline std::vector<double> RawRender(Engine& engine, const SoundElement& element) {
  PrepareRender(engine, element.length);
  GenerateElement(engine, element);
  return WorkMix(engine);
}

// The element's normalised samples over the work span, as RenderAndMix stores them for a document
// that holds only this element; the engine keeps the mixed output.
inline std::vector<int16_t> RenderThroughDocument(Engine& engine, const SoundElement& element) {
  SoundDocument document;
  AddElement(document, element.kind, 0, 100);
  SoundElement& rendered = document.elements[0];
  rendered.length = element.length;
  rendered.params = element.params;
  RenderAndMix(document, engine);
  return {rendered.samples.get(), rendered.samples.get() + engine.workLength};
}

inline std::vector<int16_t> RenderThroughDocument(const SoundElement& element) {
  Engine engine(KindGenerators());
  return RenderThroughDocument(engine, element);
}

inline bool AnyNonZero(const std::vector<double>& values, int from, int to) {
  return std::any_of(values.begin() + from, values.begin() + to, [](double x) { return x != 0; });
}

inline bool AnyNonZero(const std::vector<double>& values) {
  return AnyNonZero(values, 0, static_cast<int>(values.size()));
}

// The magnitude of the loudest sample.
inline int Loudest(const std::vector<int16_t>& samples) {
  int loudest = 0;
  for (int16_t sample : samples)
    loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
  return loudest;
}

// Whether the last mix left anything audible in the output.
inline bool OutputSounds(const Engine& engine) {
  return std::any_of(engine.pcmBuffer.begin(), engine.pcmBuffer.begin() + OutputCapacity,
                     [](int16_t s) { return s != 0; });
}

// The random state `draws` draws after seeding with `seed`.
inline RandomState AfterDraws(int32_t seed, long long draws) {
  RandomState random;
  SeedRandom(random, seed);
  for (long long i = 0; i < draws; ++i)
    NextRandom(random);
  return random;
}

// How many draws lead from the seed to the state; -1 if more than `limit`.
inline long long DrawsSinceSeed(int32_t seed, RandomState state, long long limit) {
  RandomState random;
  SeedRandom(random, seed);
  for (long long draws = 0; draws <= limit; ++draws) {
    if (random.state == state.state)
      return draws;
    NextRandom(random);
  }
  return -1;
}

// The draws of a mode bank's hits: a polarity and a delay for every mode inside the band, none for
// the modes outside it.
inline long long InBandModeDraws(const ModeBank& bank, int hitCount) {
  long long draws = 0;
  for (int hit = 0; hit < hitCount; ++hit) {
    const HitSetting setting = HitSettingOf(bank, hit, hitCount);
    for (int mode = 0; mode < BankModes; ++mode) {
      if (IsInBankBand(ModeFrequency(setting, mode)))
        draws += 2;
    }
  }
  return draws;
}

}  // namespace korvane
