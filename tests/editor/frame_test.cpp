#include <gtest/gtest.h>

#include "editor/greys.h"
#include "editor_fixture.h"

namespace korvane {
namespace {

using testing::EditorTest;

// Which digit glyph (0 … 9, 10 the point) the 7 × 9 cell at (x, y) shows: -1 blank, -2 none of them.
int DigitAt(const EditorSession& session, const Surface& surface, int x, int y) {
  bool blank = true;
  for (int i = 0; i < 63; ++i)
    blank = blank && GetPixel(surface, x + i % 7, y + i / 7) == 0;
  if (blank)
    return -1;
  for (int d = 0; d <= 10; ++d) {
    bool same = true;
    for (int i = 0; i < 63 && same; ++i) {
      same = GetPixel(surface, x + i % 7, y + i / 7) ==
             GetPixel(session.view.sheets.glyphAtlas, 57 + 8 * d + i % 7, 24 + i / 7);
    }
    if (same)
      return d;
  }
  return -2;
}

TEST_F(EditorTest, DrawFixed3ShowsThousandthsWithThreeDecimals) {
  const struct {
    int32_t value;
    int hundreds, tens, units, first, second, third;  // -1: nothing drawn there
  } cases[] = {
      {170000, 1, 7, 0, 0, 0, 0}, {5, -1, -1, 0, 0, 0, 5},    {12345, -1, 1, 2, 3, 4, 5},
      {10000, -1, 1, 0, 0, 0, 0}, {9999, -1, -1, 9, 9, 9, 9}, {200000, 2, 0, 0, 0, 0, 0},
      {100000, 1, 0, 0, 0, 0, 0}, {99999, -1, 9, 9, 9, 9, 9}, {0, -1, -1, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    Surface s = MakeSurface(80, 12);
    DrawFixed3(session.view, s, 20, 1, c.value);
    EXPECT_EQ(DigitAt(session, s, 2, 1), c.hundreds);
    EXPECT_EQ(DigitAt(session, s, 11, 1), c.tens);
    EXPECT_EQ(DigitAt(session, s, 20, 1), c.units);
    // The point glyph at x + 4 lights only its dot, the two columns right of the units digit.
    EXPECT_EQ(GetPixel(s, 29, 8), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(s, 30, 9), 0xFFFFFFu);
    EXPECT_EQ(GetPixel(s, 29, 6), 0u);
    EXPECT_EQ(DigitAt(session, s, 33, 1), c.first);
    EXPECT_EQ(DigitAt(session, s, 42, 1), c.second);
    EXPECT_EQ(DigitAt(session, s, 51, 1), c.third);
  }
}

TEST_F(EditorTest, DigitsAreCombinedWithoutErasingTheBackground) {
  Surface s = MakeSurface(10, 10, 0x202020);
  DrawDigit(session.view, s, 1, 0, 1);
  EXPECT_EQ(GetPixel(s, 0, 0), 0x202020u);
  EXPECT_EQ(GetPixel(s, 1, 0), 0x202020u);  // a blank pixel of the glyph leaves the face
  EXPECT_EQ(GetPixel(s, 4, 8), 0xFFFFFFu);  // the foot of the 1
}

TEST_F(EditorTest, FirstFrameShowsFrameTitlePaletteTransportCanvasAndPanel) {
  EXPECT_EQ(BackAt(0, 0), greys::OuterFrame);
  EXPECT_EQ(BackAt(1, 300), greys::SecondFrame);
  EXPECT_EQ(BackAt(20, 300), greys::Window);
  EXPECT_EQ(BackAt(400, 10), greys::TitleStrip);
  EXPECT_EQ(BackAt(28, 4), greys::TitleText);  // "Korvane", drawn by the text renderer
  EXPECT_EQ(text.lastText, "Korvane");
  EXPECT_EQ(BackAt(40 + 30, 50), greys::DarkFace);  // palette box, left of its first icon
  EXPECT_EQ(BackAt(40, 36), greys::Window);         // its rounded corner
  for (int kind = 1; kind <= 10; ++kind) {
    const int x = 40 + 20 + 40 * kind;
    EXPECT_EQ(BackAt(x + 14, 40 + 12), GetPixel(session.view.sheets.iconStrip, 28 * kind + 14, 12)) << kind;
  }
  // The transport box at home holds play at (bx + 18, by + 2) and solo play beside it.
  const int bx = 40 + 592, by = 32;
  EXPECT_EQ(BackAt(bx + 18 + 20, by + 2 + 15), GetPixel(session.view.sheets.buttonStrip, 20, 15));
  EXPECT_EQ(BackAt(bx + 65 + 30, by + 2 + 15), GetPixel(session.view.sheets.buttonStrip, 44 + 30, 15));
  EXPECT_EQ(BackAt(40 + 709 + 22, 34 + 15), GetPixel(session.view.sheets.buttonStrip, 88 + 22, 15));
  EXPECT_EQ(BackAt(40 + 756 + 22, 34 + 15), GetPixel(session.view.sheets.buttonStrip, 132 + 22, 15));
  EXPECT_EQ(BackAt(bx, by), greys::Window);  // no border while the box is at home
  EXPECT_EQ(BackAt(40 + 400, 70 + 100), greys::Canvas);
  EXPECT_EQ(BackAt(40 + 400, 70 + 135), greys::DarkFace);   // the centre line
  EXPECT_EQ(BackAt(40 + 400, 350 + 100), greys::DarkFace);  // the empty panel
  EXPECT_EQ(BackAt(5 + 8, 2 + 8), GetPixel(session.view.sheets.windowIcon, 8, 8));
  EXPECT_EQ(BackAt(880 - 20 + 7, 3 + 7), GetPixel(session.view.sheets.glyphAtlas, 7, 7));  // close button
}

TEST_F(EditorTest, DraggedIconIsShownOnTheWindowButNeverInTheBackBuffer) {
  session.interaction.palette.draggedIcon = Magic;
  session.interaction.palette.position[Magic] = {300, 200};
  RedrawFrame(session);
  PresentFrame(session);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 28; ++x) {
      ASSERT_EQ(GetPixel(window.shown, 300 + x, 200 + y),
                GetPixel(session.view.sheets.iconStrip, 28 * Magic + x, y));
    }
  }
  EXPECT_EQ(BackAt(300 + 14, 200 + 12), greys::Canvas);
  // A paint request shows it again at its drag position.
  window.shown = MakeSurface(1, 1);
  EditorPaint(session);
  EXPECT_EQ(GetPixel(window.shown, 314, 212), GetPixel(session.view.sheets.iconStrip, 28 * Magic + 14, 12));
}

TEST_F(EditorTest, PickedIconsAndAFullDocumentDimThePalette) {
  session.interaction.palette.picked[Wood] = true;
  RedrawFrame(session);
  const int woodX = 40 + 20 + 40 * Wood, fireX = 40 + 20 + 40 * Fire;
  EXPECT_EQ(BackAt(woodX + 14, 52), GetPixel(session.view.sheets.iconStrip, 28 * Wood + 14, 24 + 12));
  EXPECT_EQ(BackAt(fireX + 14, 52), GetPixel(session.view.sheets.iconStrip, 28 * Fire + 14, 12));
  session.interaction.palette.picked[Wood] = false;
  for (int i = 0; i < 3; ++i)
    Add(Swing, 10 + 200 * i, 20);
  RedrawFrame(session);
  EXPECT_EQ(BackAt(fireX + 14, 52), GetPixel(session.view.sheets.iconStrip, 28 * Fire + 14, 24 + 12));
}

TEST_F(EditorTest, FloatingTransportBoxGetsABorderAndRepaintsWhatItLeft) {
  session.interaction.transport.boxDrag = true;
  session.interaction.transport.box = {200, 400};
  RedrawFrame(session);
  EXPECT_EQ(BackAt(200, 400), greys::TitleStrip);
  EXPECT_EQ(BackAt(200 + 5, 400 + 10), greys::DarkFace);  // the grip
  session.interaction.transport.box = {300, 400};
  RedrawFrame(session);
  EXPECT_EQ(BackAt(40 + 592 + 50, 40), greys::Window);  // its home is bare while it floats
}

TEST_F(EditorTest, MixingIndicatorIsLaidOverTheCanvasAndPresented) {
  const int frames = window.frames;
  ShowMixingIndicator(session);
  EXPECT_EQ(window.frames, frames + 1);
  const Surface& atlas = session.view.sheets.glyphAtlas;
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 45; ++x)
      ASSERT_EQ(BackAt(50 + x, 80 + y), GetPixel(atlas, 213 + x, 24 + y));
  }
  // The g's hook comes from the lower part of the 9.
  EXPECT_EQ(BackAt(88 + 5, 91), GetPixel(atlas, 129 + 5, 29));
  EXPECT_EQ(BackAt(88 + 2, 94), GetPixel(atlas, 129 + 2, 32));
}

