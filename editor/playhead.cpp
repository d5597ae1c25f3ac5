// The playhead: while the sound plays, a thin line over the canvas at the column being heard.
#include <algorithm>

#include "editor/editor.h"
#include "editor/greys.h"

namespace korvane {

namespace {

constexpr Colour PlayheadColour = greys::TitleText;

// The canvas column of a sample: one column per 110.25 samples.
int ColumnOfSample(int sample) {
  return std::clamp(static_cast<int>(sample / TimeUnit), 0, CanvasWidth - 1);
}

}  // namespace

void FollowPlayback(Editor& editor) {
  PlayheadState& playhead = editor.overlays.playhead;
  playhead.following = true;
  ScheduleTimer(editor, TimerId::PlayheadFrame, 0);  // the first frame on the loop's next pass
}

void AdvancePlayhead(Editor& editor) {
  PlayheadState& playhead = editor.overlays.playhead;
  const int heard = playhead.following && editor.playback ? editor.playback->HeardSample() : -1;
  if (heard < 0) {
    playhead.following = false;
  } else {
    ScheduleTimer(editor, TimerId::PlayheadFrame, PlayheadFrameMilliseconds);
  }
  const int column = heard < 0 ? -1 : ColumnOfSample(heard);
  if (column == playhead.column)
    return;
  playhead.column = column;
  PresentFrame(editor);
}

void DrawPlayhead(const Editor& editor, Surface& screen) {
  const int column = editor.overlays.playhead.column;
  if (column < 0)
    return;
  const Rect canvas = PlaceOf(editor, {Control::Canvas}).picture;
  // The line belongs to the canvas: what is drawn over the canvas (the floating transport box, the
  // panel on a short screen) stays in front of it.
  const Rect box = PlaceOf(editor, {Control::TransportBox}).picture;
  const int bottom =
      editor.panelOverlay ? std::min(canvas.Bottom(), editor.layout.panelTop) : canvas.Bottom();
  const int x = canvas.x + column;
  for (int y = canvas.y; y < bottom; ++y) {
    if (!box.Contains(x, y))
      SetPixel(screen, x, y, PlayheadColour);
  }
}

}  // namespace korvane
