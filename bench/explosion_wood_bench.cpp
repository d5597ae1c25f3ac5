// Time of one render of an Explosion or Wood element through the render driver: the default element
// (length 144) and a heavy one (length 800, density and spread at the top, the comb on).
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <utility>

#include "document/sound_document.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "generators/generators.h"

namespace korvane {
namespace {

void RenderElementRepeatedly(benchmark::State& state, int kind, int32_t length,
                             std::initializer_list<std::pair<int, int32_t>> changes) {
  SoundDocument document;
  AddElement(document, kind, 0, 40);
  ApplyKindDefaults(document, 0);
  SoundElement& element = document.elements[0];
  element.length = length;
  for (auto [param, value] : changes)
    element.params[param] = value;
  Engine engine;
  for (auto _ : state) {
    element.needsRender = true;
    RenderAndMix(document, engine);
    benchmark::DoNotOptimize(element.samples[0]);
  }
}

void BM_ExplosionDefault(benchmark::State& state) {
  RenderElementRepeatedly(state, Explosion, 144, {});
}
// Spread p3 and density p8 at the top, twenty comb bumps mixed in fully.
void BM_ExplosionHeavy(benchmark::State& state) {
  RenderElementRepeatedly(state, Explosion, 800, {{3, 200000}, {8, 200000}, {9, 200000}, {10, 200000}});
}
void BM_WoodDefault(benchmark::State& state) {
  RenderElementRepeatedly(state, Wood, 144, {});
}
// Mode spacing p4 and hit density p7 at the top.
void BM_WoodHeavy(benchmark::State& state) {
  RenderElementRepeatedly(state, Wood, 800, {{4, 200000}, {7, 200000}});
}
// The most grains a Wood element can run: no spacing keeps all 256 modes below the top pitch.
void BM_WoodAllModes(benchmark::State& state) {
  RenderElementRepeatedly(state, Wood, 800, {{4, 0}, {7, 200000}});
}

BENCHMARK(BM_ExplosionDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExplosionHeavy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WoodDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WoodHeavy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WoodAllModes)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
