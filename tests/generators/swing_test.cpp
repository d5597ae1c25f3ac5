#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "document/kinds.h"
#include "engine/render.h"
#include "generators/generators.h"
#include "generators/swing.h"
#include "support/generator_render.h"
#include "support/sound_hash.h"

namespace korvane {
namespace {

constexpr int DefaultLength = 144;
constexpr int DefaultRenderLength = 15876;  // trunc(144 · 110.25)

struct SwingRender {
  std::vector<double> mix;
  uint32_t randomState;
};

// GenerateSwing's own output before the driver normalises it, over the whole mix.
SwingRender RawSwing(const ElementParams& params, int length) {
  Engine engine(KindGenerators());
  RawRender(engine, ElementWith(Swing, params, length));
  return {engine.mixBuffer, engine.random.state};
}

TEST(PlanSwingLayer, DefaultsAtTheDefaultLength) {
  const ElementParams params = KindDefaults(Swing);
  const SwingLayerPlan a = PlanSwingLayer(params, SwingLayer::A, DefaultRenderLength);
  EXPECT_TRUE(a.enabled);
  EXPECT_DOUBLE_EQ(a.base, 7603.5);
  EXPECT_DOUBLE_EQ(a.spread, 7150);
  EXPECT_EQ(a.grainCount, 27624);
  EXPECT_DOUBLE_EQ(a.startWindow, 14288.4);
  EXPECT_EQ(a.spectralSplit, 30);
  EXPECT_DOUBLE_EQ(a.spectralExponent, 3.84);
  EXPECT_EQ(a.timeSplit, 127);
  EXPECT_EQ(a.gain, 1.0);

  const SwingLayerPlan b = PlanSwingLayer(params, SwingLayer::B, DefaultRenderLength);
  EXPECT_TRUE(b.enabled);
  EXPECT_DOUBLE_EQ(b.base, 7239);
  EXPECT_DOUBLE_EQ(b.spread, 910);
  EXPECT_EQ(b.grainCount, 6286);
  EXPECT_DOUBLE_EQ(b.startWindow, 14288.4);
  EXPECT_EQ(b.spectralSplit, 22);
  EXPECT_DOUBLE_EQ(b.spectralExponent, 1.8);
  EXPECT_EQ(b.timeSplit, 127);
  EXPECT_EQ(b.gain, 1.0) << "exactly 1: layer B at its default is as loud as layer A";
}

TEST(PlanSwingLayer, ParameterExtremes) {
  ElementParams params = KindDefaults(Swing);
  params[2] = 200000;
  params[3] = 0;
  params[4] = 200000;
  params[5] = 0;
  params[6] = 0;
  params[12] = 0;
  const SwingLayerPlan a = PlanSwingLayer(params, SwingLayer::A, DefaultRenderLength);
  EXPECT_DOUBLE_EQ(a.base, 13800);
  EXPECT_EQ(a.spread, 0);
  EXPECT_EQ(a.grainCount, 3175) << "trunc(0.2 · 15876)";
  EXPECT_EQ(a.spectralSplit, 255);
  EXPECT_EQ(a.spectralExponent, 0);
  EXPECT_EQ(a.timeSplit, 0);
  EXPECT_FALSE(PlanSwingLayer(params, SwingLayer::B, DefaultRenderLength).enabled);

  params[8] = 200000;
  params[12] = 200000;
  const SwingLayerPlan b = PlanSwingLayer(params, SwingLayer::B, 88200);
  EXPECT_TRUE(b.enabled);
  EXPECT_EQ(b.gain, 2.0);
  EXPECT_EQ(b.grainCount, 264600) << "three grains per sample of a two-second element";
}

TEST(GenerateSwing, LayerBOffMakesNoDrawsAndAddsNothing) {
  ElementParams off = KindDefaults(Swing);
  off[12] = 0;
  // Layer B at the top pitch: every grain skipped, so it adds nothing yet still draws.
  ElementParams silent = KindDefaults(Swing);
  silent[7] = 200000;
  const SwingRender layerAOnly = RawSwing(off, DefaultLength);
  const SwingRender withSilentB = RawSwing(silent, DefaultLength);
  ASSERT_TRUE(AnyNonZero(layerAOnly.mix));
  EXPECT_EQ(layerAOnly.mix, withSilentB.mix);

  const int layerBGrains = PlanSwingLayer(silent, SwingLayer::B, DefaultRenderLength).grainCount;
  RandomState advanced{layerAOnly.randomState};
  for (int i = 0; i < layerBGrains; ++i)
    NextRandom(advanced);
  EXPECT_NE(layerAOnly.randomState, withSilentB.randomState);
  EXPECT_EQ(advanced.state, withSilentB.randomState) << "a skipped grain makes exactly one draw";
}

TEST(GenerateSwing, LayerAtTheTopPitchIsSilentButConsumesOneDrawPerGrain) {
  ElementParams params = KindDefaults(Swing);
  params[2] = 200000;
  params[12] = 0;
  const SwingRender render = RawSwing(params, DefaultLength);
  EXPECT_FALSE(AnyNonZero(render.mix));
  EXPECT_EQ(render.randomState, AfterDraws(0, 27624).state);
}

TEST(GenerateSwing, LayerBContinuesTheSequenceWhereLayerALeftIt) {
  // Layer A silent: layer B starts 27624 draws after the seed.
  ElementParams twoLayers = KindDefaults(Swing);
  twoLayers[2] = 200000;
  // The same cloud as the only layer, seeded where layer A left the generator.
  ElementParams oneLayer = KindDefaults(Swing);
  oneLayer[1] = static_cast<int32_t>(AfterDraws(0, 27624).state);
  std::copy(twoLayers.begin() + 7, twoLayers.begin() + 12, oneLayer.begin() + 2);
  oneLayer[12] = 0;
  const SwingRender expected = RawSwing(oneLayer, DefaultLength);
  ASSERT_TRUE(AnyNonZero(expected.mix));
  EXPECT_EQ(RawSwing(twoLayers, DefaultLength).mix, expected.mix);
}

TEST(GenerateSwing, RendersTheSameSamplesEveryTime) {
  SoundDocument document;
  Engine engine(KindGenerators());
  AddElement(document, Swing, 0, 100);
  ApplyKindDefaults(document, 0);
  RenderAndMix(document, engine);
  const std::vector<int16_t> first(document.elements[0].samples.get(),
                                   document.elements[0].samples.get() + ElementBufferLength);
  const std::vector<int16_t> firstOutput(engine.pcmBuffer.begin(), engine.pcmBuffer.end());

  // Another element renders in between on the same engine, leaving its curves, grain and random state.
  AddElement(document, Swing, 300, 200);
  ApplyKindDefaults(document, 1);
  document.elements[1].params[1] = 99;
  document.elements[1].params[2] = 150000;
  document.elements[1].length = 300;
  document.elements[0].needsRender = true;
  RenderAndMix(document, engine);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), document.elements[0].samples.get()));

  SoundDocument fresh;
  Engine freshEngine(KindGenerators());
  AddElement(fresh, Swing, 0, 100);
  ApplyKindDefaults(fresh, 0);
  RenderAndMix(fresh, freshEngine);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), fresh.elements[0].samples.get()));
  EXPECT_EQ(std::vector<int16_t>(freshEngine.pcmBuffer.begin(), freshEngine.pcmBuffer.end()), firstOutput);
}

