#include "document/variation.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "document/wav_export.h"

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

void KeepLockedSliders(SoundElement& element, const ElementParams& before) {
  for (int slot = 0; slot < ParameterSlots; ++slot) {
    if ((element.lockedSliders & (1u << slot)) != 0)
      element.params[slot] = before[slot];
  }
}

uint64_t ContentSeed(const uint8_t* bytes, std::size_t size) {
  uint64_t hash = FnvOffsetBasis;
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= FnvPrime;
  }
  return hash;
}

CompositionParams ParamsOf(const SoundDocument& document) {
  CompositionParams params{};
  for (int i = 0; i < document.count; ++i)
    params[i] = document.elements[i].params;
  return params;
}

void SetParams(SoundDocument& document, const CompositionParams& params) {
  for (int i = 0; i < document.count; ++i) {
    document.elements[i].params = params[i];
    document.elements[i].needsRender = true;
  }
  document.mixStale = true;
}

bool HasPlayingGenerator(const SoundDocument& document) {
  for (int i = 0; i < document.count; ++i) {
    const SoundElement& element = document.elements[i];
    if (IsGeneratorKind(element.kind) && !element.muted)
      return true;
  }
  return false;
}

namespace {

void DrawVariantParams(SoundDocument& document, const CompositionParams& original, VariationRandom& random,
                       const VariantRequest& request) {
  SetParams(document, original);
  for (int i = 0; i < document.count; ++i) {
    SoundElement& element = document.elements[i];
    ReseedElement(element, random);
    if (request.mutate)
      MutateElement(element, random, request.mutatePercent);
    KeepLockedSliders(element, original[i]);
    element.needsRender = true;
  }
}

bool IsSilent(const std::vector<int16_t>& output) {
  int first = 0, last = 0;
  return output.size() < OutputCapacity || !FindTrimmedRange(output.data(), first, last);
}

// Two renders alike have the same fingerprint; two that differ share one only by a chance of 2^-64,
// and then the later one is merely drawn again.
uint64_t SoundFingerprint(const std::vector<int16_t>& output) {
  return ContentSeed(reinterpret_cast<const uint8_t*>(output.data()), output.size() * sizeof(int16_t));
}

// Draws until the render is audible and unlike every sound heard so far, and adds it to what was heard.
VariantOutcome DrawVariant(SoundDocument& document, const CompositionParams& original,
                           VariationRandom& random, const VariantRequest& request,
                           const VariantRenderer& render, std::unordered_set<uint64_t>& heard,
                           Variant& variant) {
  bool anyAudible = false;
  for (int draw = 0; draw < DrawsPerVariant; ++draw) {
    DrawVariantParams(document, original, random, request);
    std::vector<int16_t> output = render(document);
    if (IsSilent(output))
      continue;
    anyAudible = true;
    if (!heard.insert(SoundFingerprint(output)).second)
      continue;
    variant.params = ParamsOf(document);
    variant.output = std::move(output);
    return VariantOutcome::Drawn;
  }
  return anyAudible ? VariantOutcome::NoneNew : VariantOutcome::AllSilent;
}

}  // namespace

VariantSet DrawVariants(SoundDocument& document, VariationRandom& random, const VariantRequest& request,
                        const VariantRenderer& render) {
  const CompositionParams original = ParamsOf(document);
  VariantSet set;
  set.originalOutput = render(document);
  std::unordered_set<uint64_t> heard{SoundFingerprint(set.originalOutput)};
  set.variants.resize(static_cast<std::size_t>(std::max(0, request.count)));
  for (std::size_t v = 0; v < set.variants.size(); ++v) {
    set.outcome = DrawVariant(document, original, random, request, render, heard, set.variants[v]);
    if (set.outcome != VariantOutcome::Drawn) {
      set.failedVariant = static_cast<int>(v) + 1;
      set.variants.resize(v);
      break;
    }
  }
  SetParams(document, original);
  return set;
}

}  // namespace korvane
