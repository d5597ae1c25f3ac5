// The help screen of F1 and the playhead: both are drawn over the presented frame only, so BackBuffer
// and everything it holds stay as they are.
#include <gtest/gtest.h>

#include "editor/greys.h"
#include "mouse_fixture.h"

namespace korvane::testing {
namespace {

class OverlayTest : public MouseTest {
 protected:
  bool ShowsBackBufferOnly() const { return window.shown.pixels == session.view.backBuffer.pixels; }
  // Rows 0 … 269 of a canvas column as the window shows them, against BackBuffer.
  int ColumnPixelsShownAs(int column, Colour colour) const {
    int count = 0;
    for (int y = 0; y < CanvasHeight; ++y)
      count += ShownOnCanvas(column, y) == colour ? 1 : 0;
    return count;
  }
  void Frame() { RunTimers(); }
};

TEST_F(OverlayTest, F1ShowsTheHelpOverTheFrameAndAnyKeyClosesItDoingNothingElse) {
  AddWithDefaults(Swing, 100, 100);
  PresentFrame(session);
  const std::vector<Colour> backBefore = session.view.backBuffer.pixels;
  Key(keys::F1);
  ASSERT_TRUE(session.overlays.help.open);
  EXPECT_EQ(session.view.backBuffer.pixels, backBefore);
  EXPECT_FALSE(ShowsBackBufferOnly());
  // Every line of the list is on the screen: BoxText draws each text as a box of its length.
  EXPECT_EQ(text.lastText, HelpLines().back().meaning);

  // Nothing beneath it is described while it is open.
  const Rect play = PlaceOf(session, {Control::Play}).picture;
  MoveTo(play.x + 10, play.y + 10);
  EXPECT_EQ(MillisecondsToNextTimer(session), -1);

  KeyDown(keys::Enter);  // closes, and plays nothing
  EXPECT_FALSE(session.overlays.help.open);
  EXPECT_TRUE(ShowsBackBufferOnly());
  EXPECT_EQ(playback.calls, "");
  // The key that closed it does not act when it repeats either; released and pressed again it plays.
  KeyDown(keys::Enter);
  EXPECT_EQ(playback.calls, "");
  KeyUp(keys::Enter);
  Key(keys::Enter);
  EXPECT_EQ(playback.calls, "stop start ");

  // A modifier closes it and still counts as held.
  Key(keys::F1);
  KeyDown(keys::Shift);
  EXPECT_FALSE(session.overlays.help.open);
  EXPECT_TRUE(session.input.keyboard.shift);
  KeyUp(keys::Shift);
  EXPECT_FALSE(session.input.keyboard.shift);
}

// On the largest and the shortest window the whole list lies inside the help screen's box: every pixel
// that differs from BackBuffer, the last line's included.
TEST_F(OverlayTest, TheWholeHelpFitsInsideItsBoxOnEveryWindow) {
  for (const auto& desktop : {std::pair{1024, 768}, std::pair{800, 500}}) {
    SCOPED_TRACE(std::to_string(desktop.first) + " x " + std::to_string(desktop.second));
    Start(ComputeLayout(desktop.first, desktop.second));
    Key(keys::F1);
    const Rect box = HelpBox(session);
    ASSERT_GT(box.height, 0);
    int outside = 0, inside = 0;
    for (int y = 0; y < session.view.layout.clientHeight; ++y) {
      for (int x = 0; x < session.view.layout.clientWidth; ++x) {
        const bool changed = GetPixel(window.shown, x, y) != GetPixel(session.view.backBuffer, x, y);
        (box.Contains(x, y) ? inside : outside) += changed ? 1 : 0;
      }
    }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 0);
    EXPECT_LE(box.Bottom(), session.view.layout.clientHeight - 2);
    // The last line's box (BoxText draws 12 rows) ends above the box's bottom border.
    const int lastMeaningWidth = static_cast<int>(std::string(HelpLines().back().meaning).size());
    bool lastLineFound = false;
    for (int y = box.y; y + 12 < box.Bottom() && !lastLineFound; ++y) {
      for (int x = box.x; x < box.Right() - lastMeaningWidth && !lastLineFound; ++x)
        lastLineFound = y > box.Bottom() - 40 && GetPixel(window.shown, x, y) == greys::TitleText;
    }
    EXPECT_TRUE(lastLineFound);
    Key(keys::F1 + 1);
  }
}

TEST_F(OverlayTest, APressClosesTheHelpAndNeitherItNorItsReleaseActsOnWhatIsBeneath) {
  const int slot = AddWithDefaults(Swing, 100, 100);
  DeselectAll(document);
  ComposeCanvas(session);
  Key(keys::F1);
  // A press on the block below would select it; a drag from a palette icon would add an element.
  PressCanvas(120, 100);
  EXPECT_FALSE(session.overlays.help.open);
  EXPECT_FALSE(document.elements[slot].selected);
  Release();

  Key(keys::F1);
  const Rect icon = PlaceOf(session, {Control::PaletteIcon, Wood}).picture;
  Drag(icon.x + 10, icon.y + 10, ContentX + 400, CanvasTop + 150);
  EXPECT_FALSE(session.overlays.help.open);
  EXPECT_EQ(document.count, 1);
  EXPECT_EQ(session.interaction.palette.draggedIcon, 0);
  // The next press is a press again.
  DragOnCanvas(400, 200, 400, 200);
  Drag(icon.x + 10, icon.y + 10, ContentX + 400, CanvasTop + 150);
  EXPECT_EQ(document.count, 2);
}

TEST_F(OverlayTest, ThePlayheadStandsAtTheHeardColumnWhileTheSoundPlaysAndGoesAtItsEnd) {
  AddWithDefaults(Swing, 100, 100);
  Key(keys::Enter);
  const Surface back = session.view.backBuffer;
  // The first frame is due at once.
  EXPECT_EQ(MillisecondsToNextTimer(session), 0);

  playback.heard = 11025;  // 0.25 s: column 100
  Frame();
  EXPECT_EQ(ColumnPixelsShownAs(100, greys::TitleText), CanvasHeight);
  EXPECT_EQ(MillisecondsToNextTimer(session), PlayheadFrameMilliseconds);
  EXPECT_EQ(session.view.backBuffer.pixels, back.pixels);
  // Outside its column the window shows BackBuffer.
  Surface withoutLine = window.shown;
  for (int y = CanvasTop; y < CanvasTop + CanvasHeight; ++y)
    SetPixel(withoutLine, ContentX + 100, y, GetPixel(back, ContentX + 100, y));
  EXPECT_EQ(withoutLine.pixels, back.pixels);

  window.now += PlayheadFrameMilliseconds;
  playback.heard = 22050 + 110;  // column trunc(22160 / 110.25) = 200
  Frame();
  EXPECT_EQ(ColumnPixelsShownAs(200, greys::TitleText), CanvasHeight);
  EXPECT_EQ(ColumnPixelsShownAs(100, greys::TitleText), 0);

  // A frame that finds it in the same column shows nothing new.
  const int frames = window.frames;
  window.now += PlayheadFrameMilliseconds;
  playback.heard = 22100;
  Frame();
  EXPECT_EQ(window.frames, frames);

  window.now += PlayheadFrameMilliseconds;
  playback.heard = -1;  // heard to its end
  Frame();
  EXPECT_TRUE(ShowsBackBufferOnly());
  EXPECT_EQ(MillisecondsToNextTimer(session), -1);
}

TEST_F(OverlayTest, ThePlayheadPassesBehindTheFloatingTransportBox) {
  // The sound still sounds where the box floats: the playhead stops at the sound's end.
  AddWithDefaults(Swing, 250, 100);
  // The box dragged by its grip onto the canvas.
  const Rect grip = PlaceOf(session, {Control::TransportGrip}).reach;
  Drag(grip.x + 5, grip.y + 5, ContentX + 300, CanvasTop + 100);
  const Rect box = PlaceOf(session, {Control::TransportBox}).picture;
  ASSERT_TRUE(box.Contains(ContentX + 300, CanvasTop + 100));
  Key(keys::Enter);
  playback.heard = static_cast<int>((box.x + 20 - ContentX) * TimeUnit) + 1;
  Frame();
  const int column = box.x + 20 - ContentX;
  EXPECT_EQ(ColumnPixelsShownAs(column, greys::TitleText), CanvasHeight - box.height);
  for (int y = box.y; y < box.Bottom(); ++y)
    EXPECT_EQ(GetPixel(window.shown, box.x + 20, y), GetPixel(session.view.backBuffer, box.x + 20, y));
}

TEST_F(OverlayTest, WithoutASoundDeviceThePlayheadNeverAppears) {
  AddWithDefaults(Swing, 100, 100);
  Key(keys::Enter);  // the device says nothing is heard
  Frame();
  EXPECT_TRUE(ShowsBackBufferOnly());
  EXPECT_EQ(MillisecondsToNextTimer(session), -1);
}

}  // namespace
}  // namespace korvane::testing
