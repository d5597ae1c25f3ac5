// Tooltips: after the pointer rests on a control for the hover delay, a box beside it names the
// control; it never covers what it describes and goes at a press or when the pointer moves away.
#include <gtest/gtest.h>

#include "descriptions/parameter_values.h"
#include "editor/greys.h"
#include "editor/panel.h"
#include "editor/parameter_text.h"
#include "mouse_fixture.h"

namespace korvane::testing {
namespace {

class TooltipTest : public MouseTest {
 protected:
  void SetUp() override {
    MouseTest::SetUp();
    session.overlays.describeValue = DescribeParameterValue;  // as the shell hands it over
  }
  // The pointer comes to (x, y) and rests there until the hover delay has run out.
  void RestAt(int x, int y) {
    MoveTo(x, y);
    window.now += HoverDelayMilliseconds;
    RunTimers();
  }
  const TooltipState& Tooltip() const { return session.overlays.tooltip; }

  // The window shows BackBuffer and nothing over it.
  bool ShowsBackBufferOnly() const { return window.shown.pixels == session.view.backBuffer.pixels; }

  // The pixels of the rectangle that differ between what the window shows and BackBuffer.
  int ChangedPixels(const Rect& r) const {
    int changed = 0;
    for (int y = r.y; y < r.Bottom(); ++y) {
      for (int x = r.x; x < r.Right(); ++x)
        changed += GetPixel(window.shown, x, y) != GetPixel(session.view.backBuffer, x, y) ? 1 : 0;
    }
    return changed;
  }
};

Point Centre(const Rect& r) {
  return {r.x + r.width / 2, r.y + r.height / 2};
}

TEST_F(TooltipTest, AppearsOnceThePointerHasRestedForTheDelayAndGoesAtAPress) {
  AddWithDefaults(Swing, 100, 100);
  PresentFrame(session);
  const Rect play = PlaceOf(session, {Control::Play}).picture;
  MoveTo(Centre(play).x, Centre(play).y);
  EXPECT_EQ(MillisecondsToNextTimer(session), HoverDelayMilliseconds);

  window.now += HoverDelayMilliseconds - 1;
  RunTimers();
  EXPECT_FALSE(Tooltip().shown);
  EXPECT_TRUE(ShowsBackBufferOnly());

  window.now += 1;
  RunTimers();
  ASSERT_TRUE(Tooltip().shown);
  EXPECT_EQ(Tooltip().lines, (std::vector<std::string>{"Play", "Enter or A"}));
  EXPECT_EQ(MillisecondsToNextTimer(session), -1);
  // The keypad's light border and face, the lines in the title's grey, and nothing else changed.
  const Rect box = Tooltip().box;
  EXPECT_EQ(GetPixel(window.shown, box.x, box.y), greys::TitleStrip);
  EXPECT_EQ(GetPixel(window.shown, box.Right() - 1, box.Bottom() - 1), greys::TitleStrip);
  EXPECT_EQ(GetPixel(window.shown, box.x + 2, box.y + 2), greys::Window);
  EXPECT_EQ(GetPixel(window.shown, box.x + 6, box.y + 3), greys::TitleText);
  EXPECT_EQ(GetPixel(window.shown, box.x + 6 + 3, box.y + 3 + 14), greys::TitleText);  // "Enter or A"
  EXPECT_EQ(ChangedPixels({0, 0, session.view.layout.clientWidth, session.view.layout.clientHeight}),
            ChangedPixels(box));
  EXPECT_EQ(ChangedPixels(play), 0);
  EXPECT_GT(box.y, play.Bottom() - 1);  // below the button, which has room under it

  // Resting on goes on showing it; the press takes it away before the play button is pressed.
  MoveTo(Centre(play).x + 3, Centre(play).y);
  EXPECT_TRUE(Tooltip().shown);
  Press(lastX, lastY);
  EXPECT_FALSE(Tooltip().shown);
  EXPECT_TRUE(ShowsBackBufferOnly());
  Release();
  EXPECT_EQ(playback.calls, "stop start ");
}

TEST_F(TooltipTest, GoesWhenThePointerMovesAwayAndTellsTheNextControlAfterItsOwnDelay) {
  const Rect save = PlaceOf(session, {Control::Save}).picture;
  const Rect exportButton = PlaceOf(session, {Control::Export}).picture;
  RestAt(Centre(save).x, Centre(save).y);
  ASSERT_TRUE(Tooltip().shown);
  EXPECT_EQ(Tooltip().lines[0], "Save the parameter file");

  MoveTo(Centre(exportButton).x, Centre(exportButton).y);
  EXPECT_FALSE(Tooltip().shown);
  EXPECT_TRUE(ShowsBackBufferOnly());
  EXPECT_EQ(MillisecondsToNextTimer(session), HoverDelayMilliseconds);
  window.now += HoverDelayMilliseconds;
  RunTimers();
  EXPECT_EQ(Tooltip().lines, (std::vector<std::string>{"Export WAV", "W"}));

  // Over empty canvas nothing is described, and no timer is left running.
  MoveTo(ContentX + 400, CanvasTop + 200);
  EXPECT_FALSE(Tooltip().shown);
  EXPECT_EQ(MillisecondsToNextTimer(session), -1);
  EXPECT_TRUE(ShowsBackBufferOnly());

  // Leaving the window takes it away too.
  RestAt(Centre(save).x, Centre(save).y);
  ASSERT_TRUE(Tooltip().shown);
  EditorPointerLeft(session);
  EXPECT_FALSE(Tooltip().shown);
  EXPECT_TRUE(ShowsBackBufferOnly());
}

// The hover delay and a notice's two seconds are timers of one clock: the loop wakes for the first,
// and a notice that ends leaves the tooltip where it is.
TEST_F(TooltipTest, TheHoverDelayAndANoticeShareTheLoopsOneDeadline) {
  const Rect play = PlaceOf(session, {Control::Play}).picture;
  ShowNotice(session, "Saved sword.krva");
  MoveTo(Centre(play).x, Centre(play).y);
  EXPECT_EQ(MillisecondsToNextTimer(session), HoverDelayMilliseconds);
  window.now += HoverDelayMilliseconds;
  RunTimers();
  ASSERT_TRUE(Tooltip().shown);
  EXPECT_TRUE(session.view.title.noticeShown);
  EXPECT_EQ(MillisecondsToNextTimer(session), NoticeMilliseconds - HoverDelayMilliseconds);
  const Rect box = Tooltip().box;
  window.now += NoticeMilliseconds - HoverDelayMilliseconds;
  RunTimers();
  EXPECT_FALSE(session.view.title.noticeShown);
  EXPECT_TRUE(Tooltip().shown);
  EXPECT_EQ(GetPixel(window.shown, box.x, box.y), greys::TitleStrip);
  EXPECT_EQ(MillisecondsToNextTimer(session), -1);
}

TEST_F(TooltipTest, AKeyTakesItAwayAndAHeldButtonKeepsItAway) {
  const Rect play = PlaceOf(session, {Control::Play}).picture;
  RestAt(Centre(play).x, Centre(play).y);
  ASSERT_TRUE(Tooltip().shown);
  KeyDown(keys::Shift);
  EXPECT_FALSE(Tooltip().shown);
  KeyUp(keys::Shift);

  // While a button is held (a slider drag, a drag of the box) nothing is described.
  const Rect grip = PlaceOf(session, {Control::TransportGrip}).reach;
  Press(Centre(grip).x, Centre(grip).y);
  MoveTo(Centre(grip).x - 100, Centre(grip).y + 200);
  window.now += 10 * HoverDelayMilliseconds;
  RunTimers();
  EXPECT_FALSE(Tooltip().shown);
  Release();
}

// Every described control, on the largest and the smallest window, with the slider columns of the
// kind that shows fourteen and blocks at the canvas's edges: the box lies inside the window and none
// of the control's pixels change.
TEST_F(TooltipTest, NeverCoversTheControlItDescribesAndStaysInsideTheWindow) {
  for (const auto& desktop : {std::pair{1024, 768}, std::pair{800, 500}}) {
    SCOPED_TRACE(std::to_string(desktop.first) + " x " + std::to_string(desktop.second));
    document = SoundDocument{};
    document.notices = &session.notices;
    Start(ComputeLayout(desktop.first, desktop.second));
    session.overlays.describeValue = DescribeParameterValue;
    const int contentX = session.view.layout.contentX;
    Add(Swing, 0, 2);     // the top left corner
    Add(Wood, 780, 265);  // the bottom right corner, running past the canvas
    Add(Eq, 400, 130);
    ComposeCanvas(session);
    RedrawFrame(session);
    PresentFrame(session);

    std::vector<std::pair<Rect, std::string>> controls;
    for (const ControlPlace& place : ControlsOnScreen(session)) {
      HoverTarget target;
      const Point at = Centre(place.picture);
      if (place.id.control != Control::Canvas && HoverTargetAt(session, at.x, at.y, target) &&
          target.id == place.id) {
        controls.emplace_back(
            place.picture, std::string(ControlName(place.id.control)) + " " + std::to_string(place.id.index));
      }
    }
    for (int slot = 0; slot < document.count; ++slot) {
      const HitEntry& e = session.view.hitList.entries[slot];
      const int left = std::max<int>(e.x0, 0), right = std::min<int>(e.x1, CanvasWidth);
      controls.emplace_back(Rect{contentX + left, CanvasTop + e.y, right - left, BlockHeight},
                            "block " + std::to_string(slot));
    }
    // The title buttons, the palette, the transport and file buttons, Eq's sliders, the blocks. On the
    // short screen the canvas lies over the glyphs.
    const size_t sliderParts = session.view.layout.clientHeight >= OverlayThresholdHeight ? 3 : 2;
    ASSERT_EQ(controls.size(), 3u + 10u + 5u + sliderParts * static_cast<size_t>(Kinds[Eq].sliderCount) + 3u);

    for (const auto& [picture, name] : controls) {
      SCOPED_TRACE(name);
      MoveTo(2, 21);  // the window's frame: nothing there
      const Point at = Centre(picture);
      RestAt(at.x, at.y);
      ASSERT_TRUE(Tooltip().shown);
      const Rect box = Tooltip().box;
      EXPECT_GE(box.x, 2);
      EXPECT_GE(box.y, 2);
      EXPECT_LE(box.Right(), session.view.layout.clientWidth - 2);
      EXPECT_LE(box.Bottom(), session.view.layout.clientHeight - 2);
      EXPECT_EQ(ChangedPixels(picture), 0);
      EXPECT_EQ(GetPixel(window.shown, at.x, at.y), GetPixel(session.view.backBuffer, at.x, at.y));
    }
  }
}

TEST_F(TooltipTest, ABlockTellsItsKindStartAndLengthInMillisecondsAndWhetherItIsMuted) {
  AddWithDefaults(Swing, 100, 100);  // start 100: 250 ms; length 144: 360 ms
  const int slot = AddWithDefaults(Rv, 400, 200);
  document.elements[slot].length = 41;
  ToggleMute(document, slot, false);
  ComposeCanvas(session);
  RedrawFrame(session);

  RestAt(ContentX + 150, CanvasTop + 100);
  EXPECT_EQ(Tooltip().lines, (std::vector<std::string>{"Swing", "start 250.0 ms, length 360.0 ms"}));
  MoveTo(ContentX + 405, CanvasTop + 200);
  window.now += HoverDelayMilliseconds;
  RunTimers();
  EXPECT_EQ(Tooltip().lines, (std::vector<std::string>{"Rv", "start 1000.0 ms, length 102.5 ms", "muted"}));
  // Below the block, whose rows stay as they were.
  EXPECT_EQ(Tooltip().box.y, CanvasTop + 200 + BlockHeight + 3);
}

TEST_F(TooltipTest, APaletteIconTellsItsKindAndWhetherTheTimelineHasRoom) {
  const Rect magic = PlaceOf(session, {Control::PaletteIcon, Magic}).picture;
  RestAt(Centre(magic).x, Centre(magic).y);
  EXPECT_EQ(Tooltip().lines, (std::vector<std::string>{"Magic", "drag it onto the timeline"}));
  for (int i = 0; i < MaxElements; ++i)
    AddWithDefaults(Swing, 100 + 200 * i, 100);
  MoveTo(2, 21);
  RestAt(Centre(magic).x, Centre(magic).y);
  EXPECT_EQ(Tooltip().lines[1], "the timeline holds three elements already");
}

TEST_F(TooltipTest, ASliderTellsTheRoleAndValueOfItsParameterByItsGlyphTrackAndValue) {
  const int slot = AddWithDefaults(Swing, 100, 100);
  const SoundElement& swing = document.elements[slot];
  const ParameterText expected = DescribeParameter(swing, 3, DescribeParameterValue);
  for (const Control part : {Control::SliderGlyph, Control::ValueLabel, Control::SliderTrack}) {
    MoveTo(2, 21);
    const Rect at = PlaceOf(session, {part, 3}).picture;
    RestAt(Centre(at).x, Centre(at).y);
    EXPECT_EQ(Tooltip().lines, (std::vector<std::string>{expected.role, expected.value}));
  }
  // Beside the track, at the pointer's height.
  const Rect track = PlaceOf(session, {Control::SliderTrack, 3}).picture;
  EXPECT_GT(Tooltip().box.x, track.Right());
}

}  // namespace
}  // namespace korvane::testing
