// Undo and redo through the editor's input: every kind of change is one step, undoing it gives back
// the very file a save wrote before, redoing gives the changed one, and the history keeps its limits.
#include <gtest/gtest.h>
#include <malloc.h>

#include <functional>

#include "editor/panel.h"
#include "engine/render.h"
#include "session_fixture.h"

namespace korvane {
namespace {

using testing::Centre;
using testing::ContentX;
using testing::GlyphY;
using testing::PanelTop;
using testing::SliderX;
using testing::SliderY;
using testing::TestEditor;

void ClickAt(TestEditor& s, Point p) {
  s.Click(p.x, p.y);
}

// What a save writes and under which name: the document as the user keeps it.
struct Kept {
  std::vector<uint8_t> file;
  std::string stem;
  bool operator==(const Kept&) const = default;
};

Kept KeptOf(const TestEditor& s) {
  return {s.Saved(), s.document.stem};
}

class UndoTest : public testing::SessionTest {
 public:
  // A Swing at canvas (100, 100): its block covers canvas x 100 … 243, rows 100 … 109.
  void SetUp() override {
    SessionTest::SetUp();
    a->Add(Swing, 100, 100);
  }
};

struct Change {
  const char* name;
  std::function<void(UndoTest&, TestEditor&)> make;
};

// The block of the first element, in client coordinates.
constexpr int BlockX = ContentX + 150, BlockY = CanvasTop + 105;

const Change Changes[] = {
    {"palette drop",
     [](UndoTest&, TestEditor& s) {
       const Point icon = Centre(s.session, {Control::PaletteIcon, Explosion});
       s.Drag(icon.x, icon.y, ContentX + 400, CanvasTop + 200);
     }},
    {"move", [](UndoTest&, TestEditor& s) { s.Drag(BlockX, BlockY, BlockX + 100, BlockY + 50); }},
    {"resize", [](UndoTest&, TestEditor& s) { s.Drag(ContentX + 242, BlockY, ContentX + 292, BlockY); }},
    {"duplicate",
     [](UndoTest&, TestEditor& s) {
       s.KeyDown(keys::Ctrl);
       s.Drag(BlockX, BlockY, BlockX + 80, BlockY + 60);
       s.KeyUp(keys::Ctrl);
     }},
    {"delete key",
     [](UndoTest&, TestEditor& s) {
       s.Click(BlockX, BlockY);
       s.Key(keys::Delete);
     }},
    {"delete by dragging onto the panel",
     [](UndoTest&, TestEditor& s) { s.Drag(BlockX, BlockY, BlockX, 400); }},
    {"mute", [](UndoTest&, TestEditor& s) { s.Click(BlockX, BlockY, RightButton); }},
    {"slider drag",
     [](UndoTest&, TestEditor& s) { s.Drag(SliderX(3), SliderY(110000), SliderX(3), SliderY(40000)); }},
    {"glyph reset", [](UndoTest&, TestEditor& s) { s.Click(SliderX(3), GlyphY()); }},
    {"keypad set",
     [](UndoTest&, TestEditor& s) {
       ClickAt(s, Centre(s.session, {Control::ValueLabel, 3}));
       ClickAt(s, Centre(s.session, {Control::KeypadKey, 5}));
       ClickAt(s, Centre(s.session, {Control::KeypadKey, KeypadSetKey}));
     }},
    {"replace load",
     [](UndoTest& t, TestEditor& s) {
       s.Drop(t.WriteFile("other.krva", {{Wood, 300, 40}, {Metal, 500, 200}}), 10, 600);
     }},
    {"merge",
     [](UndoTest& t, TestEditor& s) {
       s.Drop(t.WriteFile("other.krva", {{Wood, 300, 40}}), 400, 200);
     }},
    {"wav import", [](UndoTest& t, TestEditor& s) { s.Drop(t.Corpus("16bit-stereo-44100.wav"), 400, 200); }},
    {"paste",
     [](UndoTest& t, TestEditor& s) {
       auto other = t.NewSession();
       other->Add(Magic, 20, 250);
       other->Chord({keys::Ctrl}, keys::C);
       s.Chord({keys::Ctrl}, keys::V);
     }},
    {"a failed load renames the document",
     [](UndoTest& t, TestEditor& s) { s.Drop(t.Path("missing.krva"), 10, 600); }},
};

TEST_F(UndoTest, EveryChangeIsOneStepThatUndoAndRedoTakeBackAndGiveAgain) {
  for (const Change& change : Changes) {
    SCOPED_TRACE(change.name);
    a = NewSession();
    a->Add(Swing, 100, 100);
    const Kept before = KeptOf(*a);

    change.make(*this, *a);
    const Kept after = KeptOf(*a);
    ASSERT_NE(after, before);
    EXPECT_TRUE(CanUndo(a->session.history.steps));

    RenderAndMix(a->document, a->engine);
    a->Undo();
    EXPECT_EQ(KeptOf(*a), before);
    EXPECT_TRUE(a->document.mixStale);
    EXPECT_FALSE(CanUndo(a->session.history.steps)) << "more than one step";

    a->Redo();
    EXPECT_EQ(KeptOf(*a), after);
    EXPECT_FALSE(CanRedo(a->session.history.steps));
  }
}

TEST_F(UndoTest, TheNameInTheTitleFollowsTheUndoOfALoad) {
  const std::string first = a->document.stem;
  a->Drop(WriteFile("sword.krva", {{Swing, 50, 50}}), 10, 600);
  EXPECT_EQ(a->text.lastText, DocumentNameText(Path("sword")));
  a->Undo();
  EXPECT_EQ(a->document.stem, first);
  // What sword.krva holds is no longer the document: its name is marked unsaved.
  EXPECT_EQ(a->text.lastText, DocumentNameText(first) + " *");
  a->Redo();
  EXPECT_EQ(a->text.lastText, DocumentNameText(Path("sword")));
}

TEST_F(UndoTest, ANewChangeAfterAnUndoDropsTheStepsThatWereUndone) {
  const Kept start = KeptOf(*a);
  a->Click(SliderX(3), SliderY(50000));
  const Kept first = KeptOf(*a);
  a->Click(SliderX(4), SliderY(60000));
  a->Undo();
  EXPECT_EQ(KeptOf(*a), first);
  a->Click(SliderX(5), SliderY(70000));
  const Kept other = KeptOf(*a);
  a->Redo();
  EXPECT_EQ(KeptOf(*a), other) << "the undone step came back";
  EXPECT_EQ(a->Notice(), "Nothing to redo");
  a->Undo();
  EXPECT_EQ(KeptOf(*a), first);
  a->Undo();
  EXPECT_EQ(KeptOf(*a), start);
  a->Undo();
  EXPECT_EQ(a->Notice(), "Nothing to undo");
}

TEST_F(UndoTest, SelectingAndPlayingAreNoSteps) {
  a->Click(BlockX, BlockY);
  a->ClickCanvas(600, 20);
  a->Key(keys::Enter);
  a->Key(keys::S);
  EXPECT_FALSE(CanUndo(a->session.history.steps));
}

TEST_F(UndoTest, UndoWaitsWhileAButtonIsHeld) {
  a->Press(SliderX(3), SliderY(110000));
  a->MoveTo(SliderX(3), SliderY(40000));
  a->Undo();
  EXPECT_EQ(a->document.elements[0].params[3], 40000);
  a->Release();
  a->Undo();
  EXPECT_EQ(a->document.elements[0].params[3], 110000);
}

TEST_F(UndoTest, TheSelectionComesBackWithTheStep) {
  a->Add(Wood, 400, 200);  // selected and current
  a->Click(BlockX, BlockY);
  EXPECT_EQ(a->document.CurrentElement, 0);
  a->Click(SliderX(3), SliderY(50000));
  a->Undo();
  // The panel shows the element whose parameter came back.
  EXPECT_EQ(a->document.CurrentElement, 0);
  EXPECT_TRUE(a->document.elements[0].selected);
  EXPECT_FALSE(a->document.elements[1].selected);
  EXPECT_EQ(a->document.elements[0].params[3], 110000);
}

// Undoing a deletion brings the rendered sound back with its element: nothing renders again, and the
// next play gives the very samples the last one did.
TEST_F(UndoTest, UndoingADeletionKeepsTheRenderingsAndTheSound) {
  a->Add(Wood, 400, 200);
  a->Add(Metal, 600, 40);
  a->Key(keys::Enter);
  const std::vector<int16_t> played(a->engine.pcmBuffer.begin(),
                                    a->engine.pcmBuffer.begin() + OutputCapacity);

  a->Click(BlockX, BlockY);
  a->Key(keys::Delete);
  ASSERT_EQ(a->document.count, 2);
  a->Key(keys::Enter);
  a->Undo();
  ASSERT_EQ(a->document.count, 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(a->document.elements[i].needsRender) << i;
  a->Key(keys::Enter);
  EXPECT_TRUE(std::equal(played.begin(), played.end(), a->engine.pcmBuffer.begin()));
}

// The deleted element's buffer is where the next import writes its samples: undoing back to the
// element renders it again instead of playing the sample in its place.
TEST_F(UndoTest, ABufferWrittenSinceItsRenderingIsRenderedAgain) {
  a->Add(Wood, 400, 200);
  a->Key(keys::Enter);
  const std::vector<int16_t> played(a->engine.pcmBuffer.begin(),
                                    a->engine.pcmBuffer.begin() + OutputCapacity);
  a->Click(BlockX, BlockY);
  a->Key(keys::Delete);
  a->Drop(Corpus("16bit-mono-44100.wav"), 10, 600);
  ASSERT_EQ(a->document.count, 2);
  a->Undo();
  a->Undo();
  ASSERT_EQ(a->document.count, 2);
  EXPECT_EQ(a->document.elements[0].kind, Swing);
  EXPECT_TRUE(a->document.elements[0].needsRender);
  a->Key(keys::Enter);
  EXPECT_TRUE(std::equal(played.begin(), played.end(), a->engine.pcmBuffer.begin()));
}

TEST_F(UndoTest, TheOldestStepsGoPastTheStepLimit) {
  for (int i = 0; i < MaxUndoSteps + 20; ++i)
    a->Click(SliderX(3), SliderY(i % 2 ? 50000 : 60000));
  int undone = 0;
  while (CanUndo(a->session.history.steps)) {
    a->Undo();
    ++undone;
  }
  EXPECT_EQ(undone, MaxUndoSteps);
  // Where undoing stops is the state after the 20th click, not the start.
  EXPECT_EQ(a->document.elements[0].params[3], 50000);
}

// Three samples of two seconds each and 200 slider steps: every step can be undone, and the history
// holds each sample once, not once per step.
TEST_F(UndoTest, TwoHundredStepsOfThreeFullSamplesStayWithinTheBudget) {
  a = NewSession();
  for (int slot = 0; slot < MaxElements; ++slot) {
    AddElement(a->document, Sample, 100 * slot, 50 + 80 * slot);
    SoundElement& element = a->document.elements[slot];
    for (int i = 0; i < ElementBufferLength; ++i)
      element.samples[i] = static_cast<int16_t>((i * (slot + 3)) % 20000 - 10000);
    element.params[1] = 100000;
    element.params[3] = OutputCapacity;
  }
  StartHistory(a->session);
  const Kept start = KeptOf(*a);
  // AddressSanitizer's allocator is not the C library's, whose figures mallinfo2 gives: unread there.
  [[maybe_unused]] const struct mallinfo2 heapBefore = mallinfo2();

  for (int i = 0; i < 200; ++i)
    a->Click(SliderX(0), SliderY(i % 2 ? 50000 : 150000));
  [[maybe_unused]] const struct mallinfo2 heapAfter = mallinfo2();
  EXPECT_LT(HistoryBytes(a->session.history.steps), std::size_t{4} << 20);
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_LT(heapAfter.uordblks - heapBefore.uordblks, UndoMemoryBudget);
#endif

  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(CanUndo(a->session.history.steps)) << i;
    a->Undo();
  }
  EXPECT_EQ(KeptOf(*a), start);
}

}  // namespace
}  // namespace korvane
