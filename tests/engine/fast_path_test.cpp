#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "document/sound_document.h"
#include "engine/render.h"
#include "generators/generators.h"

namespace korvane {
namespace {

struct RenderCase {
  const char* name;
  int kind;
  int length;
  std::vector<std::pair<int, int32_t>> overrides;  // parameter index, value
};

// The raw generator output (before normalisation) of one element on one path.
std::vector<double> RawRender(const RenderCase& c, bool fast, LaneKernel kernel) {
  SoundElement element;
  element.kind = static_cast<uint8_t>(c.kind);
  element.length = c.length;
  element.params[0] = 170000;
  ApplyKindDefaults(element);
  for (auto [index, value] : c.overrides) element.params[index] = value;

  Engine engine;
  engine.fastRender = fast;
  engine.fastKernel = kernel;
  engine.renderLength = RenderLengthOf(element.length);
  engine.writeEnd = engine.renderLength + TailSamples;
  engine.workLength = std::max(engine.writeEnd, MinimumWorkLength);
  GenerateElement(engine, element);
  return std::vector<double>(engine.mixBuffer.begin(), engine.mixBuffer.begin() + engine.workLength);
}

bool BitIdentical(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

const RenderCase Cases[] = {
    {"SwingDefaults", Swing, 144, {}},
    {"SwingShortSeeded", Swing, 9, {{1, 777}}},
    {"SwingDenseLowPitch", Swing, 300, {{2, 0}, {3, 200000}, {1, 31337}}},
    {"ExplosionDefaults", Explosion, 144, {}},
    {"ExplosionCombNarrowBand", Explosion, 60, {{3, 2000}, {9, 200000}, {10, 100000}, {1, 5}}},
    {"WoodDefaults", Wood, 144, {}},
    {"WoodAllModesLong", Wood, 400, {{4, 0}, {7, 200000}, {1, 99}}},
};

TEST(FastPath, EveryKernelGivesTheReferenceSamplesBitForBit) {
  for (const RenderCase& c : Cases) {
    const std::vector<double> reference = RawRender(c, false, LaneKernel::Automatic);
    for (auto kernel : {LaneKernel::Scalar, LaneKernel::Narrow, LaneKernel::Wide}) {
      if (kernel == LaneKernel::Wide && !ProcessorHasWideLanes()) continue;
      EXPECT_TRUE(BitIdentical(reference, RawRender(c, true, kernel)))
          << c.name << " with kernel " << static_cast<int>(kernel);
    }
  }
}

}  // namespace
}  // namespace korvane
