// The tooltip: after the pointer has rested on a control for the hover delay, a small box beside it
// names the control and tells its key, or for a slider its role and its value in the sound's units.
#include <algorithm>

#include "editor/canvas.h"
#include "editor/frame.h"
#include "editor/greys.h"
#include "editor/overlays.h"
#include "editor/panel.h"
#include "editor/parameter_text.h"
#include "editor/session.h"

namespace korvane {

namespace {

constexpr int TooltipGap = 3;  // between the box and the control it describes
constexpr int TextInsetX = 6, TextInsetY = 3;
constexpr int LineHeight = 14;
constexpr int WindowEdge = 2;  // the frame lines stay visible around the box

// These three parts share one text, are kept clear of over their whole reach, and get their
// tooltip at the side first.
bool IsSliderPart(Control control) {
  return control == Control::SliderTrack || control == Control::SliderGlyph || control == Control::ValueLabel;
}

// Boxes that only touch do not intersect: one spanning x 0 to 10 and one starting at 10 are apart.
bool Intersects(const Rect& a, const Rect& b) {
  return a.x < b.Right() && b.x < a.Right() && a.y < b.Bottom() && b.y < a.Bottom();
}

Rect Union(const Rect& a, const Rect& b) {
  const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  return {left, top, std::max(a.Right(), b.Right()) - left, std::max(a.Bottom(), b.Bottom()) - top};
}

bool InsideWindow(const Layout& layout, const Rect& box) {
  return box.x >= WindowEdge && box.y >= WindowEdge && box.Right() <= layout.clientWidth - WindowEdge &&
         box.Bottom() <= layout.clientHeight - WindowEdge;
}

// When low exceeds high the result is low, a case std::clamp does not allow. A box too large for
// the window thus keeps its left or top edge inside.
int ClampInto(int value, int low, int high) {
  return std::max(low, std::min(value, high));
}

// The block's rows on the canvas, cut to the canvas.
Rect BlockRect(const EditorSession& session, const HitEntry& hit) {
  const Rect canvas = PlaceOf(session, {Control::Canvas}).picture;
  // The hit's coordinates are relative to the canvas. With the canvas at x 10 and 100 wide, a hit
  // from −5 to 20 gives left 10 and right 30, so the part hanging out is cut off.
  const int left = std::max(canvas.x, canvas.x + hit.x0), right = std::min(canvas.Right(), canvas.x + hit.x1);
  const int top = std::max(canvas.y, canvas.y + hit.y);
  const int bottom = std::min(canvas.Bottom(), canvas.y + hit.y + BlockHeight);
  // A block wholly outside the canvas has its right edge before its left one; it gets size 0
  // instead of a negative one.
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// Takes window coordinates and returns a pointer into the session's own hit list, or null where no
// block lies. Do not keep it past a change to that list.
const HitEntry* BlockUnder(const EditorSession& session, int x, int y) {
  const HitList& hits = session.view.hitList;
  const int n = HitEntryAt(hits, x - session.view.layout.contentX, y - CanvasTop);
  return n >= 0 ? &hits.entries[n] : nullptr;
}

// The control a tooltip for the target keeps clear of.
Rect AvoidedRect(const EditorSession& session, const HoverTarget& target) {
  if (target.id.control == Control::Canvas) {
    const HitList& hits = session.view.hitList;
    // The target stores an element, not a hit entry, so the block is looked up again and the first
    // entry for that element is used. An element without an entry gives an empty rectangle.
    for (int n = 0; n < hits.count; ++n) {
      if (hits.entries[n].element == target.element)
        return BlockRect(session, hits.entries[n]);
    }
    return {};
  }
  const ControlPlace place = PlaceOf(session, target.id);
  // A slider part reaches wider than it draws, and the pointer anywhere in that reach is on it.
  return IsSliderPart(target.id.control) ? Union(place.picture, place.reach) : place.picture;
}

std::vector<std::string> NameAndKey(const char* name, const char* key) {
  return key == nullptr ? std::vector<std::string>{name} : std::vector<std::string>{name, key};
}

std::vector<std::string> BlockLines(const SoundElement& element) {
  std::vector<std::string> lines = {
      KindName(element.kind),
      "start " + FormatMilliseconds(element.start) + ", length " + FormatMilliseconds(element.length)};
  if (element.muted)
    lines.emplace_back("muted");
  return lines;
}

std::vector<std::string> PaletteIconLines(const SoundDocument& document, int kind) {
  return {KindName(kind), document.count >= MaxElements ? "the timeline holds three elements already"
                                                        : "drag it onto the timeline"};
}

}  // namespace

// Draws only what ShowTooltip has measured and stored. It does not look at the shown flag, so the
// caller decides whether the box is up.
void DrawTooltip(const EditorSession& session, Surface& screen) {
  const TooltipState& t = session.overlays.tooltip;
  const Rect& box = t.box;
  // The keypad's face and border: it stands out from the dark panel and from the canvas alike.
  FillBox(screen, box.x, box.y, box.width, box.height, greys::TitleStrip);
  // Inset by one pixel on each side, which leaves the first fill visible as the border.
  FillBox(screen, box.x + 1, box.y + 1, box.width - 2, box.height - 2, greys::Window);
  TextRenderer* text = session.ports.text;
  if (text == nullptr)
    return;
  for (size_t i = 0; i < t.lines.size(); ++i) {
    text->DrawText(screen, box.x + TextInsetX, box.y + TextInsetY + LineHeight * static_cast<int>(i),
                   t.lines[i], greys::TitleText, box.width - 2 * TextInsetX);
  }
}

// The target may be written even when the result is false, so read it only after true. HoverAt
// calls this on pointer movement and ShowTooltip again when the delay ends.
bool HoverTargetAt(const EditorSession& session, int x, int y, HoverTarget& target) {
  const SoundDocument& document = session.document;
  const std::vector<ControlPlace> controls = ControlsOnScreen(session);
  const ControlPlace* place = ControlAt(controls, x, y);
  if (place == nullptr)
    return false;
  // The −1 means no element; only the canvas case puts one in its place.
  target = {place->id, -1};
  switch (place->id.control) {
    case Control::Close:
    case Control::Minimise:
    case Control::About:
    case Control::PaletteIcon:
    case Control::Save:
    case Control::Export:
    case Control::TransportGrip:
    case Control::Play:
    case Control::Solo:
      return true;
    case Control::SliderTrack:
    case Control::SliderGlyph:
    case Control::ValueLabel:
      return HasCurrentElement(document);
    case Control::Canvas: {
      const HitEntry* block = BlockUnder(session, x, y);
      // An entry whose element lies past the document's count is refused, so a hit list that still
      // names a removed element gives no target.
      if (block == nullptr || block->element >= document.count)
        return false;
      target.element = block->element;
      return true;
    }
    default:
      return false;
  }
}

// An empty list means there is nothing to tell, and ShowTooltip then shows no box. The lines are
// made when the delay ends, so they tell the values of that moment.
std::vector<std::string> TooltipLines(const EditorSession& session, const HoverTarget& target) {
  const SoundDocument& document = session.document;
  const ControlId id = target.id;
  switch (id.control) {
    case Control::Close:
      return NameAndKey("Close", "Alt+F4");
    case Control::Minimise:
      return NameAndKey("Minimise", nullptr);
    case Control::About:
      return NameAndKey("About", nullptr);
    case Control::PaletteIcon:
      return PaletteIconLines(document, id.index);
    case Control::Save:
      return NameAndKey("Save the parameter file", "with Ctrl held: a _copy beside it");
    case Control::Export:
      return NameAndKey("Export WAV", "W");
    case Control::TransportGrip:
      return NameAndKey("Transport grip", "drag to move play and solo play");
    case Control::Play:
      return NameAndKey("Play", "Enter or A");
    case Control::Solo:
      return NameAndKey("Solo play: the selected elements", "S");
    case Control::SliderTrack:
    case Control::SliderGlyph:
    case Control::ValueLabel: {
      // Keeps the index below valid for a caller that has not gone through HoverTargetAt.
      if (!HasCurrentElement(document))
        return {};
      const SoundElement& element = document.elements[document.CurrentElement];
      const ParameterText text = DescribeParameter(element, id.index, session.overlays.describeValue);
      if (text.role.empty())
        return {};
      // Without a value the role stands alone, so the box has no blank second line.
      if (text.value.empty())
        return {text.role};
      return {text.role, text.value};
    }
    case Control::Canvas:
      if (target.element < 0 || target.element >= document.count)
        return {};
      return BlockLines(document.elements[target.element]);
    default:
      return {};
  }
}

// Tries four places in order of preference and takes the first that lies wholly inside the window
// and clear of the control. For a control at (100, 50), 40 × 20, and a box of 80 × 34 in a roomy
// window, the first place around it is below, at (100, 73).
Rect PlaceTooltip(const Layout& layout, const Rect& avoid, int width, int height, int pointerY,
                  bool besideFirst) {
  const int lowestX = WindowEdge, highestX = layout.clientWidth - WindowEdge - width;
  const int lowestY = WindowEdge, highestY = layout.clientHeight - WindowEdge - height;
  const int alongX = ClampInto(avoid.x, lowestX, highestX);
  // Beside a control the box is centred on the pointer but held within the control's height, then
  // within the window. For a control from y 100 to 180 and a box 34 high, a pointer at 120 gives
  // 103, and one at 175 gives 146 instead of 158. A box taller than the control starts at the
  // control's top.
  const int besideY =
      ClampInto(ClampInto(pointerY - height / 2, avoid.y, avoid.Bottom() - height), lowestY, highestY);
  const Rect below{alongX, avoid.Bottom() + TooltipGap, width, height};
  const Rect above{alongX, avoid.y - TooltipGap - height, width, height};
  const Rect right{avoid.Right() + TooltipGap, besideY, width, height};
  const Rect left{avoid.x - TooltipGap - width, besideY, width, height};
  const Rect beside[4] = {right, left, below, above};
  const Rect around[4] = {below, above, right, left};
  for (const Rect& candidate : besideFirst ? beside : around) {
    if (InsideWindow(layout, candidate) && !Intersects(candidate, avoid))
      return candidate;
  }
  // Larger than any free side: kept inside the window, as far from the control as it can be.
  return {alongX, ClampInto(below.y, lowestY, highestY), width, height};
}

void HoverAt(EditorSession& session, int x, int y) {
  TooltipState& t = session.overlays.tooltip;
  HoverTarget target;
  // The help screen lies over everything: nothing beneath it is described.
  const bool described = !session.overlays.help.open && HoverTargetAt(session, x, y, target);
  // Movement within the same target, or from nothing to nothing, changes nothing: the delay counts
  // from entering the control, and a box already shown stays.
  if (described == t.hasTarget && (!described || target == t.target))
    return;
  // Must come before the new target is stored and its timer set, since it clears the one and
  // cancels the other.
  HideTooltip(session);
  t.hasTarget = described;
  t.target = target;
  if (described)
    ScheduleTimer(session, TimerId::TooltipShow, HoverDelayMilliseconds);
}

// Forgets the target as well as the box, so the next HoverAt on the same control starts a fresh
// delay. The screen is marked only if a box was up.
void HideTooltip(EditorSession& session) {
  TooltipState& t = session.overlays.tooltip;
  const bool wasShown = t.shown;
  t.hasTarget = false;
  t.shown = false;
  CancelTimer(session, TimerId::TooltipShow);
  t.lines.clear();
  if (wasShown)
    MarkChanged(session, ChangedScreen);
}

void ShowTooltip(EditorSession& session) {
  TooltipState& t = session.overlays.tooltip;
  const PointerState& pointer = session.input.pointer;
  HoverTarget now;
  // Whatever changed under the pointer since the delay began, the tooltip tells what is there now.
  if (!t.hasTarget || !HoverTargetAt(session, pointer.x, pointer.y, now) || !(now == t.target))
    return;
  t.lines = TooltipLines(session, t.target);
  // The target stays remembered here, so no new delay begins until the pointer finds another
  // target or HideTooltip runs.
  if (t.lines.empty())
    return;
  TextRenderer* text = session.ports.text;
  int widest = 0;
  for (const std::string& line : t.lines)
    widest = std::max(widest, text ? text->MeasureText(line) : 0);
  const int width = widest + 2 * TextInsetX;
  // The size must be known before a place can be chosen. Two lines with the wider at 100 pixels
  // give a box of 112 × 34; without a text renderer only the insets make up the width.
  const int height = LineHeight * static_cast<int>(t.lines.size()) + 2 * TextInsetY;
  t.avoid = AvoidedRect(session, t.target);
  t.box =
      PlaceTooltip(session.view.layout, t.avoid, width, height, pointer.y, IsSliderPart(t.target.id.control));
  t.shown = true;
  // Only marks the screen; when the timer brought us here, RunDueTimers ends with the FinishEvent
  // that draws it.
  MarkChanged(session, ChangedScreen);
}

}  // namespace korvane
