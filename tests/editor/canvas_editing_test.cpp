// Selecting, muting, moving and resizing blocks on the canvas with the mouse.
#include <gtest/gtest.h>

#include "editor/greys.h"
#include "mouse_fixture.h"

namespace korvane {
namespace {

using CanvasEditingTest = testing::MouseTest;

// A block's press point: its left end, on its middle row.
constexpr int Grab = 5;

// The probes at y = 54 and y = 154 sit four rows below each block's top, on its left edge column,
// where the colour tells a selected block from an unselected one.
TEST_F(CanvasEditingTest, ClicksPickTheCurrentElementAndBuildTheSelection) {
  const int swing = AddWithDefaults(Swing, 100, 50);   // row 55
  const int magic = AddWithDefaults(Magic, 400, 150);  // row 155

  ClickCanvas(100 + Grab, 55);
  EXPECT_EQ(Selection(), (std::vector<bool>{true, false}));
  EXPECT_EQ(document.CurrentElement, swing);
  EXPECT_EQ(ShownOnCanvas(100, 54), Edge(Swing, true));
  EXPECT_EQ(ShownOnCanvas(400, 154), Edge(Magic, false));

  // Shift adds the pressed block to the selection instead of replacing it, and the block pressed
  // last becomes the current element.
  KeyDown(keys::Shift);
  ClickCanvas(400 + Grab, 155);
  KeyUp(keys::Shift);
  EXPECT_EQ(Selection(), (std::vector<bool>{true, true}));
  EXPECT_EQ(document.CurrentElement, magic);

  // A press on a member keeps the group, so dragging it by any block moves them all.
  DragOnCanvas(100 + Grab, 55, 140 + Grab, 75);
  // The drag covers 40 columns and 20 rows, and both blocks shift by exactly that: Swing from
  // (100, 55) to (140, 75), Magic from (400, 155) to (440, 175). Only the current element changes,
  // to the block that was pressed.
  EXPECT_EQ(Selection(), (std::vector<bool>{true, true}));
  EXPECT_EQ(document.CurrentElement, swing);
  EXPECT_EQ(document.elements[swing].start, 140);
  EXPECT_EQ(document.elements[swing].row, 75);
  EXPECT_EQ(document.elements[magic].start, 440);
  EXPECT_EQ(document.elements[magic].row, 175);
  EXPECT_EQ(document.order[0], magic);  // lowest on the canvas, processed first

  // A click on empty canvas keeps only the current element selected.
  ClickCanvas(700, 20);
  EXPECT_EQ(Selection(), (std::vector<bool>{true, false}));
  EXPECT_EQ(document.CurrentElement, swing);
  EXPECT_EQ(ShownOnCanvas(440, 174), Edge(Magic, false));
}

// A block also answers to presses 3 rows above it and 4 rows below it. Row 108 lies in the upper
// block's margin (107 … 109) and row 111 in the lower block's (110 … 113), yet each goes to the
// block whose own rows contain it. Rows 96 and 124 are one past the outer margins and hit nothing.
TEST_F(CanvasEditingTest, ABlocksOwnRowsWinOverTheMarginOfTheBlockDrawnAfterIt) {
  const int lower = AddWithDefaults(Swing, 100, 100);  // rows 100 … 109
  const int upper = AddWithDefaults(Wood, 100, 110);   // rows 110 … 119, drawn later
  const struct {
    int y;
    int picked;
  } presses[] = {{108, lower}, {111, upper}, {97, lower}, {123, upper}, {96, -1}, {124, -1}};
  for (const auto& p : presses) {
    SCOPED_TRACE(p.y);
    ClickCanvas(150, p.y);
    if (p.picked < 0) {
      // The order of the table matters here: both misses come after the press at 123, which made
      // the upper block current, so that is the one left selected.
      EXPECT_EQ(Selection(), (std::vector<bool>{false, true}));  // empty canvas: the current one stays
    } else {
      EXPECT_EQ(document.CurrentElement, p.picked);
      EXPECT_EQ(Selection(), (std::vector<bool>{p.picked == lower, p.picked == upper}));
    }
  }
  // The ends reach 4 pixels left and 6 right of a block.
  ClickCanvas(96, 104);
  EXPECT_EQ(document.CurrentElement, lower);
  // The block is 144 long and its last column is 243, so 250 is the last column that still hits
  // it.
  ClickCanvas(250, 114);
  EXPECT_EQ(document.CurrentElement, upper);
  ClickCanvas(251, 104);
  // Row 104 belongs to the lower block, so a hit at column 251 would have made that one current.
  // The upper one staying current shows the miss.
  EXPECT_EQ(document.CurrentElement, upper);
}

// A drag moves the block by the pointer's travel from the press point, then limits the result to
// starts 0 … 780 and rows 6 … 266. Dragging to x = 799 travels 494, which would put the start at
// 794, and it ends at 780. Dragging to y = 0 would give row 0, and it ends at 6.
TEST_F(CanvasEditingTest, MovesWaitForThirteenPixelsAndStayInsideTheCanvas) {
  const struct {
    const char* what;
    int toX, toY;  // canvas point the block is dragged to, pressed at (305, 105)
    bool shift;
    int start, row;
  } cases[] = {
      {"12 right is still a click", 317, 105, false, 300, 105},
      {"13 right moves the full 13", 318, 105, false, 313, 105},
      {"12 down", 305, 117, false, 300, 105},
      {"13 up", 305, 92, false, 300, 92},
      {"past the left edge", 0, 105, false, 0, 105},
      {"past the right edge", 799, 105, false, 780, 105},
      {"above the top row", 305, 0, false, 300, 6},
      {"below the bottom row", 305, 269, false, 300, 266},
      {"Shift: only the row", 345, 140, true, 300, 140},
      {"Shift: rows still limited", 600, 269, true, 300, 266},
  };
  const int slot = AddWithDefaults(Swing, 300, 100);  // row 105: the block's rows are 100 … 109
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    document.elements[slot].start = 300;
    document.elements[slot].row = 105;
    // Both flags are cleared so that the checks below see what the drag itself sets. The element
    // is changed directly, not through the editor, so the canvas has to be composed again before
    // the press.
    document.elements[slot].needsRender = false;
    document.mixStale = false;
    ComposeCanvas(session);
    if (c.shift)
      KeyDown(keys::Shift);
    DragOnCanvas(300 + Grab, 105, c.toX, c.toY);
    if (c.shift)
      KeyUp(keys::Shift);
    const SoundElement& e = document.elements[slot];
    EXPECT_EQ(e.start, c.start);
    EXPECT_EQ(e.row, c.row);
    EXPECT_FALSE(e.needsRender);  // positions are applied when mixing
    // This holds for the 12-pixel cases too: a press that moves nothing still leaves the mix
    // stale.
    EXPECT_TRUE(document.mixStale);
    // The block's top row is its stored row less 5, and the probe is four rows below that.
    EXPECT_EQ(ShownOnCanvas(c.start, c.row - 5 + 4), Edge(Swing, true));
    // The old place is checked only when the start changed. After a purely vertical move the block
    // still covers column 300 and may overlap its old rows.
    if (c.start != 300) {
      EXPECT_EQ(ShownOnCanvas(300, 104), greys::Canvas);
    }
  }
}

TEST_F(CanvasEditingTest, BlockStaysWhereItWasLastPlacedWhileThePointerIsOffTheCanvas) {
  const int slot = AddWithDefaults(Swing, 300, 100);
  PressCanvas(300 + Grab, 105);
  MoveOnCanvas(400 + Grab, 105);
  // These moves go straight to the editor in window coordinates, so the fixture's own pointer
  // position is set by hand before the release.
  EditorMove(session, 860, 200);  // right of the canvas
  EditorMove(session, 860, 300);
  lastX = 860;
  lastY = 300;
  Release();
  // Letting go outside the canvas neither removes the block nor carries it further than the last
  // move on the canvas, 100 pixels right.
  EXPECT_EQ(document.count, 1);
  EXPECT_EQ(document.elements[slot].start, 400);
  EXPECT_EQ(document.elements[slot].row, 105);
}

// The four bands span the same rectangle, 80 … 420 × 30 … 170, from each of its corners. Swing
// lies wholly inside, while Magic reaches in by only its first columns from 400 on, so touching
// the band is enough to be selected. Wood, from row 240 down, stays out.
TEST_F(CanvasEditingTest, BandSelectsTheSameBlocksDrawnInAnyDirection) {
  AddWithDefaults(Swing, 100, 50);   // blocks 100 … 243 × 50 … 59
  AddWithDefaults(Magic, 400, 150);  // 400 … 543 × 150 … 159
  AddWithDefaults(Wood, 600, 240);   // 600 … 743 × 240 … 249
  const struct {
    int fromX, fromY, toX, toY;
  } bands[] = {{80, 30, 420, 170}, {420, 170, 80, 30}, {80, 170, 420, 30}, {420, 30, 80, 170}};
  for (const auto& b : bands) {
    SCOPED_TRACE(::testing::Message() << b.fromX << "," << b.fromY << " to " << b.toX << "," << b.toY);
    // Each round starts from a selection the band must replace, so a result left over from the
    // round before can't pass.
    ClickCanvas(600 + Grab, 245);  // Wood alone
    PressCanvas(b.fromX, b.fromY);
    MoveOnCanvas(b.toX, b.toY);
    EXPECT_EQ(ShownOnCanvas(81, 30), greys::KeyFace);  // the band's dotted top edge
    EXPECT_EQ(ShownOnCanvas(419, 170), greys::KeyFace);
    Release();
    EXPECT_EQ(Selection(), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(document.CurrentElement, 1);  // the highest element inside the band
    // The release has to wipe the outline as well as change the selection.
    EXPECT_EQ(ShownOnCanvas(81, 30), greys::Canvas);
    EXPECT_EQ(ShownOnCanvas(100, 54), Edge(Swing, true));
    EXPECT_EQ(ShownOnCanvas(600, 244), Edge(Wood, false));
  }

  // With Shift the band only adds; one that grows by 12 pixels never starts.
  ClickCanvas(600 + Grab, 245);
  KeyDown(keys::Shift);
  DragOnCanvas(80, 30, 260, 70);
  EXPECT_EQ(Selection(), (std::vector<bool>{true, false, true}));
  // Only Swing lies in this band, yet Wood stays current.
  EXPECT_EQ(document.CurrentElement, 2);
  KeyUp(keys::Shift);
  // A drag of 12 pixels each way counts as a click on empty canvas, which reduces the selection to
  // the current element.
  DragOnCanvas(380, 140, 392, 152);
  EXPECT_EQ(Selection(), (std::vector<bool>{false, false, true}));
}

TEST_F(CanvasEditingTest, CtrlMoveShowsTheCopyAndLeavesItWhereItWasLetGo) {
  const int source = AddWithDefaults(Swing, 100, 50);
  KeyDown(keys::Ctrl);
  PressCanvas(100 + Grab, 55);
  MoveOnCanvas(300 + Grab, 155);
  // The copy can already be hit while the button is down, before the release settles it.
  EXPECT_EQ(session.view.hitList.count, 2);
  EXPECT_EQ(ShownOnCanvas(100, 54), Edge(Swing, true));  // the preview where it was
  EXPECT_EQ(ShownOnCanvas(300, 154), Edge(Swing, true));
  Release();
  KeyUp(keys::Ctrl);

  // The checks below read slot 1, so they make sense only if the copy exists.
  ASSERT_EQ(document.count, 2);
  const SoundElement &original = document.elements[source], &copy = document.elements[1];
  EXPECT_EQ(original.start, 100);
  EXPECT_EQ(original.row, 55);
  EXPECT_EQ(copy.start, 300);
  EXPECT_EQ(copy.row, 155);
  EXPECT_EQ(copy.params, original.params);
  EXPECT_EQ(Selection(), (std::vector<bool>{false, true}));
  EXPECT_EQ(document.CurrentElement, 1);
  EXPECT_EQ(session.view.hitList.count, 2);
  EXPECT_EQ(ShownOnCanvas(100, 54), Edge(Swing, false));
  EXPECT_EQ(ShownOnCanvas(300, 154), Edge(Swing, true));
  EXPECT_EQ(ShownOnCanvas(50, 2), greys::Canvas);  // no preview left over at the empty slot's place
  // The copy at row 155 is lower on the canvas than the original at row 55, so it comes first in
  // the processing order.
  EXPECT_EQ(document.order[0], 1);
}

TEST_F(CanvasEditingTest, RightClickTogglesTheMuteMarkWithoutTouchingTheSelection) {
  const int swing = AddWithDefaults(Swing, 100, 50);
  const int fire = AddWithDefaults(Fire, 400, 150);
  KeyDown(keys::Shift);
  ClickCanvas(100 + Grab, 55);
  KeyUp(keys::Shift);
  ASSERT_EQ(Selection(), (std::vector<bool>{true, true}));
  // The expected colour is read from the mute image itself, so the test doesn't depend on how the
  // mark is drawn.
  const Colour mark =
      GetPixel(session.view.sheets.glyphAtlas, glyphs::MuteImage.x + 3, glyphs::MuteImage.y + 3);

  // Both blocks are selected, but without a modifier key only the clicked one is toggled.
  ClickCanvas(400 + Grab, 155, RightButton);
  EXPECT_EQ(document.elements[fire].muted, 1);
  EXPECT_EQ(document.elements[swing].muted, 0);
  EXPECT_EQ(Selection(), (std::vector<bool>{true, true}));
  EXPECT_EQ(document.CurrentElement, swing);
  EXPECT_EQ(ShownOnCanvas(400, 150), mark);
  EXPECT_EQ(ShownOnCanvas(100, 50), Edge(Swing, true, 0));

  ClickCanvas(400 + Grab, 155, RightButton);
  EXPECT_EQ(document.elements[fire].muted, 0);
  // With Shift or Ctrl every selected block takes the clicked block's new state.
  KeyDown(keys::Shift);
  // Swing goes from 0 to 1 and Fire follows. The Ctrl click further down is on Fire, which goes
  // from 1 to 0 and takes Swing with it.
  ClickCanvas(100 + Grab, 55, RightButton);
  KeyUp(keys::Shift);
  EXPECT_EQ(document.elements[swing].muted, 1);
  EXPECT_EQ(document.elements[fire].muted, 1);
  EXPECT_EQ(ShownOnCanvas(100, 50), mark);
  EXPECT_EQ(ShownOnCanvas(400, 150), mark);
  KeyDown(keys::Ctrl);
  ClickCanvas(400 + Grab, 155, RightButton);
  KeyUp(keys::Ctrl);
  EXPECT_EQ(document.elements[swing].muted, 0);
  EXPECT_EQ(document.elements[fire].muted, 0);
  EXPECT_EQ(ShownOnCanvas(100, 50), Edge(Swing, true, 0));

  // A right press on nothing, and a press with both buttons held, change nothing.
  ClickCanvas(700, 250, RightButton);
  PressCanvas(100 + Grab, 55);
  PressCanvas(100 + Grab, 55, RightButton);
  EXPECT_EQ(document.elements[swing].muted, 0);
  Release(RightButton);
  Release();
  EXPECT_EQ(Selection(), (std::vector<bool>{true, true}));
}

// The grip runs from 5 columns before the block's end to 6 after it, where the end is the first
// column past the block. A press at -6 is on the body and moves the block. Kinds without a grip
// move even when pressed at the end.
TEST_F(CanvasEditingTest, GripAtTheRightEndResizesKindsThatHaveALength) {
  const struct {
    int kind;
    int fromEnd;  // press point relative to the block's right end
    bool resizes;
  } cases[] = {
      {Swing, -5, true},   {Swing, 6, true}, {Swing, -6, false}, {Vol, -5, true},
      {Sample, -5, false}, {Eq, -5, false},  {Eq, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " at " << c.fromEnd);
    document = SoundDocument{};
    // Assigning a new document also replaces its notices pointer, so it has to be attached to the
    // session again.
    document.notices = &session.notices;
    const int slot = AddWithDefaults(c.kind, 300, 100);
    document.elements[slot].needsRender = false;
    const int length = document.elements[slot].length, end = 300 + length;
    DragOnCanvas(end + c.fromEnd, 105, end + c.fromEnd + 30, 105);
    const SoundElement& e = document.elements[slot];
    if (c.resizes) {
      EXPECT_EQ(e.start, 300);
      // For Swing, 144 long from 300, the press is at 439 and the release at 469, giving a length
      // of 174. Its last column is then 473, and 474 is bare canvas.
      EXPECT_EQ(e.length, length + 30);
      EXPECT_TRUE(e.needsRender);
      EXPECT_EQ(ShownOnCanvas(end + 29, 104), Body(c.kind, true));
      EXPECT_EQ(ShownOnCanvas(end + 30, 104), greys::Canvas);
    } else {
      EXPECT_EQ(e.start, 330);
      EXPECT_EQ(e.length, length);
      // A move leaves the element's rendered sound valid, while a new length means rendering it
      // again.
      EXPECT_FALSE(e.needsRender);
    }
  }
}

// Dragging from 439 to 0 would give 144 - 439 = -295, which is held at 1. Dragging from 139 to 799
// would give 144 + 660 = 804, which is held at 800.
TEST_F(CanvasEditingTest, ResizedLengthStaysWithinOneAndTheWholeOutput) {
  const int slot = AddWithDefaults(Swing, 300, 100);  // ends at 444
  DragOnCanvas(444 - 5, 105, 0, 105);
  EXPECT_EQ(document.elements[slot].length, 1);
  document.elements[slot].start = 0;
  document.elements[slot].length = 144;
  ComposeCanvas(session);
  DragOnCanvas(144 - 5, 105, 799, 105);
  EXPECT_EQ(document.elements[slot].length, 800);
}

TEST_F(CanvasEditingTest, ResizeWithShiftGivesEverySelectedResizableElementTheLength) {
  const int swing = AddWithDefaults(Swing, 100, 50);
  const int vol = AddWithDefaults(Vol, 300, 150);
  const int eq = AddWithDefaults(Eq, 500, 250);
  // A length unlike Swing's makes it visible whether the resize reached this element.
  document.elements[vol].length = 60;
  for (SoundElement& e : document.elements)
    e.selected = true;
  ComposeCanvas(session);

  DragOnCanvas(244 - 5, 55, 244 + 15, 55);  // without Shift: only the pressed block
  EXPECT_EQ(document.elements[swing].length, 164);
  EXPECT_EQ(document.elements[vol].length, 60);

  KeyDown(keys::Shift);
  // Six pixels are enough here: a resize doesn't wait for the 13 pixels a move needs.
  DragOnCanvas(264 - 5, 55, 264 - 5 + 6, 55);
  KeyUp(keys::Shift);
  EXPECT_EQ(document.elements[swing].length, 170);
  // Vol takes the pressed block's resulting length, 164 + 6 = 170, and not its own 60 plus 6.
  EXPECT_EQ(document.elements[vol].length, 170);
  EXPECT_TRUE(document.elements[vol].needsRender);
  EXPECT_EQ(document.elements[eq].length, 40);  // the equaliser keeps its length
  // Column 469 is the last one of a block 170 long from 300, so the canvas shows the new length as
  // well.
  EXPECT_EQ(ShownOnCanvas(300 + 169, 154), Body(Vol, true));
}

}  // namespace
}  // namespace korvane
