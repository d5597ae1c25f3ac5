#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "document/kinds.h"
#include "engine/render.h"
#include "generators/generators.h"
#include "generators/magic.h"
#include "support/generator_render.h"
#include "support/sound_hash.h"

namespace korvane {
namespace {

// The whole mix after the generator ran, so that anything written past the work length shows.
std::vector<double> RenderWholeMix(Engine& engine, const SoundElement& element) {
  RawRender(engine, element);
  return engine.mixBuffer;
}

// Distances between successive sign changes: half periods of the tone, in samples.
std::vector<int> HalfPeriods(const std::vector<double>& samples, int from, int to) {
  std::vector<int> halves;
  int last = -1;
  for (int i = from + 1; i < to; ++i) {
    if ((samples[i - 1] < 0) != (samples[i] < 0)) {
      if (last >= 0)
        halves.push_back(i - last);
      last = i;
    }
  }
  return halves;
}

TEST(MagicPlan, DerivedValuesOfTheDefaults) {
  struct Case {
    int length;
    int writeEnd;
    double orbDamping;
    double orbGlide;
    int sparkleCount;
    int sparkleWindow;
  };
  const Case cases[] = {
      {144, 17876, 0.997984312, 0.996986327688, 79, 7938},  // L = 15876
      {1, 6000, 0.99700682, 0.99700682 * 0.999, 0, 55},     // L = 110: a short orb still rings to 6000
      {800, 90200, 0.9997, 0.9997 * 0.999, 441, 44100},     // L = 88200: the damping is capped
  };
  const ElementParams params = KindElement(Magic, 144).params;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const MagicPlan plan = PlanMagic(params, RenderLengthOf(c.length));
    EXPECT_EQ(plan.writeEnd, c.writeEnd);
    EXPECT_DOUBLE_EQ(plan.orbDamping, c.orbDamping);
    EXPECT_DOUBLE_EQ(plan.orbGlide, c.orbGlide);
    EXPECT_EQ(plan.sparkleCount, c.sparkleCount);
    EXPECT_EQ(plan.sparkleWindow, c.sparkleWindow);
    EXPECT_DOUBLE_EQ(plan.orbBase, 335);
    EXPECT_DOUBLE_EQ(plan.orbFloor, 1.0530025e-05);  // 0.003245 rad per sample, about 22.8 Hz
    EXPECT_DOUBLE_EQ(plan.sparkleBase, 84.25);
    EXPECT_DOUBLE_EQ(plan.sparkleSpread, 4.465);
    EXPECT_DOUBLE_EQ(plan.sparkleGain, 0.012);
    EXPECT_DOUBLE_EQ(plan.driveExponent, 15.43);
  }
}

// The random state after a render tells how many draws followed the last seeding: the orb makes
// three, each sparkle three after the reseeding, and the drive none.
TEST(MagicGenerator, DrawsOnlyForTheStagesThatAreOn) {
  struct Case {
    int length;
    int32_t drive;
    int32_t sparkleLevel;
    int drawsAfterLastSeed;
  };
  const Case cases[] = {
      {144, 74000, 60000, 3 * 79},  // sparkles reseed: the orb's three draws are forgotten
      {144, 74000, 0, 3},           // sparkles off: the orb alone
      {144, 0, 0, 3},
      {1, 74000, 60000, 0},  // below 200 samples there are no sparkles, but the reseeding happens
      {2, 0, 200000, 3},     // 220 samples: one sparkle
  };
  constexpr int32_t Seed = 12345;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "length " << c.length << " p4 " << c.drive << " p5 "
                                    << c.sparkleLevel);
    SoundElement element = KindElement(Magic, c.length);
    element.params[1] = Seed;
    element.params[4] = c.drive;
    element.params[5] = c.sparkleLevel;
    Engine engine(KindGenerators());
    RawRender(engine, element);
    EXPECT_EQ(engine.random.state, AfterDraws(Seed, c.drawsAfterLastSeed).state);
  }
}

// The drive bends the orb and the sparkles together over the whole written range, which for a
// short element reaches past L + 2000 up to 6000, and never beyond.
TEST(MagicGenerator, DriveSaturatesTheWholeWrittenRange) {
  for (int length : {1, 144}) {
    SCOPED_TRACE(length);
    SoundElement element = KindElement(Magic, length);
    const MagicPlan plan = PlanMagic(element.params, RenderLengthOf(length));
    Engine engine(KindGenerators());
    element.params[4] = 0;
    std::vector<double> undriven = RenderWholeMix(engine, element);
    element.params[4] = 74000;
    const std::vector<double> driven = RenderWholeMix(engine, element);

    const int renderLength = RenderLengthOf(length);
    if (renderLength + TailSamples < plan.writeEnd) {
      EXPECT_TRUE(std::any_of(undriven.begin() + renderLength + TailSamples, undriven.begin() + plan.writeEnd,
                              [](double x) { return x != 0; }));
    }
    EXPECT_TRUE(
        std::all_of(undriven.begin() + plan.writeEnd, undriven.end(), [](double x) { return x == 0; }));

    std::copy(undriven.begin(), undriven.end(), engine.mixBuffer.begin());
    SoftSaturate(engine, 0, plan.writeEnd, plan.driveExponent);
    EXPECT_TRUE(std::equal(driven.begin(), driven.end(), engine.mixBuffer.begin()));
  }
}

