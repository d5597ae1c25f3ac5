#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/render.h"
#include "generators/generators.h"
#include "generators/wood.h"
#include "support/generator_render.h"
#include "support/sound_hash.h"

namespace korvane {
namespace {

TEST(WoodPlan, DefaultsGiveTheWorkedValues) {
  const WoodPlan plan = PlanWood(KindDefaults(Wood), RenderLengthOf(144));
  EXPECT_EQ(plan.hitSpacing, 56);
  EXPECT_EQ(plan.hitCount, 283);
  EXPECT_DOUBLE_EQ(plan.basePitch, 7527);
  EXPECT_DOUBLE_EQ(plan.modeStep, 32.76);
  EXPECT_EQ(plan.audibleModes, 198) << "modes 198 … 255 lie at or above pitch index 14000";
  EXPECT_EQ(plan.spectralSplit, 94);
  EXPECT_DOUBLE_EQ(plan.spectralExponent, 10.0);
  EXPECT_EQ(plan.timeSplit, 0) << "the first hits are the loudest";
}

TEST(WoodPlan, MappingsAtTheirEnds) {
  auto planWith = [](std::initializer_list<std::pair<int, int32_t>> changes, int32_t length) {
    ElementParams params = KindDefaults(Wood);
    for (auto [param, value] : changes)
      params[param] = value;
    return PlanWood(params, RenderLengthOf(length));
  };
  EXPECT_EQ(planWith({{7, 0}}, 144).hitSpacing, 200);
  const WoodPlan densest = planWith({{7, 200000}}, 800);
  EXPECT_EQ(densest.hitSpacing, 19);
  EXPECT_EQ(densest.hitCount, 4642);
  // The time peak is a whole thousandth of the slider, 0 … 200, not a fraction of 255.
  EXPECT_EQ(planWith({{2, 999}}, 144).timeSplit, 0);
  EXPECT_EQ(planWith({{2, 100000}}, 144).timeSplit, 100);
  EXPECT_EQ(planWith({{2, 200000}}, 144).timeSplit, 200);
  EXPECT_EQ(planWith({{4, 0}}, 144).audibleModes, 256) << "no spacing: every mode at the base pitch";
  const WoodPlan highest = planWith({{3, 200000}, {4, 200000}}, 144);
  EXPECT_DOUBLE_EQ(highest.basePitch, 12000);
  EXPECT_DOUBLE_EQ(highest.modeStep, 54.6);
  EXPECT_EQ(highest.audibleModes, 37);
}

// Guards the sound against accidental change: the samples of the default knock series and of a
// dense rattle on all 256 modes, as the reviewed generator renders them.
TEST(Wood, GoldenRenders) {
  EXPECT_EQ(Fnv1a64(RenderThroughDocument(KindElement(Wood, 144))), 0xe5149db364feafa7ull);

  ElementParams heavy = KindDefaults(Wood);
  heavy[1] = 4711;
  heavy[2] = 120000;
  heavy[3] = 20000;
  heavy[4] = 0;
  heavy[7] = 200000;
  EXPECT_EQ(Fnv1a64(RenderThroughDocument(ElementWith(Wood, heavy, 120))), 0x5b719a2b864f1374ull);
}

TEST(Wood, DefaultKnocksAreAudibleAndRepeatExactly) {
  const std::vector<int16_t> first = RenderThroughDocument(KindElement(Wood, 144));
  EXPECT_EQ(first, RenderThroughDocument(KindElement(Wood, 144)));
  EXPECT_GE(Loudest(first), 32765) << "normalised to full scale, so something sounded";
}

// The comb draws twenty bump centres first; then every mode below pitch index 14000 of every hit
// draws its polarity and its delay, silent modes included, and the modes above draw nothing.
TEST(Wood, EveryAudibleModeOfEveryHitDrawsTwice) {
  struct Case {
    const char* name;
    std::initializer_list<std::pair<int, int32_t>> changes;
  };
  const Case cases[] = {
      {"defaults", {}},
      {"one shared pitch", {{4, 0}}},
      {"high and wide", {{3, 200000}, {4, 200000}}},
      {"dense hits, another seed", {{7, 200000}, {1, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ElementParams params = KindDefaults(Wood);
    for (auto [param, value] : c.changes)
      params[param] = value;
    const WoodPlan plan = PlanWood(params, RenderLengthOf(60));
    const long long draws = 20 + 2LL * plan.hitCount * plan.audibleModes;

    Engine engine(KindGenerators());
    RawRender(engine, ElementWith(Wood, params, 60));
    EXPECT_EQ(engine.random.state, AfterDraws(params[1], draws).state);
  }
}

// The comb leaves gaps: modes that no bump reaches get no weight. Broad bumps reach entries
// 10 … 238 and tall ones 7 … 207, so the lowest and highest modes are always silent.
TEST(Wood, ModesOutsideEveryBumpAreSilent) {
  for (int32_t seed : {0, 1, 2, 3, 4}) {
    ElementParams params = KindDefaults(Wood);
    params[1] = seed;
    params[6] = 0;  // a flat spectral curve, so the comb alone sets the weights
    Engine engine(KindGenerators());
    RawRender(engine, ElementWith(Wood, params, 20));
    for (int mode = 0; mode < 7; ++mode)
      EXPECT_EQ(engine.spectralCurve[mode], 0.0) << mode;
    for (int mode = 239; mode < 256; ++mode)
      EXPECT_EQ(engine.spectralCurve[mode], 0.0) << mode;
    const double tallest = *std::max_element(engine.spectralCurve.begin(), engine.spectralCurve.end());
    EXPECT_GE(tallest, 2.0) << "a tall bump is 2.0 at its centre";
  }
}

}  // namespace
}  // namespace korvane
