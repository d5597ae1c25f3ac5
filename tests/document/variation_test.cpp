/*
 * Checks how sound elements are varied, by nudging their sliders or redrawing their seed, and that
 * doing so uses a random stream of its own. A helper builds the same fresh element for every draw,
 * so a difference from the untouched copy is the variation's work. Streams start from fixed seeds
 * and run on from call to call, which keeps the tests repeatable although they judge the spread of
 * many draws. The last test renders one document before and after a long run of draws to show that
 * the engine's own generator stays where it was.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "document/kinds.h"
#include "document/variation.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "generators/generators.h"

namespace korvane {
namespace {

SoundElement ElementOfKind(int kind) {
  SoundElement element;
  element.kind = static_cast<uint8_t>(kind);
  element.params[0] = 170000;
  ApplyKindDefaults(element);
  // A kind-0 element's hidden p3 is its sample count: mutation must never touch it.
  if (kind == Sample) {
    element.params[1] = 100000;
    element.params[3] = 1234;
  }
  return element;
}

// Which slots a mutation may move, by kind: the visible sliders less the volume and the seed.
struct MutableSlots {
  int kind;
  // Kept in ascending order, because the list is compared with one read out of a std::set.
  std::vector<int> slots;
};
const MutableSlots MutableTable[] = {
    {Sample, {1}},
    {Swing, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    {Explosion, {2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {Magic, {2, 3, 4, 5}},
    {Wood, {2, 3, 4, 5, 6, 7}},
    {Metal, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
    {Electric, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
    {Fire, {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    {Vol, {1, 2, 3}},
    {Rv, {0, 2}},
    {Eq, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
};

TEST(Variation, MutationMovesOnlyVisibleSlidersOtherThanVolumeAndSeedWithinItsReach) {
  constexpr double Percent = 8;
  constexpr int Reach = 16000;  // 8 % of 200000
  // One stream runs through all the rows, so adding or reordering rows changes the draws that
  // later kinds get.
  VariationRandom random = SeedVariation(7);
  for (const MutableSlots& row : MutableTable) {
    SCOPED_TRACE(row.kind);
    const SoundElement original = ElementOfKind(row.kind);
    std::set<int> moved, raised, lowered;
    for (int draw = 0; draw < 200; ++draw) {
      // Starting afresh keeps each draw one step away from the original; steps piled onto one
      // element could drift past Reach.
      SoundElement element = ElementOfKind(row.kind);
      MutateElement(element, random, Percent);
      EXPECT_TRUE(element.needsRender);
      for (int slot = 0; slot < ParameterSlots; ++slot) {
        const int32_t before = original.params[slot], after = element.params[slot];
        EXPECT_GE(after, 0);
        EXPECT_LE(after, ParamMaximum);
        EXPECT_LE(std::abs(after - before), Reach) << "slot " << slot;
        if (after != before)
          moved.insert(slot);
        if (after > before)
          raised.insert(slot);
        if (after < before)
          lowered.insert(slot);
      }
    }
    // Equality catches both mistakes: a slot that moved without being listed, and a listed slot
    // that stood still through all 200 draws.
    EXPECT_EQ(std::vector<int>(moved.begin(), moved.end()), row.slots);
    // Both ways, wherever the slider is not at an end of its range.
    for (int slot : row.slots) {
      if (original.params[slot] < ParamMaximum) {
        EXPECT_TRUE(raised.count(slot)) << "slot " << slot;
      }
      if (original.params[slot] > 0) {
        EXPECT_TRUE(lowered.count(slot)) << "slot " << slot;
      }
    }
  }
}

TEST(Variation, MutationClampsAtBothEndsOfTheRange) {
  VariationRandom random = SeedVariation(1);
  std::set<int32_t> seenAtTop, seenAtBottom;
  for (int draw = 0; draw < 100; ++draw) {
    SoundElement element = ElementOfKind(Wood);
    element.params[2] = ParamMaximum;
    element.params[3] = 0;
    // A reach of 20 % is 40000, so slot 2 can land between 160000 and 200000 and slot 3 between 0
    // and 40000.
    MutateElement(element, random, 20);
    seenAtTop.insert(element.params[2]);
    seenAtBottom.insert(element.params[3]);
    EXPECT_GE(element.params[2], ParamMaximum - 40000);
    EXPECT_LE(element.params[3], 40000);
  }
  EXPECT_TRUE(seenAtTop.count(ParamMaximum));  // the draws past the end stop there
  EXPECT_TRUE(seenAtBottom.count(0));
  // Stopping at the end must not pin the slider there: draws that point inward still have to give
  // many different values.
  EXPECT_GT(seenAtTop.size(), 10u);
}

TEST(Variation, ReseedingChangesOnlyTheSeedOfGenerators) {
  VariationRandom random = SeedVariation(3);
  for (int kind = 0; kind < KindCount; ++kind) {
    SCOPED_TRACE(kind);
    SoundElement element = ElementOfKind(kind);
    const ElementParams before = element.params;
    const bool reseeded = ReseedElement(element, random);
    // The return value and the render flag must agree: a kind without a seed reports false and is
    // not marked for rendering.
    EXPECT_EQ(reseeded, IsGeneratorKind(kind));
    EXPECT_EQ(element.needsRender, IsGeneratorKind(kind));
    for (int slot = 0; slot < ParameterSlots; ++slot) {
      // Slot 1 is the seed in generator kinds only. In a Sample it is an ordinary slider, so it
      // has to keep its value there.
      if (slot == 1 && reseeded) {
        EXPECT_NE(element.params[1], before[1]);
        EXPECT_GE(element.params[1], 0);
        EXPECT_LE(element.params[1], ParamMaximum);
      } else {
        EXPECT_EQ(element.params[slot], before[slot]) << "slot " << slot;
      }
    }
  }
}

TEST(Variation, TheSameSeedDrawsTheSameVariationsAndADifferentOneOthers) {
  // Collects every slot of 16 elements. Reseeding and mutating draw from the same stream, so one
  // extra number taken by either shifts all that follows.
  auto seeds = [](uint64_t seed) {
    VariationRandom random = SeedVariation(seed);
    std::vector<int32_t> drawn;
    for (int i = 0; i < 16; ++i) {
      SoundElement element = ElementOfKind(Swing);
      ReseedElement(element, random);
      MutateElement(element, random, 20);
      drawn.insert(drawn.end(), element.params.begin(), element.params.end());
    }
    return drawn;
  };
  EXPECT_EQ(seeds(42), seeds(42));
  EXPECT_NE(seeds(42), seeds(43));
}

TEST(Variation, DrawingVariationsLeavesTheEnginesGeneratorAlone) {
  // Marks everything as stale first; otherwise the second call could reuse the earlier result and
  // the comparison would prove nothing.
  auto render = [](SoundDocument& document, Engine& engine) {
    for (int i = 0; i < document.count; ++i)
      document.elements[i].needsRender = true;
    document.mixStale = true;
    RenderAndMix(document, engine);
    return std::vector<int16_t>(engine.pcmBuffer.begin(), engine.pcmBuffer.begin() + OutputCapacity);
  };
  SoundDocument document;
  AddElement(document, Magic, 0, 100);
  ApplyKindDefaults(document, 0);
  document.elements[0].length = 40;
  Engine engine(KindGenerators());
  const std::vector<int16_t> first = render(document, engine);

  // Many variations drawn elsewhere, between two renders of the same document.
  VariationRandom random = SeedVariation(99);
  // Copied after the first render, so what that render drew is already counted and only the loop
  // below could make a difference.
  const RandomState engineRandom = engine.random;
  for (int i = 0; i < 1000; ++i) {
    SoundElement other = ElementOfKind(Fire);
    ReseedElement(other, random);
    MutateElement(other, random, 20);
  }
  EXPECT_EQ(engine.random.state, engineRandom.state);
  EXPECT_EQ(render(document, engine), first);
}

}  // namespace
}  // namespace korvane
