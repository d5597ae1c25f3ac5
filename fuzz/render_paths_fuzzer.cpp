// A mutated parameter file rendered on the straightforward path and on the fast one: the two give the
// same output samples, the same mix and the same stored sound of every element, bit for bit. The fast
// path's kernel, thread count and grain queue follow from the input's size, so the fuzzer tries them
// all. Elements longer than an eighth of the timeline are shortened to it first: the work of a render
// grows with its elements' lengths, and the heaviest full-length sounds take seconds, which would
// leave the fuzzer a handful of inputs a minute.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "document/parameter_file.h"
#include "engine/engine.h"
#include "engine/fast/fast_options.h"
#include "engine/render.h"
#include "engine/render_path.h"
#include "generators/generators.h"

namespace korvane {
namespace {

constexpr int LongestFuzzedLength = 32;  // of the timeline's 800 columns: 0.08 s

struct Rendered {
  std::vector<int16_t> output;
  std::vector<double> mix;
  std::vector<std::vector<int16_t>> stored;  // each element's sound as the render kept it
};

Rendered RenderOn(Engine& engine, const uint8_t* data, std::size_t size) {
  Rendered rendered;
  SoundDocument document;
  if (LoadParameterBytes(document, data, size, LoadMode::Replace) != LoadResult::Loaded)
    return rendered;
  for (int slot = 0; slot < document.count; ++slot) {
    if (document.elements[slot].length > LongestFuzzedLength)
      document.elements[slot].length = LongestFuzzedLength;
  }
  document.soloMode = false;
  document.mixStale = true;
  RenderAndMix(document, engine);
  rendered.output = engine.pcmBuffer;
  rendered.mix = engine.mixBuffer;
  for (int slot = 0; slot < document.count; ++slot) {
    const int16_t* samples = document.elements[slot].samples.get();
    rendered.stored.emplace_back(samples, samples == nullptr ? samples : samples + ElementBufferLength);
  }
  return rendered;
}

// Doubles compared by their bits: the paths must agree on every one, signed zeros included.
bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() &&
         (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

void StopOnDifference(const char* what) {
  std::fprintf(stderr, "\nrender paths: the fast path's %s differs from the straightforward path's\n", what);
  std::abort();
}

}  // namespace
}  // namespace korvane

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace korvane;
  static Engine& reference = *[] {
    Engine* engine = new Engine(KindGenerators());
    UseReferencePath(*engine);
    return engine;
  }();
  static Engine& fast = *new Engine(KindGenerators());
  static std::size_t lastChoice = ~std::size_t{0};
  const LaneKernel kernels[] = {LaneKernel::Automatic, LaneKernel::Wide, LaneKernel::Narrow,
                                LaneKernel::Scalar};
  const std::size_t choice = size % 32;
  if (choice != lastChoice) {
    FastPathOptions options;
    options.kernel = kernels[choice % 4];
    options.threads = 1 + static_cast<int>(choice / 4 % 4);
    options.grainQueueCapacity = choice / 16 == 0 ? DefaultGrainQueueCapacity : 997;
    UseFastPath(fast, options);
    lastChoice = choice;
  }

  const Rendered expected = RenderOn(reference, data, size);
  const Rendered rendered = RenderOn(fast, data, size);
  if (rendered.output != expected.output)
    StopOnDifference("output");
  if (!SameBits(rendered.mix, expected.mix))
    StopOnDifference("mix");
  if (rendered.stored != expected.stored)
    StopOnDifference("stored sound of an element");
  return 0;
}
