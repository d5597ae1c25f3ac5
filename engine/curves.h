// 256-point envelope curves: a split point where the curve peaks, an exponent for how sharply it rises
// and falls, and bumps or plateaus added at chosen places. Readers index them by truncation.
#pragma once

#include <array>
#include <cstddef>

#include "engine/power.h"

namespace korvane {

constexpr int CurvePoints = 256;
using EnvelopeCurve = std::array<double, CurvePoints>;

// Reads entry trunc(position), limited to 0 … 255 so that an index the arithmetic pushes just outside
// the curve reads its nearest end.
inline double CurveAt(const EnvelopeCurve& curve, long long index) {
  if (index < 0)
    index = 0;
  if (index > CurvePoints - 1)
    index = CurvePoints - 1;
  return curve[static_cast<size_t>(index)];
}

// split 0 … 256, exponent ≥ 0. A smooth raised-cosine bell: 0 at entry 0, 1 at the split. Each entry is
// a shape's value raised to the exponent, by powers (the same bits whichever is given).
void BuildBellCurve(EnvelopeCurve& curve, int split, double exponent, PowersFunction powers = PowersOneByOne);
// The same with quarter-sine halves: steep into the split, flat away from it.
void BuildPeakCurve(EnvelopeCurve& curve, int split, double exponent, PowersFunction powers = PowersOneByOne);

// The shaping operations touch the 2·width entries around center (0 ≤ center ≤ 256); width ≤ 0 does nothing.
void ScaleBump(EnvelopeCurve& curve, int center, int width, double amount);
void AddBump(EnvelopeCurve& curve, int center, int width, double amount);
void AddPlateau(EnvelopeCurve& curve, int center, int width, double amount);

}  // namespace korvane
