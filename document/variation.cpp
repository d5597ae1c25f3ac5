#include "document/variation.h"

#include <algorithm>
#include <cmath>

namespace korvane {

namespace {

constexpr int VolumeSlot = 0;
constexpr int SeedSlot = 1;
constexpr uint64_t FnvOffsetBasis = 14695981039346656037ull;
constexpr uint64_t FnvPrime = 1099511628211ull;

// p0 is the volume of every generator and sample and the gain of Vol; Rv's echo level and Eq's lowest
// band are shaping, not loudness, and move like the rest.
bool IsVolumeSlot(int kind, int slot) {
  return slot == VolumeSlot && (kind == Sample || IsGeneratorKind(kind) || kind == Vol);
}

// Every generator seeds its draws from p1; so does Rv its echo pattern. A sample's p1 is its rate.
bool IsSeedSlot(int kind, int slot) {
  return slot == SeedSlot && (IsGeneratorKind(kind) || kind == Rv);
}

}  // namespace

VariationRandom SeedVariation(uint64_t seed) {
  return VariationRandom{seed};
}

uint64_t NextVariation(VariationRandom& random) {
  random.state += 0x9e3779b97f4a7c15ull;
  uint64_t z = random.state;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

uint32_t VariationBelow(VariationRandom& random, uint32_t bound) {
  // Rejection keeps every value equally likely: draws past the last whole multiple of bound are redrawn.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  uint64_t draw = NextVariation(random);
  while (draw >= limit)
    draw = NextVariation(random);
  return static_cast<uint32_t>(draw % bound);
}

bool IsMutableParameter(int kind, int slot) {
  if (slot < 0 || slot >= VisibleParameterCount(kind))
    return false;
  return !IsVolumeSlot(kind, slot) && !IsSeedSlot(kind, slot);
}

bool ReseedElement(SoundElement& element, VariationRandom& random) {
  if (!IsGeneratorKind(element.kind))
    return false;
  // One of the ParamMaximum other seeds: the draw skips over the present one.
  const int32_t present = element.params[SeedSlot];
  int32_t seed = static_cast<int32_t>(VariationBelow(random, ParamMaximum));
  if (seed >= present)
    ++seed;
  element.params[SeedSlot] = seed;
  element.needsRender = true;
  return true;
}

void MutateElement(SoundElement& element, VariationRandom& random, double percent) {
  const double fraction = std::clamp(percent, 0.0, 100.0) / 100.0;
  const auto reach = static_cast<int32_t>(std::lround(fraction * ParamMaximum));
  for (int slot = 0; slot < ParameterSlots; ++slot) {
    if (!IsMutableParameter(element.kind, slot))
      continue;
    const int32_t move =
        static_cast<int32_t>(VariationBelow(random, 2 * static_cast<uint32_t>(reach) + 1)) - reach;
    element.params[slot] = std::clamp(element.params[slot] + move, 0, ParamMaximum);
  }
  element.needsRender = true;
}

uint64_t ContentSeed(const uint8_t* bytes, std::size_t size) {
  uint64_t hash = FnvOffsetBasis;
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= FnvPrime;
  }
  return hash;
}

}  // namespace korvane
