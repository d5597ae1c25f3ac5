// Swing: the swoosh of a blade: a cloud of short resonant pings at random pitches inside a band,
// spread over the element's length, shaped by a time curve and a pitch curve. Two such layers.
#include "generators/swing.h"

#include "generators/generators.h"

namespace korvane {

namespace {

constexpr double SwingDamping = 0.98;
constexpr int StrikeSteps = 100;
constexpr double QuietLevel = 1.0;

void RenderLayer(Engine& engine, const SwingLayerPlan& plan) {
  BuildBellCurve(engine.timeCurve, plan.timeSplit, SwingTimeExponent);
  BuildBellCurve(engine.spectralCurve, plan.spectralSplit, plan.spectralExponent);
  const auto& pitchTable = engine.tables.pitch;

  for (int grainIndex = 0; grainIndex < plan.grainCount; ++grainIndex) {
    const int pitchIndex = static_cast<int>(plan.base + RandomUpTo(engine.random, plan.spread));
    if (pitchIndex >= SwingHighestGrainPitch)
      continue;
    StartGrain(engine, pitchTable[pitchIndex], SwingDamping);
    const int grainStart = static_cast<int>(RandomUpTo(engine.random, plan.startWindow));
    // The pitch position divides by base + spread, so only the lower part of the curve is reached.
    const double pitchPosition = (pitchIndex - plan.base) * 256 / (plan.base + plan.spread);
    const double timePosition = grainStart * 256 / plan.startWindow;
    const double amplitude = CurveAt(engine.spectralCurve, static_cast<long long>(pitchPosition)) *
                             CurveAt(engine.timeCurve, static_cast<long long>(timePosition)) * plan.gain;
    RunGrain(engine, grainStart, amplitude, StrikeSteps, QuietLevel);
  }
}

}  // namespace

SwingLayerPlan PlanSwingLayer(const ElementParams& params, SwingLayer layer, int renderLength) {
  // Layer A reads p2 … p6, layer B p7 … p11; p12 is layer B's gain.
  const int first = layer == SwingLayer::A ? 2 : 7;
  const double pitch = params[first];
  const double spread = params[first + 1];
  const double spectralPeak = params[first + 2];
  const double spectralSharpness = params[first + 3];
  const double timePeak = params[first + 4];

  SwingLayerPlan plan;
  plan.enabled = layer == SwingLayer::A || params[12] != 0;
  plan.gain = layer == SwingLayer::A ? 1.0 : ParamFraction(2, params[12]);
  plan.timeSplit = static_cast<int>(ParamFraction(255, timePeak));
  plan.spectralSplit = static_cast<int>(ParamFraction(255, spectralPeak));
  plan.spectralExponent = ParamFraction(8, spectralSharpness);
  plan.base = 5700 + ParamFraction(8100, pitch);
  plan.spread = ParamFraction(13000, spread);
  // Denser clouds come with wider bands: 0.2 … 3 grains per sample of the element.
  plan.grainCount = static_cast<int>(renderLength * (0.2 + ParamFraction(2.8, spread)));
  plan.startWindow = 0.9 * renderLength;
  return plan;
}

void GenerateSwing(Engine& engine, const SoundElement& element) {
  SeedRandom(engine.random, element.params[1]);
  // Layer B continues the random sequence where layer A left it.
  for (SwingLayer layer : {SwingLayer::A, SwingLayer::B}) {
    const SwingLayerPlan plan = PlanSwingLayer(element.params, layer, engine.renderLength);
    if (plan.enabled)
      RenderLayer(engine, plan);
  }
}

}  // namespace korvane
