// The names of the kinds and of what each parameter does, as the editor's sliders show them.
#include <array>
#include <cctype>
#include <string>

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
    {"Rv", 3, {"echo level", "random seed and pre-delay", "density"}},
    {"Eq",
     14,
     {"band gain 172 Hz", "band gain 345 Hz", "band gain 517 Hz", "band gain 689 Hz", "band gain 861 Hz",
      "band gain 1206 Hz", "band gain 1550 Hz", "band gain 2067 Hz", "band gain 2584 Hz", "band gain 3445 Hz",
      "band gain 5168 Hz", "band gain 7235 Hz", "band gain 10336 Hz", "band gain 14126 Hz"}},
}};

bool KindKnown(int kind) {
  return kind >= 0 && kind < KORVANE_KIND_COUNT;
}

// A name as programs write it: lower case, every run of other characters one "_" ("pitch spread A"
// is "pitch_spread_a").
std::string Identifier(const char* name) {
  std::string identifier;
  bool gap = false;
  for (const char* c = name; *c != '\0'; ++c) {
    const unsigned char letter = static_cast<unsigned char>(*c);
    if (std::isalnum(letter)) {
      if (gap && !identifier.empty())
        identifier += '_';
      identifier += static_cast<char>(std::tolower(letter));
      gap = false;
    } else {
      gap = true;
    }
  }
  return identifier;
}

struct KindIdentifiers {
  std::string kind;
  std::array<std::string, KORVANE_PARAM_COUNT> params;
};

// Made once, on first use, from the names; read-only afterwards.
const std::array<KindIdentifiers, KORVANE_KIND_COUNT>& Identifiers() {
  static const std::array<KindIdentifiers, KORVANE_KIND_COUNT> identifiers = [] {
    std::array<KindIdentifiers, KORVANE_KIND_COUNT> made;
    for (int kind = 0; kind < KORVANE_KIND_COUNT; ++kind) {
      made[kind].kind = Identifier(Kinds[kind].name);
      for (int param = 0; param < Kinds[kind].paramCount; ++param)
        made[kind].params[param] = Identifier(Kinds[kind].roles[param]);
    }
    return made;
  }();
  return identifiers;
}

bool ParamKnown(int kind, int param) {
  return KindKnown(kind) && param >= 0 && param < Kinds[kind].paramCount;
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
  return ParamKnown(kind, param) ? Kinds[kind].roles[param] : nullptr;
}

const char* korvane_kind_identifier(int kind) {
  try {
    return KindKnown(kind) ? Identifiers()[kind].kind.c_str() : nullptr;
  } catch (...) {
    return nullptr;
  }
}

const char* korvane_param_identifier(int kind, int param) {
  try {
    return ParamKnown(kind, param) ? Identifiers()[kind].params[param].c_str() : nullptr;
  } catch (...) {
    return nullptr;
  }
}

}  // extern "C"
