// The fourteen-band equaliser: the gain of every frequency bin of its 256-point frames, worked out
// from the element's sliders, and the frames it filters, so that the effect, its fast form and its
// tests read the same values.
#pragma once

#include <array>

#include "document/sound_document.h"
#include "engine/engine.h"

namespace korvane {

constexpr int EqBinCount = 128;  // bins 0 … 127; bin i also sets the gain of its partner 255 − i
using EqBinGains = std::array<double, EqBinCount>;

// (p / 100000)^3.6 per band: 0 at p = 0, 1 at 100000, about 12.13 at 200000.
double EqBandGain(int32_t param);

// Where band 0 … 13 has its gain: the frequency of its edge bin, 172 Hz for the lowest, 14126 Hz for the
// highest.
double EqBandFrequency(int band);

// Each band gain is reached at its edge bin; between edges the gain moves along a raised cosine.
EqBinGains BuildEqBinGains(const ElementParams& params);

// The mix is filtered in frames of DftSize samples at a hop of 128; the last one starts at 88448.
constexpr int EqFrameHop = 128;
constexpr int EqFramesEnd = OutputCapacity + 260;  // frames start below this
constexpr int EqFrameCount = (EqFramesEnd + EqFrameHop - 1) / EqFrameHop;
// The samples of a frame's inverse that are spliced into the output: 40 … 168, the middle 129.
constexpr int EqFirstKept = 40;
constexpr int EqLastKept = 168;
constexpr int EqKeptCount = EqLastKept - EqFirstKept + 1;

using EqFrame = std::array<double, DftSize>;

// The mix samples of a frame; entries past the output read as silence, whatever an earlier render
// left there.
void ReadEqFrame(const Engine& engine, int frame, EqFrame& samples);
// The frame through the forward transform, its bins scaled by the gains, and the kept samples of the
// inverse: kept[0] is sample EqFirstKept.
void EqKeptSamples(const EqBinGains& gains, const EqFrame& frame, double* kept);

}  // namespace korvane