// The orb's half period grows as the pitch glides down, then holds at the floor; an orb that starts
// at or below its floor keeps its pitch from the first cycle on.
TEST(MagicGenerator, OrbGlidesDownToItsFloorAndHolds) {
  struct Case {
    int32_t pitch;
    int32_t glideFloor;
    bool glides;
  };
  const Case cases[] = {
      {59000, 7000, true},  // from 335 … 368.5 Hz down to the floor of 22.8 Hz
      {0, 200000, false},   // 40 … 44 Hz, below the floor of 70 Hz
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    SoundElement element = KindElement(Magic, 144);
    element.params[2] = c.pitch;
    element.params[3] = c.glideFloor;
    element.params[4] = 0;
    element.params[5] = 0;
    Engine engine(KindGenerators());
    const std::vector<double> orb = RenderWholeMix(engine, element);
    const std::vector<int> early = HalfPeriods(orb, 0, 3000);
    const std::vector<int> late = HalfPeriods(orb, 3000, 8000);
    ASSERT_FALSE(early.empty());
    ASSERT_GE(late.size(), 4u);
    for (int half : late)
      EXPECT_NEAR(half, late.front(), 0.01 * late.front());
    if (c.glides) {
      EXPECT_LT(early.front(), late.front() / 5);
      // A damped resonator of stiffness k turns by ω per sample with cos ω = (1 + d − k) / (2√d).
      const MagicPlan plan = PlanMagic(element.params, RenderLengthOf(144));
      const double floorTurn =
          std::acos((1 + plan.orbDamping - plan.orbFloor) / (2 * std::sqrt(plan.orbDamping)));
      EXPECT_NEAR(late.front(), M_PI / floorTurn, 0.01 * late.front());
    } else {
      EXPECT_NEAR(early.front(), late.front(), 0.03 * late.front());
    }
  }
}

// A whole-hertz sparkle frequency below the real base gives a negative pitch position; it reads the
// curve's first entry, where the bell is silent, and adds nothing. Length 2 makes exactly one sparkle;
// with base 40.75 Hz and a spread of 1 Hz its frequency is 40 for a first draw below 8192, else 41.
TEST(MagicGenerator, SparkleBelowItsBaseReadsTheSilentEndOfThePitchCurve) {
  struct Case {
    int32_t seed;
    bool firstDrawBelowBase;
  };
  const Case cases[] = {{0, true}, {10000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seed);
    RandomState probe;
    SeedRandom(probe, c.seed);
    ASSERT_EQ(NextRandom(probe) < 8192, c.firstDrawBelowBase);

    SoundElement element = KindElement(Magic, 2);
    element.params[1] = c.seed;
    element.params[2] = 1000;
    element.params[3] = 0;
    element.params[4] = 0;
    Engine engine(KindGenerators());
    element.params[5] = 0;
    const std::vector<double> orbAlone = RenderWholeMix(engine, element);
    element.params[5] = 200000;
    const std::vector<double> withSparkle = RenderWholeMix(engine, element);
    EXPECT_EQ(orbAlone == withSparkle, c.firstDrawBelowBase);
  }
}

// Guards the sound against accidental change: the normalised samples of the element at its defaults
// and at a heavy setting (full length, widest spread, strongest drive and sparkles).
TEST(MagicGenerator, RendersTheSameSoundEveryTime) {
  struct Case {
    const char* name;
    int length;
    int32_t heavy;  // p3, p4 and p5, or 0 for the defaults
    uint64_t hash;
  };
  const Case cases[] = {
      {"defaults", 144, 0, 0x9d8ddbe22f0c4b22ull},
      {"heavy", 800, 200000, 0x2071bd7315c87cc2ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ParamOverrides heavy =
        c.heavy != 0 ? ParamOverrides{{3, c.heavy}, {4, c.heavy}, {5, c.heavy}} : ParamOverrides{};
    auto render = [&](Engine& engine) {
      return RenderThroughDocument(engine, KindElement(Magic, c.length, heavy));
    };
    Engine engine(KindGenerators());
    const std::vector<int16_t> first = render(engine);
    EXPECT_TRUE(OutputSounds(engine));
    EXPECT_EQ(Loudest(first), 32766);

    // Another element rendered in between leaves nothing behind that the next render hears.
    SoundDocument other;
    AddElement(other, Swing, 0, 100);
    ApplyKindDefaults(other, 0);
    RenderAndMix(other, engine);
    EXPECT_EQ(render(engine), first);

    EXPECT_EQ(Fnv1a64(first.data(), static_cast<int>(first.size())), c.hash);
  }
}

}  // namespace
}  // namespace korvane
