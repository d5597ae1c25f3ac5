// Time to render, as a play after an edit: one generator element through the render driver, or one
// mix pass through an effect placed above a long element. Reports the time per render and the
// resonator steps per second. Add a case by adding a line to RenderCases.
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
  int effectKind = 0;  // non-zero: time the mix pass of this effect placed above the element
};

const RenderCase RenderCases[] = {
    {"Swing/default", Swing, 144, {}},
    {"Swing/heavy", Swing, 800, {{3, 200000}, {8, 200000}}},
    {"Explosion/default", Explosion, 144, {}},
    {"Explosion/heavy", Explosion, 800, {{3, 200000}, {8, 200000}}},
    {"Magic/default", Magic, 144, {}},
    {"Magic/heavy", Magic, 800, {{3, 200000}, {4, 200000}, {5, 200000}}},
    {"Wood/default", Wood, 144, {}},
    {"Wood/heavy", Wood, 800, {{4, 200000}, {7, 200000}}},
    {"Metal/default", Metal, 144, {}},
    {"Metal/heavy-rattle", Metal, 800, {{8, 200000}, {10, 100000}, {11, 200000}}},
    {"Electric/default", Electric, 144, {}},
    {"Electric/heavy", Electric, 800, {{5, 200000}, {8, 200000}, {11, 200000}}},
    {"Fire/default", Fire, 144, {}},
    {"Fire/heavy-crackle", Fire, 800, {{5, 200000}, {8, 200000}, {11, 200000}, {12, 200000}}},
    {"Vol/above-long-swing", Swing, 800, {}, Vol},
    {"Rv/above-long-swing", Swing, 800, {}, Rv},
    {"Eq/above-long-swing", Swing, 800, {}, Eq},
};

void RenderCaseRepeatedly(benchmark::State& state, const RenderCase& c) {
  SoundDocument document;
  Engine engine;
  // The sound element lies low on the canvas, so an effect above it is mixed after it.
  AddElement(document, c.kind, 0, 200);
  ApplyKindDefaults(document, 0);
  SoundElement& element = document.elements[0];
  element.length = c.length;
  for (const auto& [index, value] : c.overrides) element.params[index] = value;
  if (c.effectKind) {
    AddElement(document, c.effectKind, 0, 20);
    ApplyKindDefaults(document, 1);
    document.elements[1].length = 800;
    RenderAndMix(document, engine);
  }

  uint64_t steps = 0;
  for (auto _ : state) {
    if (c.effectKind) {
      document.mixStale = true;
    } else {
      element.needsRender = true;
    }
    const uint64_t before = engine.resonatorSteps;
    RenderAndMix(document, engine);
    steps += engine.resonatorSteps - before;
    benchmark::DoNotOptimize(engine.pcmBuffer[0]);
    benchmark::ClobberMemory();
  }
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

const bool Registered = [] {
  for (const RenderCase& c : RenderCases) {
    benchmark::RegisterBenchmark((std::string("Render/") + c.name).c_str(), RenderCaseRepeatedly, c)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace
}  // namespace korvane
