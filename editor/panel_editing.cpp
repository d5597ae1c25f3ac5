// Slider presses and drags, glyph resets, value labels and the movable transport box.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "editor/frame.h"
#include "editor/panel.h"
#include "editor/session.h"

namespace korvane {

namespace {

constexpr int ValuePerRow = 1000;
constexpr int32_t MiddleOfScale = 100000;
// The mark of a dragged column, from its left edge: the track's middle 16 pixels start here.
constexpr int MarkInset = 4, MarkWidth = 16;
// Beside the column the distance is counted from its edge: 8 to the middle of the 16 pixels, 7 back.
constexpr int MarkMiddle = 8, MarkHalfInside = 7;
constexpr int FineStep = 10;  // per pixel with the right button over the column: 0.010 on the label
constexpr double SideGainAtEdge = 100.0, SideGainFloor = 0.5;
constexpr int SnapDistance = 16;
// The box stays whole inside the window, below the title bar.
constexpr int BoxLeftLimit = 2, BoxRightMargin = 2, BoxTopLimit = 22, BoxBottomMargin = 4;

int32_t LimitToScale(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, 0, ParamMaximum));
}

// The value of a pointer row of the track body: 200000 at the top row, 1000 at the bottom row.
int64_t RowValue(int row) {
  return (SliderBodyRows - static_cast<int64_t>(row)) * ValuePerRow;
}

// The column of the current element's kind whose part of the panel the pointer is over; −1 for none.
int ColumnAt(const EditorSession& session, int kind, Control part, int x, int y) {
  for (int column = 0; column < ParamCount(kind); ++column) {
    if (PlaceOf(session, {part, column}).reach.Contains(x, y))
      return column;
  }
  return -1;
}

// With Shift or Ctrl held a slider sets the same parameter of every selected element of the current
// element's kind, so several swings can be shaped at once.
void ApplyToSelectedOfKind(EditorSession& session, int column, int32_t value) {
  const KeyboardState& keyboard = session.input.keyboard;
  if (!keyboard.shift && !keyboard.ctrl)
    return;
  SoundDocument& document = session.document;
  const int kind = document.elements[document.CurrentElement].kind;
  for (int slot = 0; slot < document.count; ++slot) {
    SoundElement& element = document.elements[slot];
    if (element.selected && element.kind == kind) {
      element.params[column] = value;
      element.needsRender = true;
    }
  }
}

// A change of the volume (parameter 0) only re-mixes; every other parameter renders the element again.
void MarkRendering(SoundDocument& document, int column) {
  document.mixStale = true;
  if (column > 0)
    document.elements[document.CurrentElement].needsRender = true;
}

void SliderPress(EditorSession& session, int column, int row) {
  SoundDocument& document = session.document;
  SoundElement& element = document.elements[document.CurrentElement];
  if (session.input.pointer.leftHeld)
    element.params[column] = LimitToScale(RowValue(row));  // the bar jumps to the pointer
  SliderState& slider = session.interaction.slider;
  slider.startValue[column] = element.params[column];
  slider.lastRow = row;
  ApplyToSelectedOfKind(session, column, element.params[column]);
  MarkRendering(document, column);
  slider.columnMark.fill(0);
  slider.columnMark[column] = MarkInset + SliderColumnPitch * column;
  slider.dragging = true;
  MarkChanged(session, ChangedFrame);
}

void GlyphPress(EditorSession& session, int column) {
  SoundDocument& document = session.document;
  if (session.input.pointer.leftHeld)
    document.elements[document.CurrentElement].params[column] = MiddleOfScale;
  MarkRendering(document, column);
  MarkChanged(session, ChangedFrame);
}

}  // namespace

