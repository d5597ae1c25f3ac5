// Vol shapes, scales and optionally saturates one stretch of the mix; Rv adds delayed, scaled copies
// of the whole mix so far: a few early echoes and a dense, decaying tail.
#include "engine/volume_reverb.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/render.h"
#include "engine/render_path.h"

namespace korvane {

namespace {

constexpr int CutSearchReach = 50;  // a cut may move this far either side of its place
constexpr int CutSearchWindow = 100;
constexpr double QuietCutLevel = 700;  // below this a cut does not click
constexpr int QuietCutFirstDistance = 120;
constexpr double LoudestSample = 32767;
constexpr int LastOutputSample = OutputCapacity - 1;
constexpr double MinimumReverbTail = 5000;  // samples
constexpr double LateTapsPerSample = 0.008;
constexpr double QuarterTurn = 1.57079632679489;
constexpr double LateGainCeiling = 0.75;  // late echoes start at most this fraction of the level
constexpr int TapJitter = 400;            // late echoes move by up to this many samples

// Every copy of the dry mix has a gain of 0.6 to 1.0 of what its place gives it.
double TapGainVariation(RandomState& random) {
  return 0.6 + RandomUpTo(random, 0.4);
}

}  // namespace

int FindQuietCut(const Engine& engine, int target, int low, int high) {
  const double* mix = engine.mixBuffer.data();
  low = std::max(low, 0);
  high = std::min(high, static_cast<int>(engine.mixBuffer.size()));
  int quietest = -1;
  double quietestMagnitude = LoudestSample;
  int nearest = -1;
  int nearestDistance = QuietCutFirstDistance;
  for (int i = low; i < high; ++i) {
    const double magnitude = std::fabs(mix[i]);
    if (magnitude < quietestMagnitude) {
      quietest = i;
      quietestMagnitude = magnitude;
    }
    const int distance = std::abs(target - i);
    if (magnitude < QuietCutLevel && distance < nearestDistance) {
      nearest = i;
      nearestDistance = distance;
    }
  }
  if (nearest >= 0)
    return nearest;
  if (quietest >= 0)
    return quietest;
  return target;
}

VolPlan PlanVol(const ElementParams& p) {
  VolPlan plan;
  plan.gain = ParamLerp(0, 2, p[0]);
  plan.envelopeSplit = static_cast<int>(ParamLerp(0, 255, p[1]));
  plan.envelopeExponent = ParamLerp(0, 10, p[2]);
  plan.saturates = p[3] != 0;
  plan.saturationExponent = ParamLerp(1, 40, p[3]);
  return plan;
}

void ApplyVol(Engine& engine, const SoundElement& element) {
  const VolPlan plan = PlanVol(element.params);
  double* mix = engine.mixBuffer.data();

  const int startTarget = static_cast<int>(element.start * TimeUnit);
  const int startLow = std::max(startTarget - CutSearchReach, 0);
  const int cutStart = FindQuietCut(engine, startTarget, startLow, startLow + CutSearchWindow) + 1;

  const double end = cutStart + element.length * TimeUnit;
  const int endTarget = static_cast<int>(std::min(static_cast<double>(LastOutputSample), end));
  const int endLow = std::max(endTarget - CutSearchReach, 0);
  const int endHigh = std::min(endLow + CutSearchWindow, LastOutputSample);
  const int cutEnd = FindQuietCut(engine, endTarget, endLow, endHigh);
  if (cutStart >= cutEnd)
    return;

  EnvelopeCurve shape;
  BuildBellCurve(shape, plan.envelopeSplit, plan.envelopeExponent);
  for (double& entry : shape)
    entry *= plan.gain;

  const double curveStep = 256.0 / (cutEnd - cutStart);
  for (int i = cutStart; i < cutEnd; ++i) {
    mix[i] *= CurveAt(shape, static_cast<long long>((i - cutStart) * curveStep));
  }

  if (plan.saturates) {
    // Saturation works on the stretch normalised to its peak; multiplying back restores its level
    // (a full-scale sample ends at peak · (1 − 0.5^exponent)).
    const double peak = SoftSaturate(engine, cutStart, cutEnd, plan.saturationExponent);
    for (int i = cutStart; i < cutEnd; ++i)
      mix[i] *= peak;
  }
}

void AddTap(Engine& engine, int span, int offset, double gain) {
  const double* dry = engine.effectBuffer.data();
  double* mix = engine.mixBuffer.data();
  span = std::min(span, static_cast<int>(engine.effectBuffer.size()));
  for (int j = std::max(0, -offset); j < span && offset + j <= OutputCapacity; ++j) {
    mix[offset + j] += dry[j] * gain;
  }
}

ReverbPlan PlanReverb(const SoundElement& element) {
  const ElementParams& p = element.params;
  ReverbPlan plan;
  plan.level = ParamLerp(0.005, 1.0, p[0]);
  plan.tail = std::max(element.length * TimeUnit, MinimumReverbTail);
  plan.earlyTaps = static_cast<int>(ParamLerp(2, 6, p[2]));
  plan.lateTaps = static_cast<int>(ParamLerp(0.1, 1.0, p[2]) * plan.tail * LateTapsPerSample);
  plan.preDelay = static_cast<int>(ParamLerp(400, 4000, p[1]));
  plan.earlySpread = plan.preDelay / 3;
  plan.lateSpan = static_cast<int>(plan.tail - plan.earlySpread);
  return plan;
}

void ApplyReverb(Engine& engine, const SoundElement& element) {
  const double* mix = engine.mixBuffer.data();
  int first = 0;
  while (first < OutputCapacity && mix[first] == 0)
    ++first;
  if (first == OutputCapacity)
    return;
  int last = LastOutputSample;
  while (mix[last] == 0)
    --last;
  const int span = last - first + 1;
  // The dry signal stays in the mix; the echoes are copies of it.
  std::copy(mix + first, mix + last + 1, engine.effectBuffer.begin());

  RandomState& random = engine.random;
  SeedRandom(random, element.params[1]);
  const ReverbPlan plan = PlanReverb(element);
  const int early = plan.earlyTaps;
  const int late = plan.lateTaps;
  std::vector<double>& gains = engine.tapTable;
  gains.resize(static_cast<size_t>(early + late));

  for (int i = 0; i < early; ++i)
    gains[i] = TapGainVariation(random) * plan.level;
  // The late gains fall along a quarter sine from at most 0.75 · level toward 0.
  for (int j = 0; j < late; ++j) {
    const double angle = j * QuarterTurn / late;
    gains[early + j] = TapGainVariation(random) * (1 - TableSin(angle)) * LateGainCeiling * plan.level;
  }

  // Every echo's place is known before the first is added: the jitters are the last draws.
  std::vector<int>& offsets = engine.tapOffsets;
  offsets.resize(static_cast<size_t>(std::max(early, late)));
  const int base = first + plan.preDelay;
  for (int i = 0; i < early; ++i)
    offsets[i] = base + (i * plan.earlySpread) / early;
  // The late echoes count on from the early ones, in place and in gain, so only the first
  // late − early of the late gains are heard.
  for (int k = early; k < late; ++k) {
    const int jitter = RandomInt(random, TapJitter);
    offsets[k] = base + (k * plan.lateSpan) / late + jitter;
  }
  AddEchoes(engine, span, std::max(early, late));
}

}  // namespace korvane
