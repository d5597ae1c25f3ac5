// Variations of a composition: new seeds for its generators and small random moves of its sliders.
// The random source here is the variation's own, never the engine's generator: drawing a variation
// changes only parameters, so every stored file still renders exactly as before.
#pragma once

#include <cstdint>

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

// FNV-1a over bytes: a stable seed that follows a file's content.
uint64_t ContentSeed(const uint8_t* bytes, std::size_t size);

}  // namespace korvane
