/*
 * Checks the metal generator stage by stage and as a whole. PlanMetal turns the parameters into
 * derived values, BuildMetalPartials turns those into a table of frequencies and amplitudes, and
 * RingMetalPartials feeds a resonator per audible partial from the excitation in effectBuffer and
 * adds the result to mixBuffer, where AddMetalRattle adds its own part. The time curve must exist
 * before the excitation, and the excitation before the partials ring. Much of the sound hangs on
 * the order of random draws, so several tests compare generator states as well as samples.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/render.h"
#include "generators/generators.h"
#include "generators/metal.h"
#include "support/generator_render.h"
#include "support/sound_hash.h"

namespace korvane {
namespace {

constexpr int DefaultLength = 144;
constexpr int DefaultRenderLength = 15876;  // trunc(144 · 110.25)

TEST(MetalPlan, DefaultsGiveSeventeenPartialsFromAbout450Hz) {
  const MetalPlan plan = PlanMetal(KindElement(Metal, DefaultLength).params, DefaultRenderLength);
  EXPECT_EQ(plan.partialCount, 17);
  EXPECT_NEAR(plan.basePitch, 450, 1);
  EXPECT_NEAR(plan.spread, 4806, 1e-9);
  // This agrees with the spread divided among the partials: 4806 / 17 is about 282.7.
  EXPECT_NEAR(plan.spacing, 282.7, 0.1);
  EXPECT_EQ(plan.spectralSplit, 58);
  EXPECT_NEAR(plan.spectralExponent, 0.95, 1e-12);
  EXPECT_EQ(plan.timeSplit, 0) << "a falling time curve";
  EXPECT_NEAR(plan.timeExponent, 1.0, 1e-12);
  EXPECT_TRUE(plan.accents);
  EXPECT_EQ(plan.accentOdds, 13);
  EXPECT_NEAR(plan.accentBase, 6.05, 1e-12);
  EXPECT_EQ(plan.sparsityOdds, 0) << "excited at every sample";
  EXPECT_FALSE(plan.rattle);
  // The grain count is filled in even though the rattle is off, so it can't serve as a sign that
  // the rattle runs.
  EXPECT_EQ(plan.rattleGrainsPerPartial, 7 + 272);
}

TEST(MetalPartials, DefaultsStackAboveTheBaseWithSmallUpwardShifts) {
  Engine engine(KindGenerators());
  const ElementParams params = KindElement(Metal, DefaultLength).params;
  const MetalPlan plan = PlanMetal(params, DefaultRenderLength);
  const MetalPartials partials = BuildMetalPartials(engine, params, plan);
  ASSERT_EQ(partials.count, 17);
  for (int i = 0; i < partials.count; ++i) {
    const double slot = plan.basePitch + i * plan.spacing;
    // The bounds allow a shift of up to a tenth of the spacing, then a stretch that grows with the
    // square of the frequency. For i = 16 the slot is about 4973 Hz, the shifted value about 5001
    // Hz and the upper limit about 5202 Hz.
    const double shifted = slot + 0.1 * plan.spacing;
    EXPECT_GE(partials.frequency[i], slot) << i;
    EXPECT_LE(partials.frequency[i], shifted + 8e-06 * shifted * shifted) << i;
    EXPECT_LT(partials.frequency[i], HighestMetalFrequency) << i;
    EXPECT_GE(partials.amplitude[i], 0) << i;
  }
  // Single amplitudes may be zero, so this makes sure that the table as a whole isn't silent.
  EXPECT_GT(*std::max_element(partials.amplitude.begin(), partials.amplitude.end()), 0);
}

TEST(MetalExcitation, FollowsTheFallingTimeCurveAndEndsWith256SilentSamples) {
  Engine engine(KindGenerators());
  RawRender(engine, KindElement(Metal, DefaultLength));
  // The excitation is still in effectBuffer after the render, so it can be read back from there.
  const double* excitation = engine.effectBuffer.data();
  EXPECT_EQ(excitation[0], 1.0);
  // Equal neighbours are allowed, but the curve may not rise or reach zero before sample 15620,
  // where the silent end begins.
  for (int j = 1; j < DefaultRenderLength - 256; ++j) {
    ASSERT_LE(excitation[j], excitation[j - 1]) << j;
    ASSERT_GT(excitation[j], 0) << j;
  }
  for (int j = DefaultRenderLength - 256; j < DefaultRenderLength; ++j)
    ASSERT_EQ(excitation[j], 0) << j;
}

TEST(MetalGenerator, SinglePartialIsASineFedWith800TimesTheExcitation) {
  struct Case {
    int32_t pitch;
    double expectedBase;  // hertz before the spread factor
  };
  // p2 = 0 gives a base of about 13 Hz, which a lone partial raises to 55 Hz.
  const Case cases[] = {{110000, 0}, {0, 55}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pitch);
    // Setting p8 to 0 reduces the stack to one partial, so the mix can be compared with a single
    // resonator.
    const SoundElement element = KindElement(Metal, 800, {{8, 0}, {2, c.pitch}});
    Engine engine(KindGenerators());
    const std::vector<double> mix = RawRender(engine, element);
    const MetalPlan plan = PlanMetal(element.params, engine.renderLength);
    ASSERT_EQ(plan.partialCount, 1);
    // An expectedBase of 0 means that the planned base is used unchanged; the other case replaces
    // it with the raised 55 Hz.
    const double base = c.expectedBase != 0 ? c.expectedBase : plan.basePitch;
    const double frequency = base * (1 + (element.params[3] * 0.0833299999999999) * 5e-06);

    // The same partial stepped by hand.
    RandomState random;
    // The start offset must be the first draw after seeding with p1, or every later feeding
    // decision would move.
    SeedRandom(random, element.params[1]);
    const int start = RandomInt(random, 200);
    Resonator partial;
    ResonatorStart(partial, 0, 0, 0, frequency * RadiansPerSampleOfOneHertz, 0.14142, 0.95);
    std::vector<double> expected(mix.size(), 0.0);
    for (int j = start; j < engine.renderLength; ++j) {
      const double excitation = engine.effectBuffer[j];
      // The order of the two conditions matters: a sample with zero excitation must not use up a
      // draw.
      if (excitation != 0 && RandomInt(random, plan.sparsityOdds) == 0) {
        partial.excitation += excitation * 800;
      }
      // The resonator steps on every sample from its start, fed or not, and goes on ringing
      // through the silent end of the excitation.
      expected[j] = StepPartial(partial);
    }
    // The whole vector is compared, so samples before the start and past the render length must be
    // exactly zero.
    ASSERT_EQ(mix, expected);

    // And it sounds at that pitch: count half-periods between the first and last sign change.
    int firstCrossing = -1, lastCrossing = -1, crossings = 0;
    // Counting stops where the excitation ends, so only the fed part of the tone is measured.
    for (int j = start + 1; j < engine.renderLength - 256; ++j) {
      if ((mix[j - 1] < 0) != (mix[j] < 0)) {
        if (firstCrossing < 0)
          firstCrossing = j;
        lastCrossing = j;
        ++crossings;
      }
    }
    // The crossings enclose crossings - 1 half periods, and two of those make a cycle. At 55 Hz a
    // half period is about 401 samples, so the 88200 samples of this element hold roughly 220 of
    // them, enough for the 1% tolerance.
    const double measured = (crossings - 1) / 2.0 / ((lastCrossing - firstCrossing) / 44100.0);
    EXPECT_NEAR(measured, frequency, 0.01 * frequency);
  }
}

// A short render with a falling excitation, ready for RingMetalPartials.
void PrepareExcitation(Engine& engine, int renderLength) {
  engine.renderLength = renderLength;
  engine.writeEnd = renderLength + TailSamples;
  std::fill(engine.mixBuffer.begin(), engine.mixBuffer.end(), 0.0);
  // Must come before BuildMetalExcitation, which is given nothing but the engine. Split 0 and
  // exponent 1 are the falling time curve of the default plan.
  BuildBellCurve(engine.timeCurve, 0, 1);
  BuildMetalExcitation(engine);
}

// Builds a table with equal amplitudes and keeps the order of the list, which decides both
// polarity and the order of draws. It relies on count starting at zero, and the list must fit the
// table.
MetalPartials PartialTable(std::initializer_list<double> frequencies) {
  MetalPartials partials;
  for (double f : frequencies) {
    partials.frequency[partials.count] = f;
    partials.amplitude[partials.count] = 100;
    ++partials.count;
  }
  return partials;
}

TEST(MetalGenerator, PartialsAtOrAbove13750HzAreSilentAndTakeNoDraws) {
  constexpr int renderLength = 3000;
  for (int odds : {0, 30}) {
    SCOPED_TRACE(odds);
    Engine withHigh(KindGenerators()), withoutHigh(KindGenerators());
    PrepareExcitation(withHigh, renderLength);
    PrepareExcitation(withoutHigh, renderLength);
    SeedRandom(withHigh.random, 7);
    SeedRandom(withoutHigh.random, 7);
    // One high partial comes first and one last, and 13750 sits exactly on the limit, so the limit
    // itself must count as too high.
    RingMetalPartials(withHigh, PartialTable({14000, 500, 600, 13750}), odds);
    RingMetalPartials(withoutHigh, PartialTable({500, 600}), odds);
    EXPECT_EQ(withHigh.random.state, withoutHigh.random.state);
    // The skipped first partial shifts the alternating polarity of the others by one place; with
    // the same draws the result is the exact negation.
    for (int j = 0; j < renderLength + TailSamples; ++j) {
      // 500 Hz is at index 1 here and at index 0 in the other table, hence the opposite sign.
      // Silent samples pass because 0.0 equals -0.0.
      ASSERT_EQ(withHigh.mixBuffer[j], -withoutHigh.mixBuffer[j]) << j;
    }
    // Two silent buffers would also be exact negations, so some sound is required.
    EXPECT_TRUE(AnyNonZero(withHigh.mixBuffer));
  }
}

TEST(MetalGenerator, EachPartialDrawsItsStartThenOncePerExcitedSampleEvenWhenAllAreFed) {
  constexpr int renderLength = 3000;
  for (int odds : {0, 30}) {
    SCOPED_TRACE(odds);
    Engine engine(KindGenerators());
    PrepareExcitation(engine, renderLength);
    SeedRandom(engine.random, 11);
    RandomState expected = engine.random;
    RingMetalPartials(engine, PartialTable({500, 700, 900}), odds);
    // The expected count ignores odds: a partial starting at 50 draws once for each nonzero
    // excitation sample from 50 to 2999, whether or not that sample is fed. Skipping the draw when
    // odds is 0 would change the start of the next partial.
    for (int partial = 0; partial < 3; ++partial) {
      const int start = RandomInt(expected, 200);
      for (int j = start; j < renderLength; ++j) {
        if (engine.effectBuffer[j] != 0)
          NextRandom(expected);
      }
    }
    EXPECT_EQ(engine.random.state, expected.state);
  }
}

TEST(MetalGenerator, ElementOfAtMost256SamplesSoundsOnlyThroughTheRattle) {
  // Two time units are 220 samples: the excitation stays all zero.
  Engine engine(KindGenerators());
  // 2 · 110.25 truncates to 220 samples, fewer than the 256 silent ones, so nothing feeds the
  // partials.
  EXPECT_FALSE(AnyNonZero(RawRender(engine, KindElement(Metal, 2))));
  EXPECT_TRUE(AnyNonZero(RawRender(engine, KindElement(Metal, 2, {{10, 100000}}))));
}

TEST(MetalGenerator, RattleAddsToThePartialsWithoutChangingThem) {
  Engine engine(KindGenerators());
  const std::vector<double> plain = RawRender(engine, KindElement(Metal, DefaultLength));
  const std::vector<double> rattled = RawRender(engine, KindElement(Metal, DefaultLength, {{10, 100000}}));
  EXPECT_NE(plain, rattled);
  // The rattle reseeds, so the partials it rides on are those of the plain render.
  Engine partialsOnly(KindGenerators());
  SoundElement element = KindElement(Metal, DefaultLength, {{10, 100000}});
  RawRender(partialsOnly, KindElement(Metal, DefaultLength));
  const MetalPlan plan = PlanMetal(element.params, partialsOnly.renderLength);
  // This engine has already rendered, so the table must come out as in the full render whatever
  // random state was left behind.
  const MetalPartials partials = BuildMetalPartials(partialsOnly, element.params, plan);
  // Adds to the plain partials still in mixBuffer, which makes the sum comparable with the rattled
  // render.
  AddMetalRattle(partialsOnly, element.params, plan, partials);
  for (size_t j = 0; j < plain.size(); ++j)
    ASSERT_EQ(partialsOnly.mixBuffer[j], rattled[j]) << j;
}

TEST(MetalGenerator, RendersAreDeterministicWhateverRanBefore) {
  Engine fresh(KindGenerators()), used(KindGenerators());
  const SoundElement element = KindElement(Metal, DefaultLength, {{13, 200000}});
  const std::vector<double> first = RawRender(fresh, element);
  // A longer render with many partials and a rattle leaves data in the shared buffers beyond the
  // end of the next, shorter element.
  RawRender(used, KindElement(Metal, 800, {{8, 200000}, {10, 200000}}));
  EXPECT_EQ(first, RawRender(used, element));
  // The second repeat follows the same element, so its own leftovers must not matter either.
  EXPECT_EQ(first, RawRender(used, element));
}

TEST(MetalGenerator, DefaultElementSoundsThroughRenderAndMix) {
  Engine engine(KindGenerators());
  const std::vector<int16_t> samples = RenderThroughDocument(engine, KindElement(Metal, DefaultLength));
  EXPECT_EQ(Loudest(samples), 32766);
  EXPECT_TRUE(OutputSounds(engine));
}

// Pinned from the reviewed generator: guards the sound of stored compositions against accidental
// change. A deliberate change of the sound updates these values.
TEST(MetalGenerator, GoldenRenderings) {
  // Both renderings share one engine, so the second hash also depends on the first leaving nothing
  // audible behind.
  Engine engine(KindGenerators());
  EXPECT_EQ(Fnv1a64(RenderThroughDocument(engine, KindElement(Metal, DefaultLength))),
            8852562289262724365ull);
  EXPECT_EQ(Fnv1a64(RenderThroughDocument(engine, KindElement(Metal, DefaultLength, {{10, 100000}}))),
            3378451873145979108ull);
}

}  // namespace
}  // namespace korvane
