/*
 * Checks the parameter panel pixel by pixel. The tests put elements into the fixture's document,
 * choose one through CurrentElement, draw, and compare the session's back buffer with the sheets
 * the panel is drawn from or with fixed colours. A change to a value, a kind or the current
 * element shows only after the next draw, so the checks come after a draw call. The last test goes
 * through RedrawFrame instead of drawing the panel directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "panel_fixture.h"

namespace korvane {
namespace {

using testing::PanelTest;

constexpr Colour SwingColour = 0x8ADDD2;  // the selected edge of a swing block

// Every pixel of the panel's box that is not the dark face, outside its four rounded corners.
int LitPixelsOutsideCorners(const EditorSession& session) {
  const int left = session.view.layout.contentX, top = session.view.layout.panelTop;
  int lit = 0;
  for (int y = top; y < top + 276; ++y) {
    for (int x = left; x < left + 800; ++x) {
      // The four 6 × 6 corner squares, 144 pixels together, are left out because the rounding
      // shows the window's face there.
      const bool corner = (x < left + 6 || x >= left + 794) && (y < top + 6 || y >= top + 270);
      if (!corner && GetPixel(session.view.backBuffer, x, y) != greys::DarkFace)
        ++lit;
    }
  }
  return lit;
}

TEST_F(PanelTest, WithoutCurrentElementThePanelIsAnEmptyDarkBox) {
  DrawParameterPanel(session);
  EXPECT_EQ(LitPixelsOutsideCorners(session), 0);
  // Its corners are rounded onto the window's face.
  EXPECT_EQ(BackAt(40, 350), greys::Window);
  EXPECT_EQ(BackAt(40 + 799, 350 + 275), greys::Window);

  // An element in the document is not enough: with CurrentElement at -1 the panel must stay as
  // dark as with no element at all.
  AddCurrent(Swing);
  document.CurrentElement = -1;
  DrawParameterPanel(session);
  EXPECT_EQ(LitPixelsOutsideCorners(session), 0);

  document.CurrentElement = 0;
  DrawParameterPanel(session);
  // The lower bound proves that the count does react to a drawn panel, so the two zeros above mean
  // something.
  EXPECT_GT(LitPixelsOutsideCorners(session), 1000);
}

TEST_F(PanelTest, BarsFillOneRowPerThousandAndShowTheRemainderDimmed) {
  const int slot = AddCurrent(Swing);
  // The order matters: the cases share one slot, and 500 follows 199999 as 0 follows 200000, so
  // rows left over from a taller bar would fail the shorter case.
  const struct {
    int32_t value;
    int fullRows;
    Colour partial;  // the row above the bar; the track's own colour when 0
    const char* label;
  } cases[] = {
      {199999, 199, 0x89DCD1, "199.999"},  // 999/1000 of #8ADDD2, each channel truncated
      {500, 0, 0x456E69, "0.500"},         // half bright, just above the bottom cap
      {200000, 200, 0, "200.000"},        {0, 0, 0, "0.000"}, {12345, 12, 0x2F4C48, "12.345"},
  };
  const int column = 4;
  // The track starts 3 pixels right of the column and the bar 3 pixels into the track, which is
  // why barX is compared with atlas column 145 + 3.
  const int barX = ColumnX(column) + 6;
  // The bar lies 3 to 14 pixels into the 18-pixel track.
  const Colour emptyBody = GetPixel(session.view.sheets.glyphAtlas, 145 + 3, 27);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Param(slot, column) = c.value;
    DrawParameterPanel(session);
    // The bar grows upwards from row Top() + 240. For 12345 its 12 full rows start at Top() + 229,
    // and row Top() + 228 carries the remainder 345: #8ADDD2 times 345/1000, truncated, is
    // #2F4C48.
    const int barTop = Top() + 241 - c.fullRows;
    for (int y = BodyY(0); y <= BodyY(199); ++y) {
      Colour expected = y >= barTop ? SwingColour : emptyBody;
      if (c.partial != 0 && y == barTop - 1)
        expected = c.partial;
      // ASSERT ends the test at the first wrong row; a bar off by one would otherwise be followed
      // by a long run of repeated failures.
      ASSERT_EQ(BackAt(barX, y), expected) << y;
      ASSERT_EQ(BackAt(barX + 11, y), expected) << y;
    }
    // The bar is 12 pixels wide and never touches the bottom cap.
    EXPECT_EQ(BackAt(barX - 1, BodyY(199)), GetPixel(session.view.sheets.glyphAtlas, 145 + 2, 27));
    EXPECT_EQ(BackAt(barX + 12, BodyY(199)), GetPixel(session.view.sheets.glyphAtlas, 145 + 15, 27));
    EXPECT_EQ(BackAt(barX, Top() + 241), GetPixel(session.view.sheets.glyphAtlas, 145 + 3, 30));
    EXPECT_EQ(ValueLabel(column), c.label);
  }
}

TEST_F(PanelTest, LabelsAreStaggeredBetweenEvenAndOddColumns) {
  const int slot = AddCurrent(Swing);
  Param(slot, 0) = 170000;
  Param(slot, 1) = 5;
  DrawParameterPanel(session);
  EXPECT_EQ(LabelAt(ColumnX(0) - 3, Top() + 248), "170.000");
  EXPECT_EQ(LabelAt(ColumnX(1) - 3, Top() + 261), "0.005");
  // Odd columns sit 13 rows lower, so the row used by the even labels must hold no digit here;
  // DigitAt gives -1 for that.
  EXPECT_EQ(DigitAt(session.view.backBuffer, ColumnX(1) - 3, Top() + 248, greys::DarkFace), -1);
}

// The glyph of each column as a person reads it from the panel, and where the lighter group bands
// join neighbouring columns, for every kind.
TEST_F(PanelTest, EveryKindShowsItsSlidersGlyphsAndGroups) {
  // A band is listed by its columns except the last: 2, 3, 4, 5 for Swing stand for a band over
  // columns 2 to 6. The number of glyphs is also the expected number of sliders.
  const struct {
    int kind;
    std::vector<int> glyphs;
    std::vector<int> joinedToNext;  // columns whose band continues into the next column
  } kinds[] = {
      {Sample, {0, 2}, {}},
      {Swing, {0, 1, 2, 3, 5, 6, 4, 2, 3, 5, 6, 4, 0}, {2, 3, 4, 5, 7, 8, 9, 10, 11}},
      {Explosion, {0, 1, 2, 3, 5, 6, 4, 6, 7, 8, 7}, {9}},
      {Magic, {0, 1, 2, 3, 9, 8}, {}},
      {Wood, {0, 1, 4, 2, 3, 5, 6, 7}, {3, 4, 5}},
      {Metal, {0, 1, 2, 3, 5, 6, 4, 6, 7, 6, 8, 7, 2, 8}, {10, 11}},
      {Electric, {0, 1, 4, 6, 2, 3, 5, 2, 3, 5, 6, 7, 8, 6}, {4, 5, 7, 8}},
      {Fire, {0, 1, 4, 6, 2, 3, 5, 2, 3, 5, 6, 7, 8}, {4, 5, 7, 8}},
      {Vol, {0, 4, 6, 9}, {}},
      {Rv, {0, 10, 7}, {}},
      {Eq, std::vector<int>(14, 0), {}},
  };
  const Surface& atlas = session.view.sheets.glyphAtlas;
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.kind);
    // Assigning a fresh document replaces the notices pointer too, so it has to be set to the
    // session's again before anything is added.
    document = SoundDocument{};
    document.notices = &session.notices;
    AddCurrent(k.kind);
    DrawParameterPanel(session);
    const int count = static_cast<int>(k.glyphs.size());
    EXPECT_EQ(ParamCount(k.kind), count);
    for (int column = 0; column < 14; ++column) {
      SCOPED_TRACE(column);
      const int x = ColumnX(column);
      // Read from the drawing, not from the table: a band begins 4 pixels left of its first
      // column, so the pixel just left of a column tells whether the column lies in one.
      const bool banded = GetPixel(session.view.backBuffer, x - 1, Top() + 100) == greys::Window;
      if (column >= count) {
        // Nothing of an unused column is drawn: no glyph, no track, no label.
        EXPECT_EQ(BackAt(x + 12, Top() + 20), greys::DarkFace);
        EXPECT_EQ(BackAt(x + 4, BodyY(100)), greys::DarkFace);
        EXPECT_EQ(BackAt(x + 12, BodyY(100)), greys::DarkFace);
        EXPECT_EQ(DigitAt(session.view.backBuffer, x - 3, Top() + 248 + 13 * (column % 2), greys::DarkFace),
                  -1);
        continue;
      }
      const int gx = 57 + 24 * k.glyphs[column];
      int mismatches = 0;
      for (int i = 0; i < 24 * 24; ++i) {
        const Colour glyph = GetPixel(atlas, gx + i % 24, i / 24);
        const Colour shown = GetPixel(session.view.backBuffer, x + i % 24, Top() + 8 + i / 24);
        // On a band the glyph is combined with the window's face by OR, so a black glyph pixel
        // shows exactly the band's colour.
        mismatches += shown != (banded ? (glyph | greys::Window) : glyph);
      }
      EXPECT_EQ(mismatches, 0);
      const bool joined =
          std::find(k.joinedToNext.begin(), k.joinedToNext.end(), column) != k.joinedToNext.end();
      // A band ends 27 pixels right of its last column's start, so at 30 only a band that runs on
      // into the next column is still there.
      EXPECT_EQ(BackAt(x + 30, Top() + 100), joined ? greys::Window : greys::DarkFace);
      // The last column of a band is banded but not joined, so either sign has to count as being
      // in a group.
      EXPECT_EQ(SliderGroup(k.kind, column) != 0, banded || joined);
    }
  }
}

TEST_F(PanelTest, SwingGroupBandSpansFromLeftOfItsFirstColumnToRightOfItsLast) {
  AddCurrent(Swing);
  DrawParameterPanel(session);
  const int left = ColumnX(7) - 4, right = ColumnX(12) + 27;
  // Rows 7 and 244 are the first and last of the band, which the checks of rows 6 and 245 below
  // confirm from outside.
  for (int y : {Top() + 7, Top() + 36, Top() + 150, Top() + 244}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(BackAt(left, y), greys::Window);
    EXPECT_EQ(BackAt(right, y), greys::Window);
    EXPECT_EQ(BackAt(left - 1, y), greys::DarkFace);
    EXPECT_EQ(BackAt(right + 1, y), greys::DarkFace);
    for (int x = left; x <= right; x += 50)  // between the tracks, also inside the group
      EXPECT_EQ(BackAt(x, y), greys::Window);
  }
  EXPECT_EQ(BackAt(left, Top() + 6), greys::DarkFace);
  EXPECT_EQ(BackAt(left, Top() + 245), greys::DarkFace);
  // The two groups of a swing stay apart: 2 … 6 ends before 7 … 12 begins.
  EXPECT_EQ(BackAt(ColumnX(6) + 27, Top() + 150), greys::Window);
  EXPECT_EQ(BackAt(ColumnX(6) + 28, Top() + 150), greys::DarkFace);
}

TEST_F(PanelTest, TheCurrentKindsIconStandsLeftOfTheSliders) {
  AddCurrent(Explosion, 100, 100);
  AddCurrent(Rv, 300, 150);
  const Surface& icons = session.view.sheets.iconStrip;
  // Slot 0 is drawn although slot 1 was added last, so the icon has to follow CurrentElement and
  // not the newest element.
  for (int slot : {0, 1}) {
    document.CurrentElement = slot;
    DrawParameterPanel(session);
    const int kind = document.elements[slot].kind;
    SCOPED_TRACE(kind);
    int mismatches = 0;
    // Icon cells are 28 pixels wide; only the 26 × 22 pixels inside a one-pixel edge are drawn on
    // the panel, hence the + 1 in both directions of the strip.
    for (int i = 0; i < 26 * 22; ++i) {
      mismatches +=
          BackAt(40 + 14 + i % 26, Top() + 8 + i / 26) != GetPixel(icons, 28 * kind + 1 + i % 26, 1 + i / 26);
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(BackAt(40 + 13, Top() + 8), greys::DarkFace);
    EXPECT_EQ(BackAt(40 + 14 + 26, Top() + 8), greys::DarkFace);
  }
}

TEST_F(PanelTest, RedrawFrameShowsThePanelOfTheCurrentElement) {
  const int slot = AddCurrent(Rv);
  // 42 full rows are enough to reach the lowest row of the track, where the bar must have the
  // colour of its own kind.
  Param(slot, 2) = 42000;
  RedrawFrame(session);
  EXPECT_EQ(ValueLabel(2), "42.000");
  EXPECT_EQ(BackAt(ColumnX(2) + 6, BodyY(199)), session.view.kindColour[Rv]);
}

}  // namespace
}  // namespace korvane
