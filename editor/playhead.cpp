// The playhead: while the sound plays, a thin line over the canvas at the column being heard, up to
// the sound's end.
#include <algorithm>

#include "editor/frame.h"
#include "editor/greys.h"
#include "editor/overlays.h"
#include "editor/session.h"

namespace korvane {

namespace {

constexpr Colour PlayheadColour = greys::TitleText;

// The canvas column of a sample: one column per 110.25 samples.
int ColumnOfSample(int sample) {
  return std::clamp(static_cast<int>(sample / TimeUnit), 0, CanvasWidth - 1);
}

}  // namespace

void FollowPlayback(EditorSession& session) {
  PlayheadState& playhead = session.overlays.playhead;
  playhead.following = true;
  ScheduleTimer(session, TimerId::PlayheadFrame, 0);  // the first frame on the loop's next pass
}

void AdvancePlayhead(EditorSession& session) {
  PlayheadState& playhead = session.overlays.playhead;
  PlaybackDevice* playback = session.ports.playback;
  int heard = playhead.following && playback ? playback->HeardSample() : -1;
  // The device plays the whole two seconds, but the sound is over at its last sample that is not silent.
  if (session.lastSound.onCanvas && heard >= session.lastSound.end)
    heard = -1;
  if (heard < 0) {
    playhead.following = false;
  } else {
    ScheduleTimer(session, TimerId::PlayheadFrame, PlayheadFrameMilliseconds);
  }
  const int column = heard < 0 ? -1 : ColumnOfSample(heard);
  if (column == playhead.column)
    return;
  playhead.column = column;
  MarkChanged(session, ChangedScreen);
}

void DrawPlayhead(const EditorSession& session, Surface& screen) {
  const int column = session.overlays.playhead.column;
  if (column < 0)
    return;
  const Rect canvas = PlaceOf(session, {Control::Canvas}).picture;
  // The line belongs to the canvas: what is drawn over the canvas (the floating transport box, the
  // panel on a short screen) stays in front of it.
  const Rect box = PlaceOf(session, {Control::TransportBox}).picture;
  const EditorView& view = session.view;
  const int bottom = view.panelOverlay ? std::min(canvas.Bottom(), view.layout.panelTop) : canvas.Bottom();
  const int x = canvas.x + column;
  for (int y = canvas.y; y < bottom; ++y) {
    if (!box.Contains(x, y))
      SetPixel(screen, x, y, PlayheadColour);
  }
}

}  // namespace korvane
