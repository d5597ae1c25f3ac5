// Time per render of a Magic element, and per mix pass through an equaliser.
#include <benchmark/benchmark.h>

#include "engine/render.h"
#include "generators/generators.h"

namespace korvane {
namespace {

// Renders one Magic element per iteration, as a play after an edit of it does.
void RenderMagic(benchmark::State& state, int length, int32_t heavy) {
  SoundDocument document;
  AddElement(document, Magic, 0, 100);
  ApplyKindDefaults(document, 0);
  document.elements[0].length = length;
  if (heavy != 0) {
    for (int param : {3, 4, 5})
      document.elements[0].params[param] = heavy;  // spread, drive, sparkles
  }
  Engine engine;
  for (auto _ : state) {
    document.elements[0].needsRender = true;
    RenderAndMix(document, engine);
    benchmark::DoNotOptimize(engine.pcmBuffer.data());
  }
}

void BM_MagicDefault(benchmark::State& state) {
  RenderMagic(state, 144, 0);
}
void BM_MagicHeavy(benchmark::State& state) {
  RenderMagic(state, 800, 200000);
}

// A full-length Swing rendered once; every iteration is a new mix through the Eq above it, as a play
// after an edit of the equaliser's bands does.
void BM_EqOverLongSwing(benchmark::State& state) {
  SoundDocument document;
  AddElement(document, Swing, 0, 200);
  ApplyKindDefaults(document, 0);
  document.elements[0].length = 800;
  AddElement(document, Eq, 0, 10);
  ApplyKindDefaults(document, 1);
  Engine engine;
  RenderAndMix(document, engine);
  for (auto _ : state) {
    document.mixStale = true;
    RenderAndMix(document, engine);
    benchmark::DoNotOptimize(engine.pcmBuffer.data());
  }
}

BENCHMARK(BM_MagicDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MagicHeavy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EqOverLongSwing)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
