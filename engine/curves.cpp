/*
 * Envelope curves are built here in two halves that meet at the split, and then shaped by local
 * changes around a centre. The builders overwrite all the entries, so they must run before
 * ScaleBump, AddBump or AddPlateau, which modify what is there. The shaping steps skip positions
 * outside the curve, and since scaling multiplies and the others add, their order affects the
 * result.
 */
#include "engine/curves.h"

#include <cmath>

#include "engine/power.h"
#include "engine/tables.h"

namespace korvane {

namespace {

// Each half's shape goes into the curve first, then the half is raised to the exponent in place.
template <typename RisingShape, typename FallingShape>
void BuildTwoHalves(EnvelopeCurve& curve, int split, double exponent, PowersFunction powers,
                    RisingShape rising, FallingShape falling) {
  // A split of 0 has no rising half, and skipping it also avoids dividing by zero.
  if (split != 0) {
    const double step = 1.0 / split;
    int end = 0;
    for (; end < split && end < CurvePoints; ++end)
      curve[end] = rising(end * step);
    powers(curve.data(), exponent, curve.data(), end);
  }
  if (split < CurvePoints) {
    // At split 64 the step is 1/192, so entry 64 gets falling(0), the peak, and entry 160 gets
    // falling(0.5). A split of 256 never reaches this division.
    const double step = 1.0 / (CurvePoints - split);
    const int begin = split < 0 ? 0 : split;
    for (int i = begin; i < CurvePoints; ++i)
      curve[i] = falling((i - split) * step);
    powers(curve.data() + begin, exponent, curve.data() + begin, CurvePoints - begin);
  }
}

// The shared walk of ScaleBump and AddBump: t runs by repeated addition of 1/width over each half,
// also across entries that lie outside the curve.
template <typename Apply>
void WalkBump(EnvelopeCurve& curve, int center, int width, Apply apply) {
  if (width <= 0)
    return;
  const double step = 1.0 / width;
  double t = 0;
  for (int i = center - width; i < center; ++i) {
    if (i >= 0 && i < CurvePoints)
      apply(curve[i], RaisedCosineStep(t));
    // t advances even for skipped entries, so a bump cut off by the curve's end keeps its shape.
    t = t + step;
  }
  t = 0;
  // With center 100 and width 4, entries 96 to 99 rise with t = 0, 0.25, 0.5, 0.75, and entry 100
  // restarts at t = 0 with the full amount.
  for (int i = center; i < center + width; ++i) {
    if (i >= 0 && i < CurvePoints)
      apply(curve[i], 1 - RaisedCosineStep(t));
    t = t + step;
  }
}

}  // namespace

void BuildBellCurve(EnvelopeCurve& curve, int split, double exponent, PowersFunction powers) {
  BuildTwoHalves(
      curve, split, exponent, powers, [](double t) { return RaisedCosineStep(t); },
      [](double t) { return 1 - RaisedCosineStep(t); });
}

void BuildPeakCurve(EnvelopeCurve& curve, int split, double exponent, PowersFunction powers) {
  BuildTwoHalves(
      curve, split, exponent, powers, [](double t) { return QuarterCosineRise(t); },
      [](double t) { return 1 - QuarterSine(t); });
}

void ScaleBump(EnvelopeCurve& curve, int center, int width, double amount) {
  WalkBump(curve, center, width, [amount](double& entry, double f) { entry = entry * (1 + amount * f); });
}

void AddBump(EnvelopeCurve& curve, int center, int width, double amount) {
  WalkBump(curve, center, width, [amount](double& entry, double f) { entry = entry + amount * f; });
}

void AddPlateau(EnvelopeCurve& curve, int center, int width, double amount) {
  if (width <= 0)
    return;
  // This covers the same half-open span as a bump, but each entry gets the full amount, with no
  // slope at the edges.
  for (int i = center - width; i < center + width; ++i) {
    if (i >= 0 && i < CurvePoints)
      curve[i] = curve[i] + amount;
  }
}

}  // namespace korvane
