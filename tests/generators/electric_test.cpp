/*
 * Checks the electric generator in three stages: the plan derived from an element's parameters,
 * the notch comb built from that plan, and the sound of whole renders. Plan tests need only the
 * shared tables, while comb tests seed an engine's random state themselves and call BuildNotchComb
 * directly. Sound tests let RawRender or RenderThroughDocument run the generator, then read back
 * the mix, the samples or the random state. Comparing that state with AfterDraws counts the
 * numbers drawn, so an extra or missing draw fails even where the output would sound right.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/render.h"
#include "generators/electric.h"
#include "generators/generators.h"
#include "support/generator_render.h"
#include "support/sound_hash.h"

namespace korvane {
namespace {

constexpr int DefaultLength = 144;
// Has to change together with DefaultLength: tests pass this sample count next to elements built
// from that length.
constexpr int DefaultRenderLength = 15876;  // trunc(144 · 110.25)

TEST(ElectricPlan, DefaultsGiveTheWorkedBank) {
  const ElectricPlan plan =
      PlanElectric(SharedTables(), KindElement(Electric, DefaultLength).params, DefaultRenderLength);
  EXPECT_EQ(plan.hitSpacing, 722);
  // Only whole spacings count: 15876 / 722 is 21.99, which gives 21 hits.
  EXPECT_EQ(plan.hitCount, 21);
  EXPECT_EQ(plan.bank.timeSplit, 20);
  EXPECT_DOUBLE_EQ(plan.bank.timeExponent, 1.125);
  EXPECT_NEAR(plan.bank.spectralExponent, 0.3765, 1e-12);
  EXPECT_EQ(plan.boostSparsity, 0);
  EXPECT_EQ(plan.notchMix, 1.0);
  EXPECT_NEAR(plan.notchExponent, 1.35, 1e-12);

  const HitSetting first = HitSettingOf(plan.bank, 0, plan.hitCount);
  // A hit's weight is its index over the hit count, so the last of 21 hits has 20/21 and never
  // reaches 1. Its lowest frequency is 252.83 + (51.98 − 252.83) · 20/21, about 61.5 Hz; dividing
  // by hitCount − 1 would land on 51.98 instead.
  const HitSetting last = HitSettingOf(plan.bank, plan.hitCount - 1, plan.hitCount);
  EXPECT_EQ(first.weight, 0.0);
  EXPECT_NEAR(first.lowest, 252.83, 0.005);
  EXPECT_NEAR(first.spacing, 51.87, 0.005);
  EXPECT_EQ(first.spectralSplit, 58);
  EXPECT_NEAR(last.weight, 20.0 / 21.0, 1e-15);
  EXPECT_NEAR(last.lowest, 61.55, 0.005) << "one step short of the end value";
  EXPECT_NEAR(plan.bank.lowestEnd, 51.98, 0.005);
  EXPECT_NEAR(last.spacing, 6.11, 0.005);
  EXPECT_EQ(last.spectralSplit, 7);
}

TEST(ElectricPlan, DensityAndRandomnessMappings) {
  struct Case {
    int32_t density, randomness;
    int renderLength;
    int hitSpacing, hitCount, boostSparsity;
    double boostSize, notchExponent;
  };
  // In these rows boostSparsity is the randomness over 25000 with the fraction dropped: 24999
  // gives 0, 25000 and 49999 give 1, 200000 gives 8. The values sit on both sides of a step to
  // catch rounding. notchExponent has no steps: 1 + 49999 · 0.000035 = 2.749965.
  const Case cases[] = {
      {0, 0, DefaultRenderLength, 2000, 7, 0, 1, 1},
      {200000, 24999, 88200, 19, 4642, 0, 1, 1.874965},
      {129000, 25000, DefaultRenderLength, 722, 21, 1, 1, 1.875},
      {129000, 49999, DefaultRenderLength, 722, 21, 1, 1, 2.749965},
      {129000, 66667, DefaultRenderLength, 722, 21, 2, 2, 3.333345},
      {129000, 200000, DefaultRenderLength, 722, 21, 8, 4, 8},
  };
  for (const Case& c : cases) {
    const SoundElement element = KindElement(Electric, DefaultLength, {{11, c.density}, {12, c.randomness}});
    const ElectricPlan plan = PlanElectric(SharedTables(), element.params, c.renderLength);
    SCOPED_TRACE(testing::Message() << "p11 " << c.density << ", p12 " << c.randomness);
    EXPECT_EQ(plan.hitSpacing, c.hitSpacing);
    EXPECT_EQ(plan.hitCount, c.hitCount);
    EXPECT_EQ(plan.boostSparsity, c.boostSparsity);
    EXPECT_EQ(plan.boostSize, c.boostSize);
    EXPECT_NEAR(plan.notchExponent, c.notchExponent, 1e-12);
  }
}

// Depth 0 is a case of its own. Away from the bumps an entry is the mix raised to the exponent,
// which would be 0 here and mute the modes, so the comb has to be filled with 1.0 instead.
TEST(ElectricComb, OffIsFlatAndDrawsNothing) {
  Engine engine(KindGenerators());
  const SoundElement element = KindElement(Electric, DefaultLength, {{1, 4321}, {13, 0}});
  SeedRandom(engine.random, 4321);
  BuildNotchComb(engine, PlanElectric(engine.tables, element.params, DefaultRenderLength));
  for (double entry : engine.comb)
    EXPECT_EQ(entry, 1.0);
  EXPECT_EQ(engine.random.state, AfterDraws(4321, 0).state);
}

TEST(ElectricComb, NotchesFallToZeroAtTheHighestPileAndLeaveTheRestAtMixToTheExponent) {
  // Five bumps of width 8 centred on entries 8 … 39 touch entries 0 … 46 only.
  constexpr int PastTheBumps = 47;
  struct Case {
    int32_t depth, randomness, seed;
    double awayFromBumps;
  };
  // awayFromBumps is depth / 200000 raised to the notch exponent. Depth 100000 with randomness
  // 10000 gives 0.5 to the 1.35, about 0.39. At full depth the base is 1, so the exponent no
  // longer matters and the first two rows expect the same value.
  const Case cases[] = {
      {200000, 10000, 0, 1.0},
      {200000, 200000, 77, 1.0},
      {100000, 10000, 5, std::pow(0.5, 1.35)},
      {40000, 200000, 9, std::pow(0.2, 8.0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "p13 " << c.depth << ", p12 " << c.randomness);
    Engine engine(KindGenerators());
    const SoundElement element =
        KindElement(Electric, DefaultLength, {{1, c.seed}, {12, c.randomness}, {13, c.depth}});
    SeedRandom(engine.random, c.seed);
    BuildNotchComb(engine, PlanElectric(engine.tables, element.params, DefaultRenderLength));
    EXPECT_EQ(engine.random.state, AfterDraws(c.seed, 5).state) << "one draw per bump";
    for (int i = PastTheBumps; i < CurvePoints; ++i)
      EXPECT_NEAR(engine.comb[i], c.awayFromBumps, 1e-15);
    // min_element returns the first of equal entries, so a notch with several zeros still yields
    // one index. That index has to lie within the range of the bump centres.
    const auto deepest = std::min_element(engine.comb.begin(), engine.comb.end());
    EXPECT_EQ(*deepest, 0.0);
    EXPECT_GE(deepest - engine.comb.begin(), 8);
    EXPECT_LE(deepest - engine.comb.begin(), 39);
    for (double entry : engine.comb) {
      EXPECT_GE(entry, 0.0);
      EXPECT_LE(entry, 1.0);
    }
  }
}

// Every mode inside 40 … 15000 Hz takes a polarity and a delay draw, also when it adds nothing; the
// boosts take one or two draws per mode; the comb five.
TEST(ElectricSound, DrawsPerHitFollowTheBandBoostsAndComb) {
  struct Case {
    const char* name;
    ParamOverrides overrides;
    int boostDrawsPerHit;
  };
  // The boost draws can be stated in advance only where chance plays no part. Randomness below
  // 25000 gives sparsity 0 and no boost draws; 30000 gives sparsity 1, where every mode takes both
  // draws.
  const Case cases[] = {
      {"defaults: notches, no boosts", {}, 0},
      {"notches off", {{13, 0}}, 0},
      {"every mode boosted", {{12, 30000}}, 2 * BankModes},
      {"bank above the band", {{4, 200000}, {7, 200000}}, 0},
      {"bank cut by the upper bound", {{4, 150000}, {7, 120000}, {5, 200000}, {8, 200000}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine(KindGenerators());
    const SoundElement element = KindElement(Electric, DefaultLength, c.overrides);
    RawRender(engine, element);
    // Planned after the render, because it reads the render length held by the engine.
    const ElectricPlan plan = PlanElectric(engine.tables, element.params, engine.renderLength);
    // With every mode boosted this is 5 + 21 · 512 = 10757, plus the draws of the modes inside the
    // band. The boost part covers all BankModes, also those outside the band.
    const long long draws = (plan.notchMix != 0 ? 5 : 0) + 1LL * plan.hitCount * c.boostDrawsPerHit +
                            InBandModeDraws(plan.bank, plan.hitCount);
    EXPECT_EQ(engine.random.state, AfterDraws(element.params[1], draws).state);
  }
}

TEST(ElectricSound, FirstHitIsSilentWhereTheTimeCurveStartsAtZero) {
  Engine engine(KindGenerators());
  const std::vector<double> mix = RawRender(engine, KindElement(Electric, DefaultLength));
  // Hit 0 reads the time curve at entry 0, which a bell with a split above 0 holds at 0; only its
  // grains start before the second hit.
  EXPECT_FALSE(AnyNonZero(mix, 0, 722));
  // Hit 1 starts here with weight 1/21, the first above 0. The next check starts at sample 14440,
  // where hit 20, the last one, begins.
  EXPECT_TRUE(AnyNonZero(mix, 722, 2 * 722));
  EXPECT_TRUE(AnyNonZero(mix, 20 * 722, DefaultRenderLength));
}

TEST(ElectricSound, BanksOutsideTheBandOrShorterThanOneHitAreSilent) {
  // The samples come from the full render, which scales the loudest one up; a mix without any peak
  // still has to come out as zeros.
  const std::pair<int, ParamOverrides> cases[] = {
      {DefaultLength, {{4, 200000}, {7, 200000}}},  // 16384 Hz: every mode above 15000 Hz
      {1, {}},                                      // 110 samples, shorter than the 722 between hits
  };
  for (const auto& [length, overrides] : cases) {
    Engine engine(KindGenerators());
    const std::vector<int16_t> samples =
        RenderThroughDocument(engine, KindElement(Electric, length, overrides));
    EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; }));
  }
}

// With no spacing all 256 modes share one frequency: placed in the comb's full notch they are all
// skipped, placed with the notches off they sound.
TEST(ElectricSound, ModesInAFullNotchAddNothing) {
  Engine engine(KindGenerators());
  const SoundElement probe = KindElement(Electric, DefaultLength);
  // Builds the comb in advance from the seed and plan of a default element. The renders below
  // override neither the seed nor parameter 12, so the one with notches on gets the same comb and
  // its notch stays at the entry found here.
  SeedRandom(engine.random, probe.params[1]);
  BuildNotchComb(engine, PlanElectric(engine.tables, probe.params, DefaultRenderLength));
  const long long notch = std::min_element(engine.comb.begin(), engine.comb.end()) - engine.comb.begin();
  ASSERT_EQ(engine.comb[notch], 0.0);

  // A pitch well inside the notch's entry, so that the blend of equal start and end values stays there.
  auto combEntry = [](double frequency) { return static_cast<long long>(frequency * 0.017066666); };
  int32_t pitchInNotch = -1;
  // One comb entry spans 1 / 0.017066666, about 58.6 Hz, so the margin of 1 Hz on either side
  // leaves most of it usable. The scan stops at the first pitch that fits; −1 means that no step
  // of 50 landed in the notch.
  for (int32_t pitch = 0; pitch <= 200000 && pitchInNotch < 0; pitch += 50) {
    const double lowest =
        ModeBankOf(engine.tables, KindElement(Electric, DefaultLength, {{4, pitch}}).params).lowestStart;
    if (combEntry(lowest - 1) == notch && combEntry(lowest + 1) == notch)
      pitchInNotch = pitch;
  }
  ASSERT_GE(pitchInNotch, 0);
  // Equal values for 4 and 7 keep the lowest frequency still from hit to hit, and 0 for 5 and 8
  // removes the spacing at both ends. A drift in either could carry modes into neighbouring
  // entries that are not 0.
  const ParamOverrides inNotch = {{4, pitchInNotch}, {7, pitchInNotch}, {5, 0}, {8, 0}};
  EXPECT_FALSE(AnyNonZero(RawRender(engine, KindElement(Electric, DefaultLength, inNotch))));
  // The control for the silence above: the same modes have to sound once the comb is flat, which
  // rules out the band limits or the hit count as the cause.
  ParamOverrides notchesOff = inNotch;
  notchesOff.push_back({13, 0});
  EXPECT_TRUE(AnyNonZero(RawRender(engine, KindElement(Electric, DefaultLength, notchesOff))));
}

TEST(ElectricSound, RendersAtFullScaleAndTheSameEveryTime) {
  Engine engine(KindGenerators());
  const std::vector<int16_t> first = RenderThroughDocument(engine, KindElement(Electric, DefaultLength));
  // The loudest sample is scaled to 32766, which rounding can leave one below.
  EXPECT_GE(Loudest(first), 32765);
  EXPECT_TRUE(OutputSounds(engine));

  // Another element in between rebuilds the curves and the comb; nothing of it may leak.
  RenderThroughDocument(engine, KindElement(Electric, 300, {{1, 999}, {12, 200000}, {13, 70000}}));
  EXPECT_EQ(RenderThroughDocument(engine, KindElement(Electric, DefaultLength)), first);
}

// Pinned from the reviewed generator: guards the sound of stored compositions against accidental
// change. A deliberate change of the sound updates these values.
TEST(ElectricSound, GoldenHashes) {
  struct Case {
    const char* name;
    int length;
    ParamOverrides overrides;
    uint64_t hash;
  };
  // The second row turns on boosts, with sparsity 8, and a notch mix of 0.5. The third has 88200
  // samples and a hit every 19 of them, 4642 in all. Each row gets a new engine, so no hash
  // depends on the row before it.
  const Case cases[] = {
      {"defaults", DefaultLength, {}, 3145506746036671432ull},
      {"boosts and half notches", 300, {{1, 31337}, {12, 200000}, {13, 100000}}, 3991526718626887996ull},
      {"heavy", 800, {{5, 200000}, {8, 200000}, {11, 200000}}, 16197680804130501619ull},
  };
  for (const Case& c : cases) {
    Engine engine(KindGenerators());
    EXPECT_EQ(Fnv1a64(RenderThroughDocument(engine, KindElement(Electric, c.length, c.overrides))), c.hash)
        << c.name;
  }
}

}  // namespace
}  // namespace korvane
