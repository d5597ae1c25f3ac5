#include <gtest/gtest.h>

#include <vector>

#include "editor/greys.h"
#include "editor_fixture.h"

namespace korvane {
namespace {

using testing::EditorTest;

constexpr Colour Waveform = 0x404040;

TEST_F(EditorTest, EmptyDocumentComposesToTheBackgroundAlone) {
  ComposeCanvas(session);
  EXPECT_EQ(session.view.hitList.count, 0);
  EXPECT_EQ(session.view.canvasBuffer.pixels, session.view.canvasBackground.pixels);
  for (int x : {0, 400, 799}) {
    EXPECT_EQ(CanvasAt(x, 135), greys::DarkFace);
    EXPECT_EQ(CanvasAt(x, 134), greys::Canvas);
    EXPECT_EQ(CanvasAt(x, 136), greys::Canvas);
  }
}

// Lit rows of one column of the background, top to bottom.
std::vector<int> LitRows(const EditorSession& session, int x) {
  std::vector<int> rows;
  for (int y = 0; y < 270; ++y) {
    if (GetPixel(session.view.canvasBackground, x, y) == Waveform)
      rows.push_back(y);
  }
  return rows;
}

std::vector<int> Span(int from, int to) {
  std::vector<int> rows;
  for (int y = from; y <= to; ++y)
    rows.push_back(y);
  return rows;
}

TEST_F(EditorTest, WaveformShowsTheLoudestOfSixSamplesPerColumn) {
  std::vector<int16_t> output(PcmBufferLength, 0);
  // Column 0 reads samples 0, 18, 36 above the centre and 55, 73, 91 below it.
  output[18] = 24300;   // 100 pixels up
  output[36] = -32000;  // the maximum is taken, not the largest magnitude
  output[91] = 2430;    // 10 pixels down
  // Column 10 starts at sample 1102: a full-scale sample reaches 134 pixels.
  output[1102 + 36] = 32767;
  // Column 20 (sample 2205): a sample below 243 divides to nothing.
  output[2205] = 242;
  // Column 30 (sample 3307): all three below the centre negative: their maximum is drawn upward.
  output[3307 + 55] = -4860;
  output[3307 + 73] = -2430;
  output[3307 + 91] = -3000;
  // Column 799 reads up to sample 88180, the last one looked at.
  output[88089 + 91] = 4860;
  ClearCanvasBackground(session.view);
  DrawMixWaveform(session.view, output.data());

  EXPECT_EQ(LitRows(session, 0), Span(35, 144));  // the lower half starts on the centre line
  EXPECT_EQ(LitRows(session, 10), Span(1, 134));
  EXPECT_TRUE(LitRows(session, 20).empty());
  EXPECT_EQ(LitRows(session, 30), Span(126, 135));  // from 135 towards 125, the end left out
  EXPECT_EQ(LitRows(session, 799), Span(135, 154));
  EXPECT_EQ(GetPixel(session.view.canvasBackground, 20, 135), greys::DarkFace);
}

TEST_F(EditorTest, SilentMixLeavesOnlyTheCentreLine) {
  std::vector<int16_t> output(PcmBufferLength, 0);
  for (int i = 0; i < OutputCapacity; i += 2)
    output[i] = 200;
  ClearCanvasBackground(session.view);
  DrawMixWaveform(session.view, output.data());
  for (int x = 0; x < 800; ++x)
    ASSERT_TRUE(LitRows(session, x).empty()) << x;
}

TEST_F(EditorTest, SelectedMagicBlockShowsItsEdgeBodyHighlightAndShadow) {
  const int magic = Add(Magic, 100, 50);  // row 55: the block's top row is canvas y 50
  ComposeCanvas(session);
  const SoundElement& e = document.elements[magic];
  ASSERT_TRUE(e.selected);
  for (int y = 50; y <= 58; ++y)
    EXPECT_EQ(CanvasAt(100, y), 0xF35361u) << y;
  EXPECT_EQ(CanvasAt(100, 59), 0xA21F28u);
  for (int x : {101, 170, 243}) {
    EXPECT_EQ(CanvasAt(x, 50), 0xF35361u) << x;
    for (int y = 51; y <= 58; ++y)
      EXPECT_EQ(CanvasAt(x, y), 0xE83442u) << x << "," << y;
    EXPECT_EQ(CanvasAt(x, 59), 0x891C22u) << x;
  }
  EXPECT_EQ(CanvasAt(244, 55), greys::Canvas);  // length 144: x 100 … 243
  EXPECT_EQ(CanvasAt(150, 49), greys::Canvas);
  EXPECT_EQ(CanvasAt(150, 60), greys::Canvas);
  ASSERT_EQ(session.view.hitList.count, 1);
  EXPECT_EQ(session.view.hitList.entries[0].x0, 100);
  EXPECT_EQ(session.view.hitList.entries[0].x1, 244);
  EXPECT_EQ(session.view.hitList.entries[0].y, 50);
  EXPECT_EQ(session.view.kindColour[Magic], 0xF35361u);

  document.elements[magic].selected = false;
  ComposeCanvas(session);
  EXPECT_EQ(CanvasAt(100, 55), 0xDB2636u);
  EXPECT_EQ(CanvasAt(150, 55), 0xAB0D1Bu);
}

TEST_F(EditorTest, BlockPastTheRightEdgeIsClippedButKeepsItsHitLength) {
  const int swing = Add(Swing, 0, 100);
  document.elements[swing].start = 780;
  document.elements[swing].selected = false;
  ComposeCanvas(session);
  EXPECT_EQ(CanvasAt(780, 100), 0x4F9889u);  // edge
  EXPECT_EQ(CanvasAt(799, 101), 0x498277u);  // body up to the last column
  ASSERT_EQ(session.view.hitList.count, 1);
  EXPECT_EQ(session.view.hitList.entries[0].x1, 924);
}

TEST_F(EditorTest, BlocksAtTheTopEdgeShowTheirLowerRows) {
  const int high = Add(Wood, 10, 0);
  document.elements[high].row = 0;  // as a file may store it: the block starts 5 rows above the canvas
  document.elements[high].selected = false;
  const int lower = Add(Wood, 300, 0);
  document.elements[lower].row = 1;
  document.elements[lower].selected = false;
  ComposeCanvas(session);
  EXPECT_EQ(CanvasAt(50, 0), 0x916E35u);  // source row 5 of the body
  EXPECT_EQ(CanvasAt(50, 4), 0x574220u);  // its shadow row
  EXPECT_EQ(CanvasAt(50, 5), greys::Canvas);
  // Only the block whose top is at most 4 rows above the canvas can be hit.
  ASSERT_EQ(session.view.hitList.count, 1);
  EXPECT_EQ(session.view.hitList.entries[0].element, lower);
  EXPECT_EQ(session.view.hitList.entries[0].y, -4);
}

TEST_F(EditorTest, MutedBlockAndBlockWithoutSamplesWearTheMuteMark) {
  const int muted = Add(Fire, 200, 100);  // canvas y 100
  document.elements[muted].muted = 1;
  document.elements[muted].selected = false;
  ComposeCanvas(session);
  const Surface& atlas = session.view.sheets.glyphAtlas;
  // The image centred on the block's top-left corner, its shadow one pixel lower right.
  EXPECT_EQ(CanvasAt(200, 100), GetPixel(atlas, 206 + 3, 24 + 3));
  EXPECT_EQ(CanvasAt(197, 100), GetPixel(atlas, 206 + 0, 24 + 3));
  EXPECT_EQ(CanvasAt(204, 101), greys::Canvas);  // shadow over the block: cut by the first mask
  EXPECT_EQ(CanvasAt(205, 101), 0x7C7A04u);      // the block's body again

  document.elements[muted].muted = 0;
  document.elements[muted].samples.reset();
  ComposeCanvas(session);
  EXPECT_EQ(CanvasAt(200, 100), GetPixel(atlas, 206 + 3, 24 + 3));
}

TEST_F(EditorTest, CtrlMoveShowsEveryMovedBlockAlsoWhereItWas) {
  const int a = Add(Swing, 100, 40), b = Add(Explosion, 400, 140);
  document.elements[a].selected = document.elements[b].selected = true;
  session.interaction.canvas.saved[a] = {100, 45};
  session.interaction.canvas.saved[b] = {400, 145};
  document.elements[a].start = 150;
  document.elements[a].row = 85;
  document.elements[b].start = 450;
  document.elements[b].row = 185;
  session.interaction.canvas.copyPreview = true;
  ComposeCanvas(session);

  ASSERT_EQ(session.view.hitList.count, 4);
  const int expected[4][4] = {{150, 294, 80, a}, {100, 244, 40, a}, {450, 594, 180, b}, {400, 544, 140, b}};
  for (int n = 0; n < 4; ++n) {
    const HitEntry& e = session.view.hitList.entries[n];
    EXPECT_EQ(e.x0, expected[n][0]) << n;
    EXPECT_EQ(e.x1, expected[n][1]) << n;
    EXPECT_EQ(e.y, expected[n][2]) << n;
    EXPECT_EQ(e.element, expected[n][3]) << n;
    EXPECT_EQ(CanvasAt(e.x0 + 20, e.y + 4), e.element == a ? 0x80CBC0u : 0xD06E2Cu) << n;
  }

  // With three elements there is no room for copies: no preview is drawn.
  Add(Magic, 700, 250);
  document.elements[a].selected = document.elements[b].selected = true;
  ComposeCanvas(session);
  EXPECT_EQ(session.view.hitList.count, 3);
  EXPECT_EQ(CanvasAt(120, 44), greys::Canvas);
}

TEST_F(EditorTest, SelectionBandIsDottedOnOddPixels) {
  session.interaction.canvas.bandState = BandActive;
  session.interaction.canvas.pressX = 60;
  session.interaction.canvas.pressY = 30;
  session.interaction.canvas.cornerX = 20;  // drawn from right to left: the same rectangle
  session.interaction.canvas.cornerY = 11;
  ComposeCanvas(session);
  EXPECT_EQ(CanvasAt(21, 11), greys::KeyFace);
  EXPECT_EQ(CanvasAt(22, 11), greys::Canvas);
  EXPECT_EQ(CanvasAt(59, 30), greys::KeyFace);
  EXPECT_EQ(CanvasAt(20, 12), greys::Canvas);
  EXPECT_EQ(CanvasAt(20, 13), greys::KeyFace);
  EXPECT_EQ(CanvasAt(60, 29), greys::KeyFace);
  EXPECT_EQ(CanvasAt(60, 28), greys::Canvas);
  EXPECT_EQ(CanvasAt(40, 20), greys::Canvas);
  session.interaction.canvas.bandState = BandPending;  // not started yet: nothing is drawn
  ComposeCanvas(session);
  EXPECT_EQ(CanvasAt(21, 11), greys::Canvas);
}

// Whether the resize hint's glyph lies at window (x, y) in the back buffer.
bool HintAt(const EditorSession& session, int x, int y) {
  for (int j = 0; j < 9; ++j) {
    for (int i = 0; i < 11; ++i) {
      const Colour glyph = GetPixel(session.view.sheets.glyphAtlas, 188 + i, 24 + j);
      if ((GetPixel(session.view.backBuffer, x + i, y + j) & glyph) != glyph)
        return false;
    }
  }
  return true;
}

TEST_F(EditorTest, ResizeHintAppearsBesideTheRightEndOfResizableSelectedBlocks) {
  const struct {
    int kind;
    int row;  // the block's top is row - 5
    bool selected;
    int hintY;  // window y of the hint, or 0 for none
  } cases[] = {
      {Swing, 15, true, 70 + 10 + 9},  // near the top edge: below the block
      {Swing, 21, true, 70 + 16 - 9},  // elsewhere above it
      {Vol, 121, true, 70 + 116 - 9}, {Sample, 121, true, 0}, {Eq, 121, true, 0}, {Swing, 121, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "kind " << c.kind << " row " << c.row);
    Start(ComputeLayout(1024, 768));
    document = SoundDocument{};
    document.notices = &session.notices;
    const int i = Add(c.kind, 100, 0);
    document.elements[i].row = static_cast<uint16_t>(c.row);
    document.elements[i].selected = c.selected;
    ComposeCanvas(session);
    RedrawFrame(session);
    const HitEntry e = session.view.hitList.entries[0];
    const int frames = window.frames;
    EditorMove(session, 40 + e.x1 - 2, 70 + e.y + 4);
    if (c.hintY == 0) {
      EXPECT_FALSE(session.view.resizeHintShown);
      EXPECT_EQ(window.frames, frames);
    } else {
      EXPECT_TRUE(session.view.resizeHintShown);
      EXPECT_TRUE(HintAt(session, 40 + e.x1 - 5, c.hintY));
      // Moving away takes it off again.
      EditorMove(session, 40 + 700, 70 + 200);
      EXPECT_FALSE(session.view.resizeHintShown);
      EXPECT_FALSE(HintAt(session, 40 + e.x1 - 5, c.hintY));
    }
  }
}

}  // namespace
}  // namespace korvane
