// R and M in the editor: new seeds and mutations through the keys, only what they may move, within
// their reach, one undo step each, and never a trace in the engine's own random sequence.
#include <gtest/gtest.h>

#include <algorithm>

#include "document/parameter_file.h"
#include "document/variation.h"
#include "editor/panel.h"
#include "engine/render.h"
#include "session_fixture.h"

namespace korvane {
namespace {

using testing::TestEditor;

class VariationKeysTest : public testing::SessionTest {
 public:
  // A Swing and a Wood, both selected, and an Rv above them that is not. The generators are short, so
  // that the many plays render quickly.
  void SetUp() override {
    SessionTest::SetUp();
    a->Add(Swing, 100, 100);
    a->Add(Wood, 400, 200);
    a->Add(Rv, 600, 20);
    for (int slot = 0; slot < 3; ++slot) {
      a->document.elements[slot].selected = slot < 2;
      if (slot < 2)
        a->document.elements[slot].length = 24;
    }
    a->session.variation = SeedVariation(12345);
    StartHistory(a->session);
  }
};

TEST_F(VariationKeysTest, RGivesEverySelectedGeneratorANewSeedAndPlays) {
  const SoundDocument& d = a->document;
  std::array<ElementParams, 3> before{};
  for (int slot = 0; slot < 3; ++slot)
    before[slot] = d.elements[slot].params;
  for (int press = 0; press < 5; ++press) {
    const int32_t swingSeed = d.elements[0].params[1], woodSeed = d.elements[1].params[1];
    a->playback.calls.clear();
    a->Key(keys::R);
    EXPECT_NE(d.elements[0].params[1], swingSeed);
    EXPECT_NE(d.elements[1].params[1], woodSeed);
    EXPECT_EQ(a->playback.calls, "stop start ");
    EXPECT_FALSE(d.elements[0].needsRender) << "played";
  }
  for (int slot = 0; slot < 3; ++slot) {
    ElementParams expected = before[slot];
    if (slot < 2)
      expected[1] = d.elements[slot].params[1];
    EXPECT_EQ(d.elements[slot].params, expected) << "only the seed moves, and the Rv keeps its own";
  }
  for (int press = 0; press < 5; ++press)
    a->Undo();
  EXPECT_EQ(d.elements[0].params, before[0]);
  EXPECT_FALSE(CanUndo(a->session.history.steps));
}

TEST_F(VariationKeysTest, WithoutASelectionRTakesTheCurrentElementAndWithCtrlNothing) {
  for (SoundElement& element : a->document.elements)
    element.selected = false;
  a->document.CurrentElement = 1;
  const int32_t swingSeed = a->document.elements[0].params[1], woodSeed = a->document.elements[1].params[1];
  a->Key(keys::R);
  EXPECT_EQ(a->document.elements[0].params[1], swingSeed);
  EXPECT_NE(a->document.elements[1].params[1], woodSeed);

  const std::vector<uint8_t> before = a->Saved();
  a->Chord({keys::Ctrl}, keys::R);
  a->Chord({keys::Ctrl}, keys::M);
  EXPECT_EQ(a->Saved(), before);
  a->document.CurrentElement = 2;  // the Rv has no seed of its own to give
  a->Key(keys::R);
  EXPECT_EQ(a->Saved(), before);
  EXPECT_EQ(a->Notice(), "No generator to give a new seed: select one");
}

// Each press moves every visible slider but the volume and the seed by at most the reach; hidden
// parameters, volumes and seeds stay; Shift widens the reach.
TEST_F(VariationKeysTest, MMovesOnlyVisibleSlidersWithinItsReach) {
  const struct {
    bool shift;
    int32_t reach;
  } cases[] = {{false, 16000}, {true, 40000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reach);
    int32_t widest = 0;
    int moved = 0;
    for (int press = 0; press < 8; ++press) {
      std::array<ElementParams, 3> before{};
      for (int slot = 0; slot < 3; ++slot)
        before[slot] = a->document.elements[slot].params;
      if (c.shift) {
        a->Chord({keys::Shift}, keys::M);
      } else {
        a->Key(keys::M);
      }
      for (int slot = 0; slot < 3; ++slot) {
        const SoundElement& element = a->document.elements[slot];
        for (int p = 0; p < ParameterSlots; ++p) {
          const int32_t step = element.params[p] - before[slot][p];
          const bool mutable_ = slot < 2 && p >= 2 && p < VisibleParameterCount(element.kind);
          if (!mutable_) {
            EXPECT_EQ(step, 0) << "slot " << slot << " p" << p;
            continue;
          }
          EXPECT_LE(std::abs(step), c.reach) << "slot " << slot << " p" << p;
          EXPECT_GE(element.params[p], 0);
          EXPECT_LE(element.params[p], ParamMaximum);
          widest = std::max(widest, std::abs(step));
          moved += step != 0;
        }
      }
    }
    EXPECT_GT(moved, 80);
    EXPECT_GT(widest, c.reach * 3 / 4) << "the reach is used";
  }
}

TEST_F(VariationKeysTest, MIsOneUndoStepAndPlays) {
  const std::vector<uint8_t> before = a->Saved();
  a->playback.calls.clear();
  a->Key(keys::M);
  EXPECT_NE(a->Saved(), before);
  EXPECT_EQ(a->playback.calls, "stop start ");
  a->Undo();
  EXPECT_EQ(a->Saved(), before);
}

// A composition rendered with the editor's engine gives the same samples before and after the editor
// drew any number of seeds: the draws never touch the engine's generator.
TEST_F(VariationKeysTest, TheEnginesSoundIsTheSameAfterAnyNumberOfPresses) {
  SoundDocument other;
  AddElement(other, Explosion, 50, 50);
  ApplyKindDefaults(other, 0);
  AddElement(other, Magic, 300, 100);
  ApplyKindDefaults(other, 1);
  auto render = [&] {
    for (int slot = 0; slot < other.count; ++slot)
      other.elements[slot].needsRender = true;
    other.mixStale = true;
    RenderAndMix(other, a->engine);
    return std::vector<int16_t>(a->engine.pcmBuffer.begin(), a->engine.pcmBuffer.begin() + OutputCapacity);
  };
  const std::vector<int16_t> first = render();
  for (int press = 0; press < 3; ++press) {
    a->Key(keys::R);
    a->Key(keys::M);
  }
  EXPECT_EQ(render(), first);
}

// L over a slider locks it: R and M leave it, and the lock stays with its element when the element
// moves to another slot.
TEST_F(VariationKeysTest, LockedSlidersKeepTheirValuesThroughRAndM) {
  SoundDocument& d = a->document;
  for (SoundElement& element : d.elements)
    element.selected = false;
  d.CurrentElement = 0;
  DrawParameterPanel(a->session);
  const auto lockAt = [&](int column) {
    a->MoveTo(testing::SliderX(column), testing::SliderY(100000));
    a->Key(keys::L);
  };
  lockAt(1);
  lockAt(4);
  EXPECT_EQ(d.elements[0].lockedSliders, (1u << 1) | (1u << 4));
  const ElementParams before = d.elements[0].params;
  a->Key(keys::R);
  EXPECT_EQ(d.elements[0].params, before);
  EXPECT_EQ(a->Notice(), "The seed is locked: L on its slider unlocks it");
  for (int press = 0; press < 3; ++press)
    a->Chord({keys::Shift}, keys::M);
  EXPECT_EQ(d.elements[0].params[1], before[1]);
  EXPECT_EQ(d.elements[0].params[4], before[4]);
  EXPECT_NE(d.elements[0].params, before);

  // A second L unlocks; the lock is no part of the file.
  lockAt(1);
  EXPECT_EQ(d.elements[0].lockedSliders, 1u << 4);
  const int32_t seed = d.elements[0].params[1];
  a->Key(keys::R);
  EXPECT_NE(d.elements[0].params[1], seed);
  SoundDocument reread;
  const std::vector<uint8_t> bytes = a->Saved();
  ASSERT_EQ(LoadParameterBytes(reread, bytes.data(), bytes.size(), LoadMode::Replace), LoadResult::Loaded);
  EXPECT_EQ(reread.elements[0].lockedSliders, 0);

  // Deleting the Swing moves the Wood down a slot, with its own lock.
  d.elements[1].lockedSliders = 1u << 3;
  for (int slot = 0; slot < d.count; ++slot)
    d.elements[slot].selected = slot == 0;
  a->Key(keys::Delete);
  ASSERT_EQ(d.elements[0].kind, Wood);
  EXPECT_EQ(d.elements[0].lockedSliders, 1u << 3);
}

// V draws the row and plays its first variant; the keys play the others; K keeps the one heard as one
// undo step, Escape goes back to the original, and an editing key puts the original back first.
TEST_F(VariationKeysTest, TheRowOfVariantsPlaysEachAndKeepsOneAsOneStep) {
  SoundDocument& d = a->document;
  const CompositionParams original = ParamsOf(d);
  a->Key(keys::V);
  const VariantsRowState& row = a->session.interaction.variants;
  ASSERT_TRUE(row.open);
  ASSERT_EQ(row.variants.size(), 4u);
  EXPECT_EQ(row.heard, 1);
  EXPECT_EQ(ParamsOf(d), row.variants[0].params);
  // What plays is the variant's own render.
  EXPECT_TRUE(
      std::equal(row.variants[0].output.begin(), row.variants[0].output.end(), a->engine.pcmBuffer.begin()));
  a->Key(keys::Digit0 + 3);
  EXPECT_EQ(ParamsOf(d), row.variants[2].params);
  a->Key(keys::Left);
  EXPECT_EQ(row.heard, 2);
  a->Key(keys::Left);
  a->Key(keys::Left);
  EXPECT_EQ(ParamsOf(d), original);  // 0: the original
  EXPECT_FALSE(CanUndo(a->session.history.steps));

  a->Key(keys::Right);
  a->Key(keys::Right);
  const CompositionParams kept = ParamsOf(d);
  a->Key(keys::K);
  EXPECT_FALSE(row.open);
  EXPECT_EQ(ParamsOf(d), kept);
  EXPECT_EQ(a->Notice(), "Kept variant 2");
  a->Undo();
  EXPECT_EQ(ParamsOf(d), original);
  EXPECT_FALSE(CanUndo(a->session.history.steps));
  a->Redo();
  EXPECT_EQ(ParamsOf(d), kept);

  // Escape, and a key that edits, both find the document as it was before V.
  for (const int key : {keys::Escape, keys::Delete}) {
    SCOPED_TRACE(key);
    const CompositionParams now = ParamsOf(d);
    const int count = d.count;
    a->Key(keys::V);
    a->Key(keys::Right);
    ASSERT_NE(ParamsOf(d), now);
    a->Key(key);
    EXPECT_FALSE(row.open);
    if (key == keys::Escape) {
      EXPECT_EQ(ParamsOf(d), now);
      EXPECT_EQ(d.count, count);
    } else {
      a->Undo();  // the delete, done on the original
      EXPECT_EQ(ParamsOf(d), now);
    }
  }
}

}  // namespace
}  // namespace korvane
