// What every element kind is, in one table that the sound core, the editor and the command line read:
// its name, the role of each of its sliders, the parameters a new element of it starts with, how many
// sliders the panel shows, whether the fast path may queue its grains, whether its block can be
// resized, and the colours of its block.
#pragma once

#include <array>
#include <cstdint>

#include "document/sound_document.h"

namespace korvane {

// What one parameter does in the sound, as a tooltip shows it ("pitch spread A") and as an interface
// for programs names it ("pitch_spread_a": lower case, words joined by "_"). The volume and the seed,
// which every generator has, keep one machine name across the generators, also where their shown name
// is longer (Metal's "element volume" is "volume").
struct ParameterRole {
  const char* name = nullptr;
  const char* machineName = nullptr;
};

// A parameter that ApplyKindDefaults leaves as the caller set it (p0 and p1 of most kinds). No
// parameter can hold it: the scale is 0 … 200000.
constexpr int32_t KeptByDefaults = -1;

struct KindInfo {
  const char* name;                                 // as the element kinds are called: "Swing"
  const char* machineName;                          // "swing"
  int sliderCount;                                  // the panel shows sliders for p0 … sliderCount − 1
  std::array<ParameterRole, ParameterSlots> roles;  // of the sliders shown; the others have none
  // What ApplyKindDefaults writes, slot by slot: a value, or KeptByDefaults.
  ElementParams defaults;
  int32_t newLength;   // timeline pixels of an element AddElement makes
  bool batchesGrains;  // its generator adds into the mix only through RunGrain, or flushes before it
                       // touches the mix itself: the fast path may queue its grains and run them later
  bool resizable;      // the canvas lets its length be dragged
  int colourIndex;  // its block: edge colour in column 2 · colourIndex of the swatch strip, body in the next
};

namespace kind_table {

constexpr int32_t K = KeptByDefaults;
constexpr int32_t Unity = 100000;    // an effect parameter that leaves the sound as it is
constexpr int32_t LongLength = 144;  // about 0.36 s
constexpr int32_t ShortLength = 40;  // samples and the equaliser

constexpr ParameterRole Volume{"volume", "volume"};
constexpr ParameterRole Seed{"seed", "seed"};

}  // namespace kind_table

// By kind number: Kinds[Swing] is the Swing kind.
inline constexpr std::array<KindInfo, KindCount> Kinds = [] {
  using namespace kind_table;
  std::array<KindInfo, KindCount> kinds{};
  kinds[Sample] = {
      .name = "Sample",
      .machineName = "sample",
      .sliderCount = 2,
      .roles = {{Volume, {"playback rate", "playback_rate"}}},
      .defaults = {K, K, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      .newLength = ShortLength,
      .batchesGrains = false,
      .resizable = false,
      .colourIndex = Sample,
  };
  kinds[Swing] = {
      .name = "Swing",
      .machineName = "swing",
      .sliderCount = 13,
      .roles = {{Volume,
                 Seed,
                 {"pitch A", "pitch_a"},
                 {"pitch spread A", "pitch_spread_a"},
                 {"spectral peak A", "spectral_peak_a"},
                 {"spectral sharpness A", "spectral_sharpness_a"},
                 {"time peak A", "time_peak_a"},
                 {"pitch B", "pitch_b"},
                 {"pitch spread B", "pitch_spread_b"},
                 {"spectral peak B", "spectral_peak_b"},
                 {"spectral sharpness B", "spectral_sharpness_b"},
                 {"time peak B", "time_peak_b"},
                 {"layer B gain", "layer_b_gain"}}},
      .defaults = {K, K, 47000, 110000, 24000, 96000, 100000, 38000, 14000, 18000, 45000, 100000, 100000, 0},
      .newLength = LongLength,
      .batchesGrains = true,
      .resizable = true,
      .colourIndex = Swing,
  };
  kinds[Explosion] = {
      .name = "Explosion",
      .machineName = "explosion",
      .sliderCount = 11,
      .roles = {{Volume,
                 Seed,
                 {"pitch", "pitch"},
                 {"frequency spread", "frequency_spread"},
                 {"spectral peak", "spectral_peak"},
                 {"spectral sharpness", "spectral_sharpness"},
                 {"time peak", "time_peak"},
                 {"time sharpness", "time_sharpness"},
                 {"density", "density"},
                 {"bump mix", "bump_mix"},
                 {"bump count", "bump_count"}}},
      .defaults = {K, K, 12000, 190000, 10000, 20000, 0, 20000, 100000, 0, 0, 0, 0, 0},
      .newLength = LongLength,
      .batchesGrains = true,
      .resizable = true,
      .colourIndex = Explosion,
  };
  // The orb and the sparkles are rung into the mix directly, and the whole sound is light: nothing
  // to queue.
  kinds[Magic] = {
      .name = "Magic",
      .machineName = "magic",
      .sliderCount = 6,
      .roles = {{Volume,
                 Seed,
                 {"pitch", "pitch"},
                 {"glide floor and sparkle spread", "glide_floor_and_sparkle_spread"},
                 {"drive", "drive"},
                 {"sparkle level", "sparkle_level"}}},
      .defaults = {50000, K, 59000, 7000, 74000, 60000, 0, 0, 0, 0, 0, 0, 0, 0},
      .newLength = LongLength,
      .batchesGrains = false,
      .resizable = true,
      .colourIndex = Magic,
  };
  kinds[Wood] = {
      .name = "Wood",
      .machineName = "wood",
      .sliderCount = 8,
      .roles = {{Volume,
                 Seed,
                 {"time peak", "time_peak"},
                 {"pitch", "pitch"},
                 {"mode spacing", "mode_spacing"},
                 {"spectral peak", "spectral_peak"},
                 {"spectral sharpness", "spectral_sharpness"},
                 {"hit density", "hit_density"}}},
      .defaults = {K, K, 0, 58000, 120000, 74000, 200000, 160000, 0, 0, 0, 0, 0, 0},
      .newLength = LongLength,
      .batchesGrains = true,
      .resizable = true,
      .colourIndex = Wood,
  };
  // Its partials are rung side by side by their own fast form, which flushes the queued grains first.
  kinds[Metal] = {
      .name = "Metal",
      .machineName = "metal",
      .sliderCount = 14,
      .roles = {{{"element volume", "volume"},
                 {"random seed", "seed"},
                 {"base pitch", "base_pitch"},
                 {"frequency spread", "frequency_spread"},
                 {"spectral curve split", "spectral_curve_split"},
                 {"spectral curve exponent", "spectral_curve_exponent"},
                 {"time curve split", "time_curve_split"},
                 {"time curve exponent", "time_curve_exponent"},
                 {"number of partials", "number_of_partials"},
                 {"amplitude seed and accents", "amplitude_seed_and_accents"},
                 {"rattle level", "rattle_level"},
                 {"rattle density", "rattle_density"},
                 {"rattle pitch factor", "rattle_pitch_factor"},
                 {"excitation sparsity", "excitation_sparsity"}}},
      .defaults = {K, K, 110000, 80000, 46000, 19000, 0, 20000, 57000, 130000, 0, 190000, 0, 4000},
      .newLength = LongLength,
      .batchesGrains = true,
      .resizable = true,
      .colourIndex = Metal,
  };
  kinds[Electric] = {
      .name = "Electric",
      .machineName = "electric",
      .sliderCount = 14,
      .roles = {{Volume,
                 Seed,
                 {"time peak", "time_peak"},
                 {"time sharpness", "time_sharpness"},
                 {"start pitch", "start_pitch"},
                 {"start spacing", "start_spacing"},
                 {"start spectral peak", "start_spectral_peak"},
                 {"end pitch", "end_pitch"},
                 {"end spacing", "end_spacing"},
                 {"end spectral peak", "end_spectral_peak"},
                 {"spectral sharpness", "spectral_sharpness"},
                 {"hit density", "hit_density"},
                 {"randomness", "randomness"},
                 {"notch depth", "notch_depth"}}},
      .defaults = {K, K, 20000, 45000, 55000, 190000, 46000, 0, 14000, 4000, 7000, 129000, 10000, 200000},
      .newLength = LongLength,
      .batchesGrains = true,
      .resizable = true,
      .colourIndex = Electric,
  };
  kinds[Fire] = {
      .name = "Fire",
      .machineName = "fire",
      .sliderCount = 13,
      .roles = {{Volume,
                 Seed,
                 {"time peak", "time_peak"},
                 {"time sharpness", "time_sharpness"},
                 {"start pitch", "start_pitch"},
                 {"start spacing", "start_spacing"},
                 {"start spectral peak", "start_spectral_peak"},
                 {"end pitch", "end_pitch"},
                 {"end spacing", "end_spacing"},
                 {"end spectral peak", "end_spectral_peak"},
                 {"spectral sharpness", "spectral_sharpness"},
                 {"hit density", "hit_density"},
                 {"crackle level", "crackle_level"}}},
      .defaults = {K, K, 0, 45000, 16000, 78000, 22000, 34000, 184000, 38000, 17000, 170000, 0, 0},
      .newLength = LongLength,
      .batchesGrains = true,
      .resizable = true,
      .colourIndex = Fire,
  };
  kinds[Vol] = {
      .name = "Vol",
      .machineName = "vol",
      .sliderCount = 4,
      .roles = {{{"gain", "gain"},
                 {"envelope split point", "envelope_split_point"},
                 {"envelope exponent", "envelope_exponent"},
                 {"saturation", "saturation"}}},
      .defaults = {Unity, K, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      .newLength = LongLength,
      .batchesGrains = false,
      .resizable = true,
      .colourIndex = Vol,
  };
  kinds[Rv] = {
      .name = "Rv",
      .machineName = "rv",
      .sliderCount = 3,
      .roles = {{{"echo level", "echo_level"},
                 {"random seed and pre-delay", "random_seed_and_pre_delay"},
                 {"density", "density"}}},
      .defaults = {16000, 12000, Unity, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      .newLength = LongLength,
      .batchesGrains = false,
      .resizable = true,
      .colourIndex = Rv,
  };
  // Each slider is the gain of one band, named by the frequency where the band's gain is reached.
  kinds[Eq] = {
      .name = "Eq",
      .machineName = "eq",
      .sliderCount = 14,
      .roles = {{{"band gain 172 Hz", "band_gain_172_hz"},
                 {"band gain 345 Hz", "band_gain_345_hz"},
                 {"band gain 517 Hz", "band_gain_517_hz"},
                 {"band gain 689 Hz", "band_gain_689_hz"},
                 {"band gain 861 Hz", "band_gain_861_hz"},
                 {"band gain 1206 Hz", "band_gain_1206_hz"},
                 {"band gain 1550 Hz", "band_gain_1550_hz"},
                 {"band gain 2067 Hz", "band_gain_2067_hz"},
                 {"band gain 2584 Hz", "band_gain_2584_hz"},
                 {"band gain 3445 Hz", "band_gain_3445_hz"},
                 {"band gain 5168 Hz", "band_gain_5168_hz"},
                 {"band gain 7235 Hz", "band_gain_7235_hz"},
                 {"band gain 10336 Hz", "band_gain_10336_hz"},
                 {"band gain 14126 Hz", "band_gain_14126_hz"}}},
      .defaults = {Unity, Unity, Unity, Unity, Unity, Unity, Unity, Unity, Unity, Unity, Unity, Unity, Unity,
                   Unity},
      .newLength = ShortLength,
      .batchesGrains = false,
      .resizable = false,
      .colourIndex = Eq,
  };
  return kinds;
}();

constexpr bool IsKnownKind(int kind) {
  return kind >= 0 && kind < KindCount;
}

// The colour index of a kind; a kind outside the table keeps its own number.
constexpr int ColourIndexOf(int kind) {
  return IsKnownKind(kind) ? Kinds[kind].colourIndex : kind;
}

// The most sliders any kind shows.
inline constexpr int MostSliders = [] {
  int most = 0;
  for (const KindInfo& kind : Kinds)
    most = kind.sliderCount > most ? kind.sliderCount : most;
  return most;
}();
static_assert(MostSliders <= ParameterSlots, "a slider for a parameter that does not exist");

// Overwrites p2 … p13 with the kind's defaults, and p0 and p1 where the kind has its own. A kind
// outside the table only has p2 … p13 cleared.
void ApplyKindDefaults(SoundDocument& document, int slot);
void ApplyKindDefaults(SoundElement& element);

// The length AddElement gives a new element of the kind.
int32_t NewElementLength(int kind);

}  // namespace korvane
