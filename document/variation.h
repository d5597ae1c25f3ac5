// Variations of a composition: new seeds for its generators and small random moves of its sliders.
// The random source here is the variation's own, never the engine's generator: drawing a variation
// changes only parameters, so every stored file still renders exactly as before.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "document/sound_document.h"

namespace korvane {

// A small, fast generator (splitmix64) whose sequence is the same on every platform.
struct VariationRandom {
  uint64_t state = 0;
};

VariationRandom SeedVariation(uint64_t seed);
uint64_t NextVariation(VariationRandom& random);
// Uniform over 0 … bound − 1; bound ≥ 1.
uint32_t VariationBelow(VariationRandom& random, uint32_t bound);

// Whether mutation moves this slot: a visible slider that is neither the element's volume nor a
// random seed (the sound of a seed has no neighbourhood, so moving it a little means nothing).
bool IsMutableParameter(int kind, int slot);

// Gives a generator element (kinds 1 … 7) a new seed, different from its present one, and marks it for
// rendering. Other kinds keep their parameters; false for them.
bool ReseedElement(SoundElement& element, VariationRandom& random);

// Moves every mutable slider by a random whole amount of up to ±percent % of the slider range,
// clamped to 0 … 200000, and marks the element for rendering. percent lies in 0 … 100.
void MutateElement(SoundElement& element, VariationRandom& random, double percent);

// Puts back every slider the editor has locked (SoundElement::lockedSliders) to its value in `before`.
void KeepLockedSliders(SoundElement& element, const ElementParams& before);

// FNV-1a over bytes: a stable seed that follows a file's content.
uint64_t ContentSeed(const uint8_t* bytes, std::size_t size);

// [SECTION] Variants of a composition, as `korvane vary` and the editor's row of variants draw them

using CompositionParams = std::array<ElementParams, MaxElements>;

CompositionParams ParamsOf(const SoundDocument& document);
// Every element's sliders from params, each element marked for rendering.
void SetParams(SoundDocument& document, const CompositionParams& params);

struct Variant {
  CompositionParams params{};
  std::vector<int16_t> output;  // the first OutputCapacity samples of the PcmBuffer
};

struct VariantRequest {
  int count = 1;
  bool mutate = false;  // also move the sliders, by up to mutatePercent % of the range
  double mutatePercent = 0;
};

// A draw that renders silent or like an earlier sound is drawn again, this many times in all.
constexpr int DrawsPerVariant = 20;

enum class VariantOutcome { Drawn, AllSilent, NoneNew };

struct VariantSet {
  VariantOutcome outcome = VariantOutcome::Drawn;
  int failedVariant = 0;  // 1 … count: the variant that could not be drawn, when outcome says so
  std::vector<int16_t> originalOutput;  // the original's render, which every variant differs from
  std::vector<Variant> variants;
};

// Renders the document as it stands, as `korvane render` does, and returns its first OutputCapacity
// samples. The document cannot render itself (it knows no engine): its users hand the render in.
using VariantRenderer = std::function<std::vector<int16_t>(SoundDocument& document)>;

// Whether a generator element plays: without one new seeds change nothing that is heard.
bool HasPlayingGenerator(const SoundDocument& document);

// Draws request.count variants of the document from random: each element takes a new seed (and, when
// asked, moved sliders), locked sliders keep their values, and a draw is taken only when its render is
// audible and unlike the original and every variant before it (up to DrawsPerVariant draws each). The
// same document and random state give the same variants everywhere. The document's sliders are the
// original's again afterwards.
VariantSet DrawVariants(SoundDocument& document, VariationRandom& random, const VariantRequest& request,
                        const VariantRenderer& render);

}  // namespace korvane