TEST_F(EditorTest, AboutPictureStaysOnTheScreenOnlyUntilTheNextFrame) {
  ShowAbout(session);
  const int left = 40 + 200;
  EXPECT_EQ(GetPixel(window.shown, left + 100, 121), Rgb(50, 50, 50));  // c = 1
  EXPECT_EQ(GetPixel(window.shown, left + 100, 318), Rgb(17, 17, 17));  // c = 198: 50 - 33
  EXPECT_EQ(GetPixel(window.shown, left + 100, 120), Rgb(78, 78, 78));  // top border: 50 · 1.4 + 8
  EXPECT_EQ(GetPixel(window.shown, left + 100, 319), Rgb(31, 31, 31));  // bottom border
  EXPECT_EQ(GetPixel(window.shown, left + 399, 200),
            Rgb(static_cast<int>((50 - 80 / 6) * 1.4 + 8), static_cast<int>((50 - 80 / 6) * 1.4 + 8),
                static_cast<int>((50 - 80 / 6) * 1.4 + 8)));
  EXPECT_EQ(GetPixel(window.shown, left + 402, 322), greys::Canvas);  // the shadow
  const std::vector<uint8_t>& dots = session.view.sheets.aboutDots;
  const int first = dots[0] | (dots[1] << 8);
  EXPECT_EQ(GetPixel(window.shown, left + 14 + dots[4], 160 + dots[4 + first]), greys::AboutDot);
  // BackBuffer is whole again: the canvas shows through where the picture was.
  EXPECT_EQ(BackAt(left + 100, 121), greys::Canvas);
}

