/*
 * Switches the units view and draws its centred texts and time ruler. The toggle draws nothing
 * itself: it flips the flag, stores the choice and marks parts for the later redraw. Texts go into
 * the back buffer, the ruler straight onto the surface passed in, and without a text renderer the
 * ruler keeps its ticks but loses its labels.
 */
#include "editor/units_view.h"

#include <algorithm>
#include <cstdio>

#include "editor/frame.h"
#include "editor/greys.h"
#include "editor/notices.h"
#include "editor/session.h"
#include "editor/settings.h"

namespace korvane {

namespace {

constexpr int PixelsPer100Milliseconds = 40;  // 2.5 ms a timeline pixel
constexpr int ShortTick = 3, LongTick = 7, RulerLabelGap = 2;
constexpr int LabelRoom = 2 * SliderColumnPitch - 4;  // neighbouring labels stand in the other row

}  // namespace

void ToggleUnitsView(EditorSession& session) {
  EditorView& view = session.view;
  if (view.unitsValue == nullptr) {
    ShowNotice(session, "No units to show here");
    return;
  }
  view.unitsShown = !view.unitsShown;
  SetSettingOn(session.settings, UnitsViewSetting, view.unitsShown);
  MarkChanged(session, ChangedFrame | ChangedScreen);
}

void DrawCentredText(EditorSession& session, int middleX, int y, const std::string& text) {
  TextRenderer* renderer = session.ports.text;
  if (renderer == nullptr || text.empty())
    return;
  // The limited width also sets the start, so an overlong text begins LabelRoom / 2 left of the
  // middle and loses its right end.
  const int width = std::min(renderer->MeasureText(text), LabelRoom);
  renderer->DrawText(session.view.backBuffer, middleX - width / 2, y, text, greys::TitleText, width);
}

void DrawTimeRuler(const EditorSession& session, Surface& screen) {
  if (!session.view.unitsShown)
    return;
  const Rect canvas = PlaceOf(session, {Control::Canvas}).picture;
  TextRenderer* text = session.ports.text;
  for (int tick = 0; tick * PixelsPer100Milliseconds < canvas.width; ++tick) {
    const int x = canvas.x + tick * PixelsPer100Milliseconds;
    const bool half = tick % 5 == 0;
    FillBox(screen, x, canvas.y, 1, half ? LongTick : ShortTick, half ? greys::TitleText : greys::KeyFace);
    if (half && tick > 0 && text) {
      char label[16];
      // %g drops trailing zeros: tick 5 reads "0.5 s", tick 10 "1 s".
      std::snprintf(label, sizeof label, "%g s", tick / 10.0);
      text->DrawText(screen, x + RulerLabelGap, canvas.y, label, greys::KeyFace,
                     PixelsPer100Milliseconds * 5);
    }
  }
}

}  // namespace korvane
