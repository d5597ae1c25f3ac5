/*
 * Times renders of one Metal element and, separately, the mix of a Swing through an Rv element.
 * Document and engine are built outside the timed loop; each iteration sets one flag, needsRender
 * on the element or mixStale on the document, then calls RenderAndMix, so the flag decides which
 * work is repeated and timed.
 */
#include <benchmark/benchmark.h>

#include <functional>

#include "document/sound_document.h"
#include "engine/render.h"
#include "generators/generators.h"

namespace korvane {
namespace {

// adjust runs after the kind's defaults, so its values win. The default case passes {}, an empty
// std::function; calling that would throw, hence the test.
void RenderMetal(benchmark::State& state, int length, const std::function<void(ElementParams&)>& adjust) {
  SoundDocument document;
  Engine engine;
  AddElement(document, Metal, 0, 100);
  ApplyKindDefaults(document, 0);
  document.elements[0].length = length;
  if (adjust)
    adjust(document.elements[0].params);
  for (auto _ : state) {
    document.elements[0].needsRender = true;
    RenderAndMix(document, engine);
    benchmark::DoNotOptimize(engine.pcmBuffer.data());
  }
}

void BM_MetalDefault(benchmark::State& state) {
  RenderMetal(state, 144, {});
}

void BM_MetalHeavy(benchmark::State& state) {
  RenderMetal(state, 800, [](ElementParams& p) {
    p[8] = 200000;   // 60 partials
    p[10] = 100000;  // rattle on
    p[11] = 200000;  // densest rattle
  });
}

// The mix pass alone: a long Swing rendered once, echoed by an Rv element above it.
void BM_ReverbMixPass(benchmark::State& state) {
  SoundDocument document;
  Engine engine;
  AddElement(document, Swing, 0, 200);
  ApplyKindDefaults(document, 0);
  document.elements[0].length = 800;
  AddElement(document, Rv, 0, 20);
  ApplyKindDefaults(document, 1);
  document.elements[1].length = 800;
  // Kept outside the loop so that the Swing's own render is not timed.
  RenderAndMix(document, engine);
  for (auto _ : state) {
    document.mixStale = true;
    RenderAndMix(document, engine);
    benchmark::DoNotOptimize(engine.pcmBuffer.data());
  }
}

BENCHMARK(BM_MetalDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MetalHeavy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReverbMixPass)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvane
