#include "engine/curves.h"

#include <cmath>

#include "engine/power.h"
#include "engine/tables.h"

namespace korvane {

namespace {

template <typename RisingShape, typename FallingShape>
void BuildTwoHalves(EnvelopeCurve& curve, int split, double exponent, RisingShape rising,
                    FallingShape falling) {
  if (split != 0) {
    const double step = 1.0 / split;
    for (int i = 0; i < split && i < CurvePoints; ++i) {
      curve[i] = Power(rising(i * step), exponent);
    }
  }
  if (split < CurvePoints) {
    const double step = 1.0 / (CurvePoints - split);
    for (int i = split < 0 ? 0 : split; i < CurvePoints; ++i) {
      curve[i] = Power(falling((i - split) * step), exponent);
    }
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
    t = t + step;
  }
  t = 0;
  for (int i = center; i < center + width; ++i) {
    if (i >= 0 && i < CurvePoints)
      apply(curve[i], 1 - RaisedCosineStep(t));
    t = t + step;
  }
}

}  // namespace

void BuildBellCurve(EnvelopeCurve& curve, int split, double exponent) {
  BuildTwoHalves(
      curve, split, exponent, [](double t) { return RaisedCosineStep(t); },
      [](double t) { return 1 - RaisedCosineStep(t); });
}

void BuildPeakCurve(EnvelopeCurve& curve, int split, double exponent) {
  BuildTwoHalves(
      curve, split, exponent, [](double t) { return QuarterCosineRise(t); },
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
  for (int i = center - width; i < center + width; ++i) {
    if (i >= 0 && i < CurvePoints)
      curve[i] = curve[i] + amount;
  }
}

}  // namespace korvane
