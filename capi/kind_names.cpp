// The names of the kinds and of what each parameter does, as the editor's sliders show them.
#include <array>

#include "capi/korvane.h"

namespace {

struct KindNames {
  const char* name;
  int paramCount;  // the parameters the editor shows, from p0 up
  std::array<const char*, KORVANE_PARAM_COUNT> roles;
};

constexpr std::array<KindNames, KORVANE_KIND_COUNT> Kinds = {{
    {"Sample", 2, {"volume", "playback rate"}},
    {"Swing",
     13,
     {"volume", "seed", "pitch A", "pitch spread A", "spectral peak A", "spectral sharpness A", "time peak A",
      "pitch B", "pitch spread B", "spectral peak B", "spectral sharpness B", "time peak B", "layer B gain"}},
    {"Explosion",
     11,
     {"volume", "seed", "pitch", "frequency spread", "spectral peak", "spectral sharpness", "time peak",
      "time sharpness", "density", "bump mix", "bump count"}},
    {"Magic", 6, {"volume", "seed", "pitch", "glide floor and sparkle spread", "drive", "sparkle level"}},
    {"Wood",
     8,
     {"volume", "seed", "time peak", "pitch", "mode spacing", "spectral peak", "spectral sharpness",
      "hit density"}},
    {"Metal",
     14,
     {"volume", "seed", "base pitch", "frequency spread", "spectral curve split", "spectral curve exponent",
      "time curve split", "time curve exponent", "number of partials", "amplitude seed and accents",
      "rattle level", "rattle density", "rattle pitch factor", "excitation sparsity"}},
    {"Electric",
     14,
     {"volume", "seed", "time peak", "time sharpness", "start pitch", "start spacing", "start spectral peak",
      "end pitch", "end spacing", "end spectral peak", "spectral sharpness", "hit density", "randomness",
      "notch depth"}},
    {"Fire",
     13,
     {"volume", "seed", "time peak", "time sharpness", "start pitch", "start spacing", "start spectral peak",
      "end pitch", "end spacing", "end spectral peak", "spectral sharpness", "hit density", "crackle level"}},
    {"Vol", 4, {"gain", "envelope split point", "envelope exponent", "saturation"}},
    {"Rv", 3, {"echo level", "seed and pre-delay", "density"}},
    {"Eq",
     14,
     {"band 172 Hz", "band 345 Hz", "band 517 Hz", "band 689 Hz", "band 861 Hz", "band 1206 Hz",
      "band 1550 Hz", "band 2067 Hz", "band 2584 Hz", "band 3445 Hz", "band 5168 Hz", "band 7235 Hz",
      "band 10336 Hz", "band 14126 Hz"}},
}};

bool KindKnown(int kind) {
  return kind >= 0 && kind < KORVANE_KIND_COUNT;
}

}  // namespace

extern "C" {

const char* korvane_kind_name(int kind) {
  return KindKnown(kind) ? Kinds[kind].name : nullptr;
}

int korvane_kind_param_count(int kind) {
  return KindKnown(kind) ? Kinds[kind].paramCount : 0;
}

const char* korvane_param_name(int kind, int param) {
  if (!KindKnown(kind) || param < 0 || param >= Kinds[kind].paramCount)
    return nullptr;
  return Kinds[kind].roles[param];
}

}  // extern "C"