TEST_F(EditorTest, DocumentNameReplacesTheOldOneInTheTitleBar) {
  ShowDocumentName(session, std::string(40, 'x'));
  EXPECT_EQ(BackAt(230 + 39, 4), greys::TitleText);
  ShowDocumentName(session, "new.krva");
  EXPECT_EQ(BackAt(230 + 7, 4), greys::TitleText);
  EXPECT_EQ(BackAt(230 + 8, 4), greys::TitleStrip);  // the longer name is gone
  EXPECT_EQ(BackAt(230 + 39, 4), greys::TitleStrip);
  // The name's box ends 214 pixels from the right edge, before the "ver" button.
  ShowDocumentName(session, std::string(500, 'y'));
  EXPECT_EQ(BackAt(230 + 435, 4), greys::TitleText);
  EXPECT_EQ(BackAt(230 + 436, 4), greys::TitleStrip);
}

TEST_F(EditorTest, PanelOverlaysTheCanvasOnAShortScreenWhileThePointerIsLow) {
  Start(ComputeLayout(800, 600));  // panel top 326: rows 326 … 339 overlap the canvas
  Add(Swing, 100, 250);
  ComposeCanvas(session);
  RedrawFrame(session);
  const int blockX = 2 + 150, blockY = 70 + 255 + 2;  // a row of the block under the panel's top
  ASSERT_NE(BackAt(blockX, blockY), greys::DarkFace);
  EditorMove(session, 400, 340);
  EXPECT_TRUE(session.view.panelOverlay);
  EXPECT_EQ(BackAt(blockX, blockY), greys::DarkFace);
  EXPECT_EQ(GetPixel(window.shown, blockX, blockY), greys::DarkFace);
  EditorMove(session, 400, 339);
  EXPECT_FALSE(session.view.panelOverlay);
  EXPECT_NE(BackAt(blockX, blockY), greys::DarkFace);
}

TEST_F(EditorTest, TallScreenNeverOverlaysThePanel) {
  Add(Swing, 100, 250);
  EditorMove(session, 400, 500);
  EXPECT_FALSE(session.view.panelOverlay);
}

}  // namespace
}  // namespace korvane
