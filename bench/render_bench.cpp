// Time to render one element through the render driver, as a play after an edit of that element does.
// Add a kind by adding a line to kRenderCases.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/render.h"
#include "generators/generators.h"

namespace korvane {
namespace {

struct RenderCase {
  const char* name;
  int kind;
  int length;                                      // timeline pixels; 800 is the whole output
  std::vector<std::pair<int, int32_t>> overrides;  // parameter index, value
};

const RenderCase kRenderCases[] = {
    {"Swing/default", Swing, 144, {}},
    {"Swing/dense-2s", Swing, 800, {{3, 200000}, {8, 200000}}},
};

void RenderOneElement(benchmark::State& state, const RenderCase& c) {
  SoundDocument document;
  Engine engine;
  AddElement(document, c.kind, 0, 100);
  ApplyKindDefaults(document, 0);
  SoundElement& element = document.elements[0];
  element.length = c.length;
  for (const auto& [index, value] : c.overrides)
    element.params[index] = value;

  for (auto _ : state) {
    element.needsRender = true;
    RenderAndMix(document, engine);
    benchmark::DoNotOptimize(element.samples[0]);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * RenderLengthOf(c.length));
}

const bool kRegistered = [] {
  for (const RenderCase& c : kRenderCases) {
    benchmark::RegisterBenchmark((std::string("Render/") + c.name).c_str(), RenderOneElement, c)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace korvane
