// A deterministic corpus of whole compositions: parameter files of one to three elements of every kind
// (generators near their defaults and far from them, imported samples at every playback rate, effects
// above and below what they process), with values at and past the ends of their ranges. Entry i is the
// same bytes on every machine: it is drawn from its own small generator, not from the engine's, and
// written field by field as the parameter file lays it out. The pinned fingerprints of their renders
// (tests/data/corpus_fingerprints.txt) hold every path, thread count and platform to the same sound.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "document/kinds.h"
#include "document/sound_document.h"
#include "generators/generators.h"

namespace korvane {

constexpr int CorpusSize = 512;

namespace corpus_detail {

// splitmix64: a tiny generator whose sequence is fixed by its arithmetic alone.
struct CorpusRandom {
  uint64_t state;
  uint64_t Next() {
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  }
  // 0 … n − 1
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  int Between(int low, int high) { return low + Below(high - low + 1); }
  bool Chance(int percent) { return Below(100) < percent; }
};

inline void PutInt32(std::vector<uint8_t>& bytes, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8)
    bytes.push_back(static_cast<uint8_t>(bits >> shift));
}

inline void PutUint16(std::vector<uint8_t>& bytes, uint16_t value) {
  bytes.push_back(static_cast<uint8_t>(value));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}

struct CorpusElement {
  uint8_t kind = 0;
  uint8_t muted = 0;
  int32_t start = 0;
  uint16_t row = 0;
  int32_t length = 0;
  ElementParams params{};
  std::vector<int16_t> samples;  // kind 0 only
};

// The parameters that set how many grains, partials or hits a kind runs: kept moderate in most entries
// so that the whole corpus renders in seconds, at their top in a few.
inline bool IsDensitySlot(int kind, int slot) {
  switch (kind) {
    case Swing:
      return slot == 3 || slot == 8;
    case Explosion:
      return slot == 3 || slot == 8;
    case Magic:
      return slot == 3 || slot == 4 || slot == 5;
    case Wood:
      return slot == 4 || slot == 7;
    case Metal:
      return slot == 8 || slot == 10 || slot == 11;
    case Electric:
      return slot == 5 || slot == 8 || slot == 11;
    case Fire:
      return slot == 5 || slot == 8 || slot == 11 || slot == 12;
    default:
      return false;
  }
}

enum class ParamStyle { NearDefaults, Uniform, Extremes };

inline int32_t DrawParam(CorpusRandom& random, ParamStyle style, int32_t defaultValue) {
  switch (style) {
    case ParamStyle::NearDefaults:
      return std::clamp(defaultValue + random.Between(-30000, 30000), 0, ParamMaximum);
    case ParamStyle::Uniform:
      return random.Between(0, ParamMaximum);
    case ParamStyle::Extremes: {
      static const int32_t Ends[] = {0, 1, 2, 100000, 199999, ParamMaximum, -1, ParamMaximum + 1, 2147483647};
      if (random.Chance(70))
        return Ends[random.Below(static_cast<int>(sizeof(Ends) / sizeof(Ends[0])))];
      return random.Between(0, ParamMaximum);
    }
  }
  return defaultValue;
}

inline CorpusElement DrawGenerated(CorpusRandom& random, int kind, bool heavy) {
  CorpusElement element;
  element.kind = static_cast<uint8_t>(kind);
  SoundElement defaults;
  defaults.kind = static_cast<uint8_t>(kind);
  defaults.params[0] = 170000;
  ApplyKindDefaults(defaults);
  const int styleDraw = random.Below(10);
  const ParamStyle style = styleDraw < 5   ? ParamStyle::NearDefaults
                           : styleDraw < 8 ? ParamStyle::Uniform
                                           : ParamStyle::Extremes;
  for (int slot = 0; slot < ParameterSlots; ++slot) {
    const bool quietVolume = slot == 0 && style == ParamStyle::Extremes && random.Chance(75);
    int32_t value = DrawParam(random, quietVolume ? ParamStyle::NearDefaults : style, defaults.params[slot]);
    if (slot == 1 && random.Chance(60))
      value = random.Between(0, ParamMaximum);  // the seed
    if (!heavy && IsDensitySlot(kind, slot))
      value = std::min(value, std::max(defaults.params[slot], 60000) + 20000);
    element.params[slot] = value;
  }
  return element;
}

inline CorpusElement DrawSample(CorpusRandom& random) {
  CorpusElement element;
  element.kind = Sample;
  static const int32_t Rates[] = {100000, 0, 1, 50000, 100000, 200000, 150000, 33333, 100000};
  element.params[0] = random.Chance(20) ? random.Between(0, ParamMaximum + 100) : 170000;
  element.params[1] = random.Chance(60) ? Rates[random.Below(9)] : random.Between(0, ParamMaximum);
  for (int slot = 2; slot < ParameterSlots; ++slot)
    element.params[slot] = random.Chance(80) ? 0 : random.Between(0, ParamMaximum);
  const int lengthDraw = random.Below(10);
  const int count = lengthDraw == 0  ? random.Between(0, 3)
                    : lengthDraw < 8 ? random.Between(4, 6000)
                    : lengthDraw < 9 ? random.Between(6000, OutputCapacity)
                                     : random.Between(OutputCapacity, OutputCapacity + 4000);
  element.params[3] = count;  // the load sets it from the block again
  element.samples.resize(static_cast<size_t>(count));
  // A decaying noise burst, a pure ramp or full-scale extremes.
  const int shape = random.Below(3);
  for (int i = 0; i < count; ++i) {
    int value = 0;
    if (shape == 0)
      value = static_cast<int>((random.Between(-32768, 32767) * static_cast<int64_t>(count - i)) / count);
    else if (shape == 1)
      value = (i * 37) % 65536 - 32768;
    else
      value = random.Chance(50) ? 32767 : -32768;
    element.samples[static_cast<size_t>(i)] = static_cast<int16_t>(value);
  }
  return element;
}

inline CorpusElement DrawEffect(CorpusRandom& random, int kind) {
  CorpusElement element;
  element.kind = static_cast<uint8_t>(kind);
  SoundElement defaults;
  defaults.kind = static_cast<uint8_t>(kind);
  defaults.params[0] = 170000;
  ApplyKindDefaults(defaults);
  const ParamStyle style = random.Chance(40)   ? ParamStyle::NearDefaults
                           : random.Chance(70) ? ParamStyle::Uniform
                                               : ParamStyle::Extremes;
  for (int slot = 0; slot < ParameterSlots; ++slot)
    element.params[slot] = DrawParam(random, style, defaults.params[slot]);
  return element;
}

inline void PlaceOnTimeline(CorpusRandom& random, CorpusElement& element, bool heavy) {
  const int lengthDraw = random.Below(40);
  if (heavy)
    element.length = random.Between(400, 800);
  else if (lengthDraw == 0)
    element.length = random.Between(-3, 3);  // the load limits it to 1 … 800
  else if (lengthDraw == 1)
    element.length = random.Chance(50) ? 800 : 900;
  else
    element.length = random.Between(2, 320);
  const int startDraw = random.Below(40);
  element.start = startDraw == 0   ? (random.Chance(50) ? -7 : 1200)
                  : startDraw == 1 ? 799
                                   : random.Between(0, 500);
  const int rowDraw = random.Below(20);
  element.row = rowDraw == 0 ? static_cast<uint16_t>(random.Chance(50) ? 0 : 65535)
                             : static_cast<uint16_t>(random.Between(0, 27) * 10 + 5);
  element.muted = random.Chance(3) ? static_cast<uint8_t>(random.Chance(50) ? 1 : 7) : 0;
}

inline std::vector<uint8_t> Serialise(const std::vector<CorpusElement>& elements) {
  std::vector<uint8_t> bytes = {4, 'K', 'O', 'R', 'V', 'A', 's', 'P', 'F', 0, 0};
  bytes.push_back(static_cast<uint8_t>(elements.size()));
  for (const CorpusElement& e : elements)
    bytes.push_back(e.kind);
  for (const CorpusElement& e : elements)
    bytes.push_back(e.muted);
  for (const CorpusElement& e : elements)
    PutInt32(bytes, e.start);
  for (const CorpusElement& e : elements)
    PutUint16(bytes, e.row);
  for (const CorpusElement& e : elements)
    PutInt32(bytes, e.length);
  for (const CorpusElement& e : elements)
    for (int32_t value : e.params)
      PutInt32(bytes, value);
  for (const CorpusElement& e : elements) {
    if (e.kind != Sample)
      continue;
    PutInt32(bytes, static_cast<int32_t>(e.samples.size()));
    for (int16_t sample : e.samples)
      PutUint16(bytes, static_cast<uint16_t>(sample));
  }
  return bytes;
}

}  // namespace corpus_detail

// The parameter file of corpus entry `index` (0 … CorpusSize − 1). Entries 0 … 13 are each generator
// and effect kind alone at its defaults (effects above a default Swing); about one entry in forty runs
// its density parameters to the top over a long element.
inline std::vector<uint8_t> CorpusParameterFile(int index) {
  using namespace corpus_detail;
  CorpusRandom random{0x6b6f7276616e65ull ^ (static_cast<uint64_t>(index) * 0x100000001b3ull)};
  std::vector<CorpusElement> elements;
  if (index < 14) {
    const int kind = index < 7 ? index + 1 : (index < 10 ? index - 7 + Vol : Swing);
    const bool effect = index >= 7 && index < 10;
    CorpusElement sound = DrawGenerated(random, effect || index >= 10 ? Swing : kind, false);
    SoundElement defaults;
    defaults.kind = sound.kind;
    defaults.params[0] = 170000;
    ApplyKindDefaults(defaults);
    sound.params = defaults.params;
    sound.length = index >= 10 ? 60 * (index - 9) : 120;
    sound.row = 205;
    elements.push_back(sound);
    if (effect) {
      CorpusElement above;
      above.kind = static_cast<uint8_t>(kind);
      SoundElement effectDefaults;
      effectDefaults.kind = above.kind;
      effectDefaults.params[0] = 170000;
      ApplyKindDefaults(effectDefaults);
      above.params = effectDefaults.params;
      above.length = 200;
      above.row = 105;
      elements.push_back(above);
    }
    return Serialise(elements);
  }

  const bool heavy = index % 41 == 0;
  const int count = heavy ? 1 : random.Between(1, 3);
  bool hasSound = false;
  for (int e = 0; e < count; ++e) {
    const int kindDraw = random.Below(20);
    CorpusElement element;
    if (heavy || kindDraw < 12 || (!hasSound && e == count - 1 && kindDraw >= 14))
      element = DrawGenerated(random, random.Between(Swing, Fire), heavy);
    else if (kindDraw < 14)
      element = DrawSample(random);
    else
      element = DrawEffect(random, random.Between(Vol, Eq));
    hasSound = hasSound || element.kind <= Fire;
    PlaceOnTimeline(random, element, heavy);
    elements.push_back(std::move(element));
  }
  return Serialise(elements);
}

}  // namespace korvane
