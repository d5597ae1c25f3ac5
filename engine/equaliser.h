// The fourteen-band equaliser: the gain of every frequency bin of its 256-point frames, worked out
// from the element's sliders, so that the effect and its tests read the same values.
#pragma once

#include <array>

#include "document/sound_document.h"

namespace korvane {

constexpr int EqBinCount = 128;  // bins 0 … 127; bin i also sets the gain of its partner 255 − i
using EqBinGains = std::array<double, EqBinCount>;

// (p / 100000)^3.6 per band: 0 at p = 0, 1 at 100000, about 12.13 at 200000.
double EqBandGain(int32_t param);

// Each band gain is reached at its edge bin; between edges the gain moves along a raised cosine.
EqBinGains BuildEqBinGains(const ElementParams& params);

}  // namespace korvane
