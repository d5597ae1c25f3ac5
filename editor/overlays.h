// What the editor draws over the presented frame and never into BackBuffer: the tooltip that names the
// control under a resting pointer, the help screen of F1, and the playhead that follows the sound. While
// none of them is in use the window shows BackBuffer exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "editor/layout.h"
#include "editor/parameter_text.h"

namespace korvane {

// How long the pointer rests on a control before its tooltip shows.
constexpr int HoverDelayMilliseconds = 400;
// The playhead moves at about sixty frames a second while the sound plays, and not at all otherwise.
constexpr int PlayheadFrameMilliseconds = 16;

// What the pointer is over, as far as a tooltip tells it apart: a control, and on the timeline the
// element whose block a press there would pick.
struct HoverTarget {
  ControlId id;
  int element = -1;
  bool operator==(const HoverTarget&) const = default;
};

struct TooltipState {
  bool hasTarget = false;  // the pointer rests on something a tooltip describes
  HoverTarget target;
  bool shown = false;
  Rect box;    // where it is drawn, inside the window
  Rect avoid;  // the control it describes, which it never covers
  std::vector<std::string> lines;
};

struct HelpState {
  bool open = false;
  // The press that closed the help screen: its release does nothing either.
  bool releaseSwallowed = false;
};

struct PlayheadState {
  bool following = false;  // a sound was started and has not been heard to its end
  int column = -1;         // the canvas column the line stands on; −1 while none is drawn
};

struct Overlays {
  // A slider's value in the sound's units, for its tooltip; without one the tooltip names the role.
  ParameterValueFunction describeValue = nullptr;
  TooltipState tooltip;
  HelpState help;
  PlayheadState playhead;
};

struct EditorSession;
struct Surface;
struct SoundDocument;

// [SECTION] Tooltip

// The pointer moved to client point (x, y) with no button held: a tooltip that no longer describes
// what it is over goes, and a new target starts the hover delay.
void HoverAt(EditorSession& session, int x, int y);
// What the pointer at (x, y) is over for a tooltip; false where nothing is described.
bool HoverTargetAt(const EditorSession& session, int x, int y, HoverTarget& target);
// The tooltip goes and the pointer's target is forgotten, until it moves again.
void HideTooltip(EditorSession& session);
// The lines a tooltip shows for the target: the name first, then its key or its value.
std::vector<std::string> TooltipLines(const EditorSession& session, const HoverTarget& target);
// The hover delay ran out with the pointer still on its target.
void ShowTooltip(EditorSession& session);
// Where a box of this size goes beside the control it describes, inside the window; it never covers
// the control. Tall controls (the sliders) take it beside them at the pointer's height.
Rect PlaceTooltip(const Layout& layout, const Rect& avoid, int width, int height, int pointerY,
                  bool besideFirst);

// [SECTION] Help screen

struct HelpLine {
  const char* gesture;  // a key or a mouse gesture; a heading when `meaning` is null
  const char* meaning;
};
// Every key and mouse gesture, in the order the help screen lists them; withMatch adds the match of
// a dropped recording, for a shell that has one.
const std::vector<HelpLine>& HelpLines(bool withMatch = false);
// Where the help screen lies: centred under the title bar, its lines closer together on a short window.
Rect HelpBox(const EditorSession& session);
void OpenHelp(EditorSession& session);
void CloseHelp(EditorSession& session);

// [SECTION] Playhead

// A sound was started: the playhead follows it from the next frame on.
void FollowPlayback(EditorSession& session);
// One frame of the playhead: it moves to the heard sample, and goes when the sound has been heard.
void AdvancePlayhead(EditorSession& session);

// [SECTION] Drawing

// The tooltip and the help screen over the presented frame, in front of everything.
void DrawOverlays(const EditorSession& session, Surface& screen);
// The playhead over the canvas, behind the dragged palette icon.
void DrawPlayhead(const EditorSession& session, Surface& screen);
void DrawTooltip(const EditorSession& session, Surface& screen);
void DrawHelp(const EditorSession& session, Surface& screen);

}  // namespace korvane
