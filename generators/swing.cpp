// Swing: the swoosh of a blade: a cloud of short resonant pings at random pitches inside a band,
// spread over the element's length, shaped by a time curve and a pitch curve. Two such layers.
#include "generators/generators.h"

namespace korvane {

namespace {

constexpr int HighestAudiblePitch = 13100;  // pitch index of about 8780 Hz; grains at or above are skipped
constexpr double SwingDamping = 0.98;

struct SwingLayer {
  int32_t pitch;
  int32_t spread;
  int32_t spectralPeak;
  int32_t spectralSharpness;
  int32_t timePeak;
  double gain;
};

void RenderLayer(Engine& engine, const SwingLayer& layer) {
  const int renderLength = engine.renderLength;
  BuildBellCurve(engine.timeCurve, static_cast<int>(ParamFraction(255, layer.timePeak)), 2);
  BuildBellCurve(engine.spectralCurve, static_cast<int>(ParamFraction(255, layer.spectralPeak)),
                 ParamFraction(8, layer.spectralSharpness));
  const double base = 5700 + ParamFraction(8100, layer.pitch);
  const double spread = ParamFraction(13000, layer.spread);
  const int grainCount = static_cast<int>(renderLength * (0.2 + ParamFraction(2.8, layer.spread)));
  const double startWindow = 0.9 * renderLength;
  const auto& pitchTable = engine.tables.pitch;

  for (int grainIndex = 0; grainIndex < grainCount; ++grainIndex) {
    const int pitchIndex = static_cast<int>(base + RandomUpTo(engine.random, spread));
    if (pitchIndex >= HighestAudiblePitch) continue;
    StartGrain(engine, pitchTable[pitchIndex], SwingDamping);
    const int grainStart = static_cast<int>(RandomUpTo(engine.random, startWindow));
    // The pitch position divides by base + spread, so only the lower part of the curve is reached.
    const double amplitude =
        CurveAt(engine.spectralCurve, static_cast<long long>((pitchIndex - base) * 256 / (base + spread))) *
        CurveAt(engine.timeCurve, static_cast<long long>(grainStart * 256 / startWindow)) * layer.gain;
    RunGrain(engine, grainStart, amplitude, 100, 1.0);
  }
}

}  // namespace

void GenerateSwing(Engine& engine, const SoundElement& element) {
  const ElementParams& p = element.params;
  SeedRandom(engine.random, p[1]);
  RenderLayer(engine, {p[2], p[3], p[4], p[5], p[6], 1.0});
  // Layer B continues the random sequence where layer A left it; off, it makes no draws.
  if (p[12] != 0) {
    RenderLayer(engine, {p[7], p[8], p[9], p[10], p[11], ParamFraction(2, p[12])});
  }
}

}  // namespace korvane