// These hashes pin the sound of Swing elements. `samples` guards what is heard: the normalised 16-bit
// rendering the mix reads. `raw` guards the generator's output bits before normalising, which the
// truncation to 16 bits would hide: a change in evaluation order or rounding shows there first.
// Any change to the tables, the random sequence, the resonator, the curves, the grain procedure or the
// Swing formulas changes them. Update a value only for a change of sound that was meant, and say so in
// the commit.
TEST(GenerateSwing, PinnedSound) {
  ElementParams varied = KindDefaults(Swing);
  varied[1] = 4242;
  varied[2] = 90000;
  varied[3] = 60000;
  varied[6] = 30000;
  varied[8] = 150000;
  varied[11] = 180000;
  varied[12] = 160000;
  const struct {
    const char* what;
    ElementParams params;
    int length;
    uint64_t samples;
    uint64_t raw;
  } cases[] = {
      {"a new Swing element", KindDefaults(Swing), DefaultLength, 0x0d833a2ba83d05b1ull,
       0xeba0189168a61f52ull},
      {"seed 4242, both layers reshaped", varied, 300, 0xbb5cf3b9bcd0c549ull, 0x1ec75d4d2483c20aull},
  };
  for (const auto& c : cases) {
    const uint64_t samples = Fnv1a64(RenderThroughDocument(ElementWith(Swing, c.params, c.length)));
    const int stored = std::max(RenderLengthOf(c.length) + TailSamples, MinimumWorkLength);
    EXPECT_EQ(samples, c.samples) << c.what << ": 0x" << std::hex << samples;
    const uint64_t raw = Fnv1a64(RawSwing(c.params, c.length).mix.data(), stored);
    EXPECT_EQ(raw, c.raw) << c.what << ": 0x" << std::hex << raw;
  }
}

}  // namespace
}  // namespace korvane
