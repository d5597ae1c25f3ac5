/*
 * Drives the parameter panel with presses and pointer steps and checks what they change: the
 * parameters, the flags that say what must be computed again, the drag state, the keypad and the
 * pixels drawn. Parameters are kept in thousandths, from 0 to 200000, and a left press on row r of
 * a track stands for 200000 − 1000 · r. Press fills the slider state in session.interaction, Drag
 * works on from it and Release ends it, so a Drag must follow a Press. The transport box has its
 * own press and step functions, which its test calls directly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "panel_fixture.h"

namespace korvane {
namespace {

class PanelEditingTest : public testing::PanelTest {
 protected:
  // The left edge of the 16 pixels in the middle of column i's track, where a drag is "over" it.
  int MarkX(int column) const { return ColumnX(column) + 4; }
  // Called before a step so that a flag found set afterwards comes from that step, not from adding
  // the element or from an earlier case.
  void ClearFlags() {
    document.mixStale = false;
    for (SoundElement& element : document.elements)
      element.needsRender = false;
  }
};

// Row 37, for instance, gives 200000 − 37000 = 163000. The lowest row is worth 1000, so a press on
// the track cannot give 0; a drag below it can.
TEST_F(PanelEditingTest, LeftPressOnATrackSetsTheValueOfItsRow) {
  const int slot = AddCurrent(Swing);
  const struct {
    int column, row;
    int32_t value;
    const char* label;
  } cases[] = {
      {3, 0, 200000, "200.000"},
      {3, 199, 1000, "1.000"},
      {7, 100, 100000, "100.000"},
      {12, 37, 163000, "163.000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    ClearFlags();
    ASSERT_TRUE(Press(ColumnX(c.column) + 12, BodyY(c.row)));
    EXPECT_EQ(Param(slot, c.column), c.value);
    EXPECT_TRUE(document.mixStale);
    EXPECT_TRUE(document.elements[slot].needsRender);
    EXPECT_TRUE(session.interaction.slider.dragging);
    EXPECT_EQ(session.interaction.slider.columnMark[c.column], 4 + 50 * c.column);
    EXPECT_EQ(ValueLabel(c.column), c.label);  // the panel was redrawn
    Release();
  }
}

// Column 0 is the volume, which is applied when the elements are mixed, so the element's own sound
// stays valid and needs no new render.
TEST_F(PanelEditingTest, VolumeChangesOnlyMarkTheMix) {
  const int slot = AddCurrent(Explosion);
  ClearFlags();
  ASSERT_TRUE(Press(ColumnX(0) + 12, BodyY(20)));
  EXPECT_EQ(Param(slot, 0), 180000);
  EXPECT_TRUE(document.mixStale);
  EXPECT_FALSE(document.elements[slot].needsRender);
  Drag(MarkX(0) + 3, BodyY(10));
  EXPECT_EQ(Param(slot, 0), 190000);
  EXPECT_FALSE(document.elements[slot].needsRender);
}

TEST_F(PanelEditingTest, RightPressKeepsTheValueAndStartsAFineDrag) {
  const int slot = AddCurrent(Swing);
  Param(slot, 5) = 96000;
  // Row 10 would be 190000 for the left button. The right one takes the present value as the start
  // of a relative drag.
  ASSERT_TRUE(Press(ColumnX(5) + 12, BodyY(10), RightButton));
  EXPECT_EQ(Param(slot, 5), 96000);
  EXPECT_TRUE(session.interaction.slider.dragging);
  EXPECT_EQ(session.interaction.slider.startValue[5], 96000);
}

// The track takes presses 1 to 22 pixels right of ColumnX, on rows 0 to 199; the first four misses
// lie one pixel outside these limits. Rv shows columns 0 to 2.
TEST_F(PanelEditingTest, OnlyTheTrackOfAShownColumnTakesAPress) {
  const int slot = AddCurrent(Rv);  // three sliders
  const auto before = document.elements[slot].params;
  const struct {
    int x, y;
  } misses[] = {
      {ColumnX(1), BodyY(50)},        // left of the hit area
      {ColumnX(1) + 23, BodyY(50)},   // right of it
      {ColumnX(1) + 10, BodyY(-1)},   // the top cap
      {ColumnX(1) + 10, BodyY(200)},  // the bottom cap
      {ColumnX(3) + 10, BodyY(50)},   // a column the kind does not show
      {ColumnX(1) + 10, Top() + 35},  // between glyph and track
  };
  for (const auto& m : misses) {
    SCOPED_TRACE(m.x);
    EXPECT_FALSE(Press(m.x, m.y));
    EXPECT_FALSE(session.interaction.slider.dragging);
    EXPECT_FALSE(session.interaction.keypad.open);
  }
  EXPECT_EQ(document.elements[slot].params, before);
  EXPECT_TRUE(Press(ColumnX(1) + 1, BodyY(50)));
  Release();
  EXPECT_TRUE(Press(ColumnX(1) + 22, BodyY(50)));
  Release();

  document.CurrentElement = -1;
  EXPECT_FALSE(Press(ColumnX(1) + 10, BodyY(150)));
  // An empty document shows no sliders even though slot 0 is named current.
  document = SoundDocument{};
  // The fresh document no longer points to the session's notices, so the pointer is set again
  // before a handler runs.
  document.notices = &session.notices;
  EXPECT_FALSE(Press(ColumnX(0) + 10, BodyY(150)));
  EXPECT_EQ(document.elements[0].params[0], 0);
}

// A relative step adds its rise in rows times a gain. Over the 16 pixels of the track the right
// button has a gain of 10; beside them both buttons have 100 / d, but not below 0.5. On the right
// d counts from the last of the 16 pixels, so m + 16 is 1; on the left it is one more, so m − 1 is
// 2. At m − 300 the gain is 0.5, and 7 · 0.5 = 3.5 is cut to 3.
TEST_F(PanelEditingTest, DragStepsFollowThePointerFinelyOverTheColumnAndFinerBesideIt) {
  const int slot = AddCurrent(Swing);
  const int column = 3, m = MarkX(column);
  const struct {
    const char* name;
    MouseButton button;
    int x, rise;
    int32_t change;  // from 100000
  } cases[] = {
      {"right over the column", RightButton, m + 8, 5, 50},
      {"right over the column, downward", RightButton, m + 15, -5, -50},
      {"right beside, d = 13", RightButton, m + 28, 5, 38},  // trunc(100 / 13 · 5)
      {"left beside, d = 13", LeftButton, m + 28, 5, 38},
      {"right edge, d = 1", RightButton, m + 16, 5, 500},
      {"left of the column, d = 2", RightButton, m - 1, 5, 250},
      {"d = 10", RightButton, m + 25, -3, -30},
      {"far beside, gain 0.5", LeftButton, m - 300, 7, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Param(slot, column) = 100000;
    // The right button leaves the value as set above. The held flags are then changed to the
    // case's button, so that the drag step alone depends on it.
    ASSERT_TRUE(Press(ColumnX(column) + 12, BodyY(100), RightButton));
    session.input.pointer.leftHeld = c.button == LeftButton;
    session.input.pointer.rightHeld = c.button == RightButton;
    ClearFlags();
    Drag(c.x, BodyY(100 - c.rise));
    EXPECT_EQ(Param(slot, column), 100000 + c.change);
    EXPECT_EQ(session.interaction.slider.startValue[column], 100000 + c.change);
    EXPECT_EQ(session.interaction.slider.lastRow, 100 - c.rise);
    EXPECT_TRUE(document.mixStale);
    EXPECT_TRUE(document.elements[slot].needsRender);
    Release();
  }
}

TEST_F(PanelEditingTest, LeftDragOverTheColumnMovesTheBarToThePointer) {
  const int slot = AddCurrent(Swing);
  ASSERT_TRUE(Press(ColumnX(3) + 12, BodyY(100)));
  const int frames = static_cast<int>(flash.frames.size());
  Drag(MarkX(3), BodyY(40));
  EXPECT_EQ(Param(slot, 3), 160000);
  EXPECT_EQ(static_cast<int>(flash.frames.size()), frames + 1);  // every step is presented
  EXPECT_EQ(GetPixel(flash.frames.back(), ColumnX(3) + 6, BodyY(40)), session.view.kindColour[Swing]);
  EXPECT_NE(GetPixel(flash.frames.back(), ColumnX(3) + 6, BodyY(39)), session.view.kindColour[Swing]);
  Drag(MarkX(3) + 15, BodyY(-30));  // above the track
  EXPECT_EQ(Param(slot, 3), 200000);
  Drag(MarkX(3) + 15, BodyY(260));  // below it
  EXPECT_EQ(Param(slot, 3), 0);
}

TEST_F(PanelEditingTest, StepsAreLimitedToTheScaleAndWeakStepsAddNothing) {
  const int slot = AddCurrent(Swing);
  Param(slot, 4) = 199990;
  ASSERT_TRUE(Press(ColumnX(4) + 12, BodyY(100), RightButton));
  Drag(MarkX(4) + 4, BodyY(95));  // +50 would pass the top
  EXPECT_EQ(Param(slot, 4), 200000);
  Drag(MarkX(4) + 4, BodyY(96));  // from the limited value, not from 200040
  EXPECT_EQ(Param(slot, 4), 199990);
  Drag(MarkX(4) + 4, BodyY(100000));
  EXPECT_EQ(Param(slot, 4), 0);
  Release();

  // Far to the side the gain is 0.5 and each step is truncated: one pixel at a time changes nothing.
  Param(slot, 4) = 50000;
  // Ten steps of one row each give 0.5, cut to 0, and the fractions are not carried over. A single
  // step of ten rows would add 5.
  ASSERT_TRUE(Press(ColumnX(4) + 12, BodyY(100), RightButton));
  for (int row = 99; row >= 90; --row)
    Drag(MarkX(4) + 400, BodyY(row));
  EXPECT_EQ(Param(slot, 4), 50000);
}

TEST_F(PanelEditingTest, ShiftOrCtrlSetsTheSelectedElementsOfTheSameKindOnly) {
  const int current = AddCurrent(Swing, 100, 50);
  const int twin = AddCurrent(Swing, 200, 120);
  const int other = AddCurrent(Explosion, 300, 200);
  document.CurrentElement = current;
  const int32_t otherBefore = Param(other, 6);
  for (bool shift : {true, false}) {
    SCOPED_TRACE(shift ? "Shift" : "Ctrl");
    // The Explosion is selected too, so that its kind alone keeps it from the change.
    for (SoundElement& element : document.elements)
      element.selected = true;
    session.input.keyboard.shift = shift;
    session.input.keyboard.ctrl = !shift;
    ClearFlags();
    ASSERT_TRUE(Press(ColumnX(6) + 12, BodyY(50)));
    EXPECT_EQ(Param(current, 6), 150000);
    EXPECT_EQ(Param(twin, 6), 150000);
    EXPECT_TRUE(document.elements[twin].needsRender);
    EXPECT_EQ(Param(other, 6), otherBefore);
    EXPECT_FALSE(document.elements[other].needsRender);
    Drag(MarkX(6) + 8, BodyY(30));
    EXPECT_EQ(Param(twin, 6), 170000);
    EXPECT_EQ(Param(other, 6), otherBefore);
    Release();
  }

  // An unselected element of the kind keeps its value; without a modifier only the current one changes.
  document.elements[twin].selected = false;
  // Ctrl is still held from the loop's second pass, so the twin is left out for want of selection
  // and nothing else.
  ASSERT_TRUE(Press(ColumnX(6) + 12, BodyY(120)));
  EXPECT_EQ(Param(current, 6), 80000);
  EXPECT_EQ(Param(twin, 6), 170000);
  Release();
  document.elements[twin].selected = true;
  session.input.keyboard = KeyboardState{};
  ASSERT_TRUE(Press(ColumnX(6) + 12, BodyY(160)));
  EXPECT_EQ(Param(current, 6), 40000);
  EXPECT_EQ(Param(twin, 6), 170000);
}

TEST_F(PanelEditingTest, GlyphClickResetsToTheMiddleOfTheScale) {
  const int slot = AddCurrent(Metal);
  Param(slot, 9) = 12000;
  ClearFlags();
  // The glyph's area reaches 24 pixels right of ColumnX and 31 below Top(); the two refused
  // presses at the end of the test are one pixel past these edges.
  ASSERT_TRUE(Press(ColumnX(9) + 24, Top() + 8));
  EXPECT_EQ(Param(slot, 9), 100000);
  EXPECT_TRUE(document.mixStale);
  EXPECT_TRUE(document.elements[slot].needsRender);
  EXPECT_EQ(ValueLabel(9), "100.000");
  EXPECT_FALSE(session.interaction.slider.dragging);

  // The right button leaves the value but still marks the element.
  Param(slot, 2) = 3000;
  ClearFlags();
  ASSERT_TRUE(Press(ColumnX(2) + 1, Top() + 31, RightButton));
  EXPECT_EQ(Param(slot, 2), 3000);
  EXPECT_TRUE(document.mixStale);
  EXPECT_TRUE(document.elements[slot].needsRender);

  ClearFlags();
  ASSERT_TRUE(Press(ColumnX(0) + 10, Top() + 20));
  EXPECT_EQ(Param(slot, 0), 100000);
  EXPECT_TRUE(document.mixStale);
  EXPECT_FALSE(document.elements[slot].needsRender);

  EXPECT_FALSE(Press(ColumnX(2) + 25, Top() + 20));
  EXPECT_FALSE(Press(ColumnX(2) + 10, Top() + 32));
}

// A label's area runs from ColumnX − 14 to ColumnX + 35, 50 pixels, as wide as the columns are
// apart, so neighbours meet without a gap. It spans 248 to 273 below the panel's top, which leaves
// room for the labels of odd columns, 13 pixels lower.
TEST_F(PanelEditingTest, ValueLabelOpensTheKeypadWithEitherButton) {
  AddCurrent(Vol);  // four sliders
  const struct {
    int x, y;
    MouseButton button;
    int column;  // -1: nothing opens
  } cases[] = {
      {ColumnX(0) - 14, Top() + 248, LeftButton, 0},  {ColumnX(0) - 15, Top() + 250, LeftButton, -1},
      {ColumnX(1) + 35, Top() + 273, RightButton, 1}, {ColumnX(2) - 14, Top() + 260, RightButton, 2},
      {ColumnX(3) + 35, Top() + 250, LeftButton, 3},  {ColumnX(3) + 36, Top() + 250, LeftButton, -1},
      {ColumnX(2), Top() + 274, LeftButton, -1},      {ColumnX(2), Top() + 247, LeftButton, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    session.interaction.keypad.open = false;
    EXPECT_EQ(Press(c.x, c.y, c.button), c.column >= 0);
    EXPECT_EQ(session.interaction.keypad.open, c.column >= 0);
    if (c.column >= 0) {
      EXPECT_EQ(session.interaction.keypad.target, c.column);
      EXPECT_EQ(session.interaction.keypad.x, 40 + 15 + 50 * c.column);
      // The keypad opens 174 pixels above the press but no lower than 420. With the panel's top at
      // 350, a press at Top() + 248 = 598 would give 424 and is limited to 420.
      EXPECT_EQ(session.interaction.keypad.y, std::min(c.y - 174, 640 - 220));
      EXPECT_EQ(BackAt(session.interaction.keypad.x, session.interaction.keypad.y), greys::TitleStrip);
    }
  }
}

TEST_F(PanelEditingTest, TransportBoxMovesByItsGripWithinTheWindowAndSnapsHome) {
  const Point home = session.interaction.transport.home;  // (632, 32)
  EXPECT_FALSE(TransportGripPress(session, home.x + 20, home.y + 10));
  EXPECT_FALSE(TransportGripPress(session, home.x + 5, home.y + 1));
  EXPECT_FALSE(TransportGripPress(session, home.x + 5, home.y + 32));
  EXPECT_FALSE(session.interaction.transport.boxDrag);

  // The offsets count from the press, not from the step before, so a stop at an edge does not
  // shift the box in later steps.
  const struct {
    int dx, dy;
    int boxX, boxY;
  } steps[] = {
      {-300, 200, home.x - 300, home.y + 200},
      {-900, -900, 2, 22},              // the left edge and the row under the title bar
      {900, 900, 880 - 114, 640 - 38},  // the right and bottom edges
      {15, 15, home.x, home.y},         // within 15 pixels in x and y: exactly home
      {-15, -10, home.x, home.y},
      {16, 0, home.x + 16, home.y},
      {0, 16, home.x, home.y + 16},
      {-16, 15, home.x - 16, home.y + 15},
  };
  const int pressX = home.x + 6, pressY = home.y + 20;
  ASSERT_TRUE(TransportGripPress(session, pressX, pressY));
  EXPECT_TRUE(session.interaction.transport.boxDrag);
  for (const auto& s : steps) {
    SCOPED_TRACE(s.dx * 10000 + s.dy);
    const size_t frames = flash.frames.size();
    session.input.pointer.x = pressX + s.dx;
    session.input.pointer.y = pressY + s.dy;
    TransportBoxStep(session);
    DrawChangedParts(session);
    EXPECT_EQ(session.interaction.transport.box.x, s.boxX);
    EXPECT_EQ(session.interaction.transport.box.y, s.boxY);
    // A frame comes even when the box stays at home, as from the fourth step to the fifth.
    EXPECT_EQ(flash.frames.size(), frames + 1);
    const bool atHome = s.boxX == home.x && s.boxY == home.y;
    // A floating box has a light border; at home it has none.
    EXPECT_EQ(BackAt(s.boxX, s.boxY + 10), atHome ? greys::Window : greys::TitleStrip);
  }

  // The box is taken well away, to (332, 232), since the last step left it overlapping its home.
  session.input.pointer.x = pressX - 300;
  session.input.pointer.y = pressY + 200;
  TransportBoxStep(session);
  DrawChangedParts(session);
  // Where the box stood is the window's face again, and the play button went with the box.
  EXPECT_EQ(BackAt(home.x + 30, home.y + 15), greys::Window);
  const Colour playPixel = GetPixel(session.view.sheets.buttonStrip, 12, 15);
  // The button lies 18 pixels right of the box's corner and 2 below it; adding 12 and 15 picks the
  // same pixel as in the strip.
  EXPECT_EQ(BackAt(home.x - 300 + 18 + 12, home.y + 200 + 2 + 15), playPixel);
}

}  // namespace
}  // namespace korvane