bool PanelPress(EditorSession& session) {
  const SoundDocument& document = session.document;
  if (!HasCurrentElement(document))
    return false;
  const int kind = document.elements[document.CurrentElement].kind;
  const int x = session.input.pointer.x, y = session.input.pointer.y;
  if (const int column = ColumnAt(session, kind, Control::SliderTrack, x, y); column >= 0) {
    SliderPress(session, column, y - session.view.layout.panelTop - SliderBodyTop);
    return true;
  }
  if (const int column = ColumnAt(session, kind, Control::SliderGlyph, x, y); column >= 0) {
    GlyphPress(session, column);
    return true;
  }
  if (const int column = ColumnAt(session, kind, Control::ValueLabel, x, y); column >= 0) {
    OpenKeypad(session, column, y);
    return true;
  }
  return false;
}

void SliderStep(EditorSession& session) {
  SoundDocument& document = session.document;
  const PointerState& pointer = session.input.pointer;
  const Layout& layout = session.view.layout;
  SliderState& slider = session.interaction.slider;
  const auto marked =
      std::find_if(slider.columnMark.begin(), slider.columnMark.end(), [](int m) { return m != 0; });
  if (!HasCurrentElement(document) || marked == slider.columnMark.end())
    return;
  const int column = static_cast<int>(marked - slider.columnMark.begin());
  const int mark = *marked;
  const int localX = pointer.x - layout.contentX - SliderColumnsLeft;
  const int row = pointer.y - layout.panelTop - SliderBodyTop;
  const int64_t rise = static_cast<int64_t>(slider.lastRow) - row;  // pixels upward since the last step

  int64_t value;
  if (localX >= mark && localX < mark + MarkWidth) {
    value = pointer.leftHeld ? RowValue(row) : slider.startValue[column] + rise * FineStep;
  } else {
    // The farther beside the column, the finer: 100 per pixel right at its edge, 10 at 10 pixels.
    const int distance = std::max(1, std::abs(localX - mark - MarkMiddle) - MarkHalfInside);
    const double gain = std::max(SideGainFloor, SideGainAtEdge / distance);
    value = slider.startValue[column] + static_cast<int64_t>(gain * static_cast<double>(rise));
  }

  const int32_t limited = LimitToScale(value);
  document.elements[document.CurrentElement].params[column] = limited;
  slider.startValue[column] = limited;
  slider.lastRow = row;
  ApplyToSelectedOfKind(session, column, limited);
  MarkRendering(document, column);
  MarkChanged(session, ChangedFrame | ChangedScreen);
}

bool TransportGripPress(EditorSession& session, int x, int y) {
  if (!PlaceOf(session, {Control::TransportGrip}).reach.Contains(x, y))
    return false;
  // Nothing is redrawn at the press; what the frame still had to draw is drawn as it was before the
  // box began to move.
  DrawChangedFrame(session);
  TransportState& t = session.interaction.transport;
  t.boxDrag = true;
  t.boxAtPress = t.box;
  t.pointerAtPress = {x, y};
  return true;
}

void TransportBoxStep(EditorSession& session) {
  TransportState& t = session.interaction.transport;
  const Layout& l = session.view.layout;
  const PointerState& pointer = session.input.pointer;
  const int x = std::clamp(pointer.x + (t.boxAtPress.x - t.pointerAtPress.x), BoxLeftLimit,
                           l.clientWidth - TransportBoxWidth - BoxRightMargin);
  const int y = std::clamp(pointer.y + (t.boxAtPress.y - t.pointerAtPress.y), BoxTopLimit,
                           l.clientHeight - TransportBoxHeight - BoxBottomMargin);
  // Near its home the box falls back into place, so it can be put back exactly.
  if (std::abs(x - t.home.x) < SnapDistance && std::abs(y - t.home.y) < SnapDistance) {
    t.box = t.home;
  } else {
    t.box = {x, y};
  }
  // Where the box was is repainted too, even when the release comes before the frame is drawn.
  MarkChanged(session, ChangedUnderBox | ChangedFrame | ChangedScreen);
}

}  // namespace korvane
