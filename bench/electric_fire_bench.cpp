// Time per render of one Electric or Fire element through the render driver: the default element
// (length 144) and a heavy one (the whole two seconds, the densest hits, the widest bank, the crackle
// layer on for Fire).
#include <benchmark/benchmark.h>

#include <initializer_list>
#include <utility>

#include "engine/render.h"
#include "generators/generators.h"

namespace korvane {
namespace {

using Overrides = std::initializer_list<std::pair<int, int32_t>>;

void RenderElementRepeatedly(benchmark::State& state, int kind, int length, Overrides overrides) {
  Engine engine;
  SoundDocument document;
  AddElement(document, kind, 0, 100);
  ApplyKindDefaults(document, 0);
  SoundElement& element = document.elements[0];
  element.length = length;
  for (const auto& [slot, value] : overrides)
    element.params[slot] = value;
  for (auto _ : state) {
    element.needsRender = true;
    RenderAndMix(document, engine);
    benchmark::DoNotOptimize(element.samples[0]);
  }
}

// p5 and p8: start and end spacing; p11: hit density; p12 of Fire: crackle level.
BENCHMARK_CAPTURE(RenderElementRepeatedly, ElectricDefault, Electric, 144, {})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderElementRepeatedly, ElectricHeavy, Electric, 800,
                  {{5, 200000}, {8, 200000}, {11, 200000}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderElementRepeatedly, FireDefault, Fire, 144, {})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderElementRepeatedly, FireHeavy, Fire, 800,
                  {{5, 200000}, {8, 200000}, {11, 200000}, {12, 200000}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
