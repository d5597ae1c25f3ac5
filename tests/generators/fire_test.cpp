/*
 * Checks the fire generator, which sounds in two stages: GenerateFire lays down a bank of modes
 * hit after hit, and GenerateFireCrackle adds clusters of grains to the same mix on a hit grid of
 * its own. Both follow one FirePlan and start from the element's seed. The tests run the stages
 * singly after PrepareRender and count draws since the seed to show which modes were played. Whole
 * renders then cover the two together, through repeatability on a reused engine and pinned hashes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "engine/render.h"
#include "generators/fire.h"
#include "generators/generators.h"
#include "support/generator_render.h"
#include "support/sound_hash.h"

namespace korvane {
namespace {

constexpr int DefaultLength = 144;
constexpr int DefaultRenderLength = 15876;  // trunc(144 · 110.25)

TEST(FirePlan, DefaultsGiveTheWorkedBank) {
  const FirePlan plan =
      PlanFire(SharedTables(), KindElement(Fire, DefaultLength).params, DefaultRenderLength);
  EXPECT_EQ(plan.hitSpacing, 316);
  // 15876 / 316 is 50.2, and the part of a spacing left over gets no hit.
  EXPECT_EQ(plan.hitCount, 50);
  EXPECT_EQ(plan.bank.timeSplit, 0);
  EXPECT_DOUBLE_EQ(plan.bank.timeExponent, 1.125);
  EXPECT_NEAR(plan.bank.spectralExponent, 0.7715, 1e-12);
  EXPECT_FALSE(plan.crackles);

  const HitSetting first = HitSettingOf(plan.bank, 0, plan.hitCount);
  const HitSetting last = HitSettingOf(plan.bank, plan.hitCount - 1, plan.hitCount);
  EXPECT_NEAR(first.lowest, 82.37, 0.005);
  EXPECT_NEAR(first.spacing, 21.29, 0.005);
  EXPECT_EQ(first.spectralSplit, 28);
  EXPECT_NEAR(plan.bank.lowestEnd, 138.24, 0.005);
  EXPECT_NEAR(plan.bank.spacingEnd, 50.23, 0.005);
  // The last of 50 hits has weight 49/50, so it reaches 82.37 + (138.24 − 82.37) · 0.98 = 137.12.
  EXPECT_NEAR(last.lowest, 137.12, 0.005) << "one step short of the end value";
  EXPECT_EQ(last.spectralSplit, 48);

  // Level 1 is the smallest that switches the crackle on. Its hits have a wider spacing than the
  // first stage's: 15876 / 469 is 33.9, which gives 33.
  const FirePlan crackling =
      PlanFire(SharedTables(), KindElement(Fire, DefaultLength, {{12, 1}}).params, DefaultRenderLength);
  EXPECT_TRUE(crackling.crackles);
  EXPECT_EQ(crackling.crackleHitSpacing, 469);
  EXPECT_EQ(crackling.crackleHitCount, 33);
}

TEST(FirePlan, HitSpacingsOfBothStages) {
  struct Case {
    int32_t density, crackleLevel;
    int renderLength;
    int hitSpacing, hitCount, crackleHitSpacing, crackleHitCount;
    double crackleGain;
  };
  // The gain rises in a straight line from 0.1 to 7.0, so level 100000 gives 0.1 + 3.45 = 3.55. As
  // it is 0.1 and not 0 at level 0, an absent crackle has to come from skipping the stage, not
  // from its gain. Density drives both spacings: they are equal at 0 and far apart, 19 against
  // 199, at 200000.
  const Case cases[] = {
      {0, 0, DefaultRenderLength, 2000, 7, 2000, 7, 0.1},
      {170000, 100000, DefaultRenderLength, 316, 50, 469, 33, 3.55},
      {200000, 200000, 88200, 19, 4642, 199, 443, 7.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "p11 " << c.density);
    const SoundElement element = KindElement(Fire, DefaultLength, {{11, c.density}, {12, c.crackleLevel}});
    const FirePlan plan = PlanFire(SharedTables(), element.params, c.renderLength);
    EXPECT_EQ(plan.hitSpacing, c.hitSpacing);
    EXPECT_EQ(plan.hitCount, c.hitCount);
    EXPECT_EQ(plan.crackleHitSpacing, c.crackleHitSpacing);
    EXPECT_EQ(plan.crackleHitCount, c.crackleHitCount);
    EXPECT_NEAR(plan.crackleGain, c.crackleGain, 1e-12);
  }
}

// Every mode inside 40 … 15000 Hz takes a polarity and a delay draw; modes outside take none.
TEST(FireSound, FirstStageDrawsTwiceForEveryModeInTheBand) {
  const ParamOverrides cases[] = {
      {},
      {{4, 200000}, {7, 200000}},                            // every mode above 15000 Hz
      {{4, 150000}, {7, 120000}, {5, 200000}, {8, 200000}},  // the bank cut by the upper bound
  };
  for (const ParamOverrides& overrides : cases) {
    Engine engine(KindGenerators());
    const SoundElement element = KindElement(Fire, DefaultLength, overrides);
    PrepareRender(engine, element.length);
    // Called without the crackle stage, so that the draws counted since the seed belong to the
    // first stage alone.
    GenerateFire(engine, element);
    const FirePlan plan = PlanFire(engine.tables, element.params, engine.renderLength);
    const long long draws = InBandModeDraws(plan.bank, plan.hitCount);
    EXPECT_EQ(DrawsSinceSeed(element.params[1], engine.random, draws), draws);
    // For the bank above the band the expected count is 0: the state has to be the freshly seeded
    // one and the mix has to stay empty.
    EXPECT_EQ(AnyNonZero(WorkMix(engine)), draws > 0);
  }
}

TEST(FireCrackle, OffAddsNothingAndDrawsNothing) {
  Engine engine(KindGenerators());
  const SoundElement element = KindElement(Fire, DefaultLength);
  PrepareRender(engine, element.length);
  GenerateFire(engine, element);
  // Copied before the second stage runs, since that stage works on the same mix and random state.
  const std::vector<double> firstStage = WorkMix(engine);
  const RandomState afterFirstStage = engine.random;
  GenerateFireCrackle(engine, element);
  EXPECT_EQ(WorkMix(engine), firstStage);
  // A crackle that is on starts by reseeding, which would take the state back to the seed. An
  // unchanged state therefore shows that the stage returns before it seeds.
  EXPECT_EQ(engine.random.state, afterFirstStage.state);
}

// Every mode of a crackle hit takes the gate draw; one that passes it and lies in the band takes
// seven more: the cluster's start, then one polarity for each of its six grains.
TEST(FireCrackle, GateDrawForEveryModeAndSevenForEveryCluster) {
  struct Case {
    const char* name;
    ParamOverrides overrides;
    bool clusters;
  };
  const Case cases[] = {
      {"defaults with crackle", {{12, 100000}}, true},
      {"bank above the band", {{12, 100000}, {4, 200000}, {7, 200000}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine(KindGenerators());
    const SoundElement element = KindElement(Fire, DefaultLength, c.overrides);
    PrepareRender(engine, element.length);
    GenerateFireCrackle(engine, element);
    // 33 crackle hits of 256 modes each make 8448 gate draws, taken also by modes outside the
    // band.
    const long long gates = 33LL * BankModes;
    // A mode takes at most eight draws, 67584 for the whole stage, so 10 · gates, 84480, lies
    // above any count it can reach.
    const long long draws = DrawsSinceSeed(element.params[1], engine.random, 10 * gates);
    ASSERT_GE(draws, gates);
    // What remains after the gates has to be whole clusters: 302 of them would make 8448 + 2114 =
    // 10562 draws.
    EXPECT_EQ((draws - gates) % 7, 0);
    const long long clusters = (draws - gates) / 7;
    if (c.clusters) {
      // About one mode in 28 of the 8448: 302 expected, a binomial spread of about 17.
      EXPECT_GT(clusters, 220);
      // Both bounds lie about five spreads from the expected 302, wide enough for another seed but
      // not for a different gate chance.
      EXPECT_LT(clusters, 390);
    } else {
      EXPECT_EQ(clusters, 0);
    }
    EXPECT_EQ(AnyNonZero(WorkMix(engine)), c.clusters);
  }
}

TEST(FireCrackle, ReseedsSoTheFirstStageDoesNotChangeIt) {
  const SoundElement element = KindElement(Fire, DefaultLength, {{1, 2024}, {12, 150000}});
  Engine engine(KindGenerators());
  PrepareRender(engine, element.length);
  GenerateFireCrackle(engine, element);
  const std::vector<double> alone = WorkMix(engine);
  ASSERT_TRUE(AnyNonZero(alone));

  PrepareRender(engine, element.length);
  // Stands in for whatever the first stage leaves behind. The crackle has to seed again and
  // rebuild the time curve before using either, or this mix would differ from the one made alone.
  engine.random.state = 0xdeadbeef;
  engine.timeCurve.fill(7.0);
  GenerateFireCrackle(engine, element);
  EXPECT_EQ(WorkMix(engine), alone);
}

TEST(FireSound, StagesShorterThanOneHitAreSilent) {
  Engine engine(KindGenerators());
  // 330 samples: one first-stage hit of 316, but less than one crackle hit of 469.
  const SoundElement oneHit = KindElement(Fire, 3, {{12, 200000}});
  PrepareRender(engine, oneHit.length);
  // The crackle runs first, while the mix is still empty; after GenerateFire its silence could no
  // longer be seen.
  GenerateFireCrackle(engine, oneHit);
  EXPECT_FALSE(AnyNonZero(WorkMix(engine)));
  GenerateFire(engine, oneHit);
  // A single hit has weight 0 and so reads the start of the time curve. It sounds because the
  // split is 0 and the curve starts at its peak.
  EXPECT_TRUE(AnyNonZero(WorkMix(engine)));

  // 110 samples: no hit in either stage.
  const std::vector<int16_t> samples = RenderThroughDocument(engine, KindElement(Fire, 1, {{12, 200000}}));
  EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; }));
}

TEST(FireSound, RendersAtFullScaleAndTheSameEveryTime) {
  Engine engine(KindGenerators());
  const std::vector<int16_t> first =
      RenderThroughDocument(engine, KindElement(Fire, DefaultLength, {{12, 60000}}));
  // The loudest sample is scaled to 32766, which rounding can leave one below.
  EXPECT_GE(Loudest(first), 32765);
  EXPECT_TRUE(OutputSounds(engine));
  EXPECT_NE(RenderThroughDocument(engine, KindElement(Fire, DefaultLength)), first) << "the crackle is heard";

  // Another seed, length and crackle level on the same engine. The next render equals the first
  // only if nothing of this one carries over.
  RenderThroughDocument(engine, KindElement(Fire, 400, {{1, 5}, {2, 90000}, {12, 200000}}));
  EXPECT_EQ(RenderThroughDocument(engine, KindElement(Fire, DefaultLength, {{12, 60000}})), first);
}

// Pinned from the reviewed generator: guards the sound of stored compositions against accidental
// change. A deliberate change of the sound updates these values.
TEST(FireSound, GoldenHashes) {
  struct Case {
    const char* name;
    int length;
    ParamOverrides overrides;
    uint64_t hash;
  };
  // Level 100000 adds the crackle at gain 3.55 to the default sound. The heavy row has 4642
  // first-stage hits and 443 crackle hits in 88200 samples, with the gain at its top of 7.0.
  const Case cases[] = {
      {"defaults", DefaultLength, {}, 1001273503745418526ull},
      {"defaults with crackle", DefaultLength, {{12, 100000}}, 14979705581701529075ull},
      {"heavy with crackle",
       800,
       {{5, 200000}, {8, 200000}, {11, 200000}, {12, 200000}},
       9866484612091887757ull},
  };
  for (const Case& c : cases) {
    Engine engine(KindGenerators());
    EXPECT_EQ(Fnv1a64(RenderThroughDocument(engine, KindElement(Fire, c.length, c.overrides))), c.hash)
        << c.name;
  }
}

}  // namespace
}  // namespace korvane
