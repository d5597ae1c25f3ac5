// The units view: under each slider its value in the sound's units in place of the 0 … 200 figure,
// above each Eq band its centre frequency, and a time ruler over the timeline. Off, the panel and
// the timeline are drawn exactly as without it.
#pragma once

#include <string>

namespace korvane {

struct EditorSession;
struct Surface;
struct Rect;

// U: the view is shown or hidden, and the choice is kept for the next run.
void ToggleUnitsView(EditorSession& session);
// Text centred on a column's middle x, clipped to the room a staggered label has.
void DrawCentredText(EditorSession& session, int middleX, int y, const std::string& text);
// The ruler over the top of the timeline, over the presented frame: a tick every 100 ms, a longer one
// with its time every half second.
void DrawTimeRuler(const EditorSession& session, Surface& screen);

}  // namespace korvane
