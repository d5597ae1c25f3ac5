#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render.h"
#include "generators/explosion.h"
#include "generators/generators.h"
#include "support/generator_render.h"
#include "support/sound_hash.h"

namespace korvane {
namespace {

double RawPeak(const Engine& engine) {
  double peak = 0;
  for (double x : engine.mixBuffer)
    peak = std::max(peak, std::fabs(x));
  return peak;
}

TEST(ExplosionPlan, DefaultsGiveTheWorkedValues) {
  const ExplosionPlan plan = PlanExplosion(KindDefaults(Explosion), RenderLengthOf(144));
  EXPECT_EQ(plan.basePitchIndex, 6104);
  EXPECT_NEAR(plan.baseFrequency, 383.19, 0.005);
  EXPECT_NEAR(plan.spread, 13300.05, 1e-9);
  EXPECT_EQ(plan.grainCount, 65856);
  EXPECT_EQ(plan.spectralSplit, 12);
  EXPECT_DOUBLE_EQ(plan.spectralExponent, 1.0);
  EXPECT_EQ(plan.timeSplit, 0) << "a blast that only fades";
  EXPECT_DOUBLE_EQ(plan.timeExponent, 1.0);
  EXPECT_FALSE(plan.combOn);
}

TEST(ExplosionPlan, RangeEndsOfTheMappings) {
  auto planWith = [](int param, int32_t value, int32_t length) {
    ElementParams params = KindDefaults(Explosion);
    params[param] = value;
    return PlanExplosion(params, RenderLengthOf(length));
  };
  // The base is the mean of an exponential and a linear map of the pitch.
  EXPECT_NEAR(planWith(2, 0, 144).baseFrequency, 44.3, 0.05);
  EXPECT_NEAR(planWith(2, 200000, 144).baseFrequency, 13692, 0.5);
  EXPECT_EQ(planWith(2, 200000, 144).basePitchIndex, 14000) << "the last entries of the pitch table";
  EXPECT_EQ(planWith(10, 0, 144).bumpCount, 3);
  EXPECT_EQ(planWith(10, 200000, 144).bumpCount, 20);
  EXPECT_DOUBLE_EQ(planWith(3, 0, 144).spread, 1.0);
  EXPECT_EQ(planWith(3, 0, 144).grainCount, 400 + 4) << "a 1 Hz band: the 400 grains of every blast";
  EXPECT_TRUE(planWith(9, 1, 144).combOn);

  ElementParams densest = KindDefaults(Explosion);
  densest[3] = 200000;
  densest[8] = 200000;
  EXPECT_EQ(PlanExplosion(densest, RenderLengthOf(800)).grainCount, 741280);
}

// Guards the sound against accidental change: the samples of the default blast and of a dense,
// coloured one, as the reviewed generator renders them.
TEST(Explosion, GoldenRenders) {
  const std::vector<int16_t> defaults = RenderThroughDocument(KindElement(Explosion, 144));
  EXPECT_EQ(Fnv1a64(defaults), 0x2250b5b160eb4400ull);

  ElementParams heavy = KindDefaults(Explosion);
  heavy[1] = 4711;
  heavy[3] = 200000;
  heavy[6] = 60000;
  heavy[7] = 60000;
  heavy[8] = 200000;
  heavy[9] = 150000;
  heavy[10] = 200000;
  EXPECT_EQ(Fnv1a64(RenderThroughDocument(ElementWith(Explosion, heavy, 200))), 0x2730a765369af6c0ull);
}

TEST(Explosion, DefaultBlastIsAudibleAndRepeatsExactly) {
  const std::vector<int16_t> first = RenderThroughDocument(KindElement(Explosion, 144));
  const std::vector<int16_t> second = RenderThroughDocument(KindElement(Explosion, 144));
  EXPECT_EQ(first, second);
  EXPECT_GE(Loudest(first), 32765) << "normalised to full scale, so something sounded";
  // The blast fills the element: its last tenth still carries sound.
  const int renderLength = RenderLengthOf(144);
  int lateCount = 0;
  for (int i = renderLength * 9 / 10; i < renderLength; ++i)
    lateCount += first[i] != 0;
  EXPECT_GT(lateCount, 0);
}

// Seeds whose first three bump draws lie at least four bins apart, so no two bumps overlap.
int32_t SeedWithSeparateBumps(int (&firstBins)[3]) {
  for (int32_t seed = 0;; ++seed) {
    RandomState random;
    SeedRandom(random, seed);
    for (int& bin : firstBins)
      bin = RandomInt(random, 166);
    bool separate = true;
    for (int a = 0; a < 3; ++a) {
      for (int b = a + 1; b < 3; ++b)
        separate = separate && std::abs(firstBins[a] - firstBins[b]) >= 4;
    }
    if (separate)
      return seed;
  }
}

TEST(Explosion, CombKeepsTheBumpBinsAndScalesTheRestByOneMinusMix) {
  int firstBins[3];
  ElementParams params = KindDefaults(Explosion);
  params[1] = SeedWithSeparateBumps(firstBins);
  params[10] = 0;  // three bumps
  EnvelopeCurve plain;
  BuildPeakCurve(plain, 12, 1.0);

  for (int32_t mix : {200000, 100000}) {
    SCOPED_TRACE(mix);
    params[9] = mix;
    Engine engine(KindGenerators());
    RawRender(engine, ElementWith(Explosion, params, 10));
    const double h = mix * 5e-06;
    for (int i = 0; i < CurvePoints; ++i) {
      bool inBump = false;
      for (int first : firstBins)
        inBump = inBump || (i >= first && i < first + 4);
      // Three separate bumps pile to 2 each, so the comb is 1 on their twelve bins and 0 elsewhere.
      EXPECT_EQ(engine.comb[i], inBump ? 1.0 : 0.0) << "bin " << i;
      EXPECT_DOUBLE_EQ(engine.spectralCurve[i], inBump ? plain[i] : plain[i] * (1 - h)) << "bin " << i;
    }
  }
}

TEST(Explosion, OverlappingBumpsPileAndTheHighestPileIsOne) {
  ElementParams params = KindDefaults(Explosion);
  params[9] = 200000;
  params[10] = 200000;  // twenty bumps over 166 places: some must overlap
  for (int32_t seed : {0, 1, 2, 3}) {
    params[1] = seed;
    Engine engine(KindGenerators());
    RawRender(engine, ElementWith(Explosion, params, 10));
    RandomState random;
    SeedRandom(random, seed);
    std::vector<int> piles(CurvePoints, 0);
    for (int bump = 0; bump < 20; ++bump) {
      const int first = RandomInt(random, 166);
      for (int bin = first; bin < first + 4; ++bin)
        ++piles[bin];
    }
    const int highest = *std::max_element(piles.begin(), piles.end());
    for (int i = 0; i < CurvePoints; ++i) {
      EXPECT_DOUBLE_EQ(engine.comb[i], static_cast<double>(piles[i]) / highest) << "seed " << seed;
    }
  }
}

// The grains reseed after the comb, so switching the comb on changes their weights but not their
// frequencies, polarities and starts: the random generator ends in the same state either way.
TEST(Explosion, GrainDrawsDoNotDependOnTheComb) {
  ElementParams params = KindDefaults(Explosion);
  params[1] = 99;
  Engine withoutComb(KindGenerators());
  RawRender(withoutComb, ElementWith(Explosion, params, 20));
  params[9] = 200000;
  params[10] = 200000;
  Engine withComb(KindGenerators());
  RawRender(withComb, ElementWith(Explosion, params, 20));
  EXPECT_EQ(withoutComb.random.state, withComb.random.state);
  EXPECT_NE(withoutComb.mixBuffer, withComb.mixBuffer);
}

// An audible grain draws frequency, polarity and start; a grain above the top of the band draws only
// its frequency. A high base with a wide band skips many grains.
TEST(Explosion, SkippedGrainsTakeOnlyTheirFrequencyDraw) {
  ElementParams params = KindDefaults(Explosion);
  params[2] = 190000;
  params[3] = 200000;
  const int32_t length = 30;
  const ExplosionPlan plan = PlanExplosion(params, RenderLengthOf(length));

  RandomState expected;
  SeedRandom(expected, params[1]);
  int skipped = 0;
  for (int grain = 0; grain < plan.grainCount; ++grain) {
    const int frequency = static_cast<int>(plan.baseFrequency + RandomUpTo(expected, plan.spread));
    if (frequency >= 14500) {
      ++skipped;
      continue;
    }
    NextRandom(expected);
    NextRandom(expected);
  }
  ASSERT_GT(skipped, plan.grainCount / 2);

  Engine engine(KindGenerators());
  RawRender(engine, ElementWith(Explosion, params, length));
  EXPECT_EQ(engine.random.state, expected.state);
  EXPECT_GT(RawPeak(engine), 0.0);
}

// With a 1 Hz band most grains fall just below the base, where the spectral index is negative; they
// are weighted by the first entry of the curve, not dropped and not read from outside it.
TEST(Explosion, GrainsBelowTheBandReadTheFirstSpectralEntry) {
  ElementParams params = KindDefaults(Explosion);
  params[3] = 0;       // spread 1 Hz: about 4 in 5 grains have a negative index
  params[4] = 0;       // the curve only falls: 1.0 at its first entry
  params[5] = 200000;  // and is nearly 0 at the index of the grains inside the band
  Engine clamped(KindGenerators());
  RawRender(clamped, ElementWith(Explosion, params, 144));
  params[5] = 0;  // a flat curve: every grain at full weight
  Engine flat(KindGenerators());
  RawRender(flat, ElementWith(Explosion, params, 144));
  EXPECT_GT(RawPeak(clamped), 0.5 * RawPeak(flat));
  for (double x : clamped.mixBuffer)
    ASSERT_TRUE(std::isfinite(x));
}

}  // namespace
}  // namespace korvane
