// What the mouse does on the timeline canvas: pick, select by click and band, mute, move, resize.
#include <algorithm>
#include <cstdlib>

#include "editor/canvas.h"
#include "editor/frame.h"
#include "editor/session.h"

namespace korvane {

namespace {

// A press within this distance of where it began, in x and in y, is still a click.
constexpr int DeadZone = 12;
// The last 20 pixels stay free so that a block moved to the far right can still be grabbed.
constexpr int LastStart = CanvasWidth - 20;
constexpr int TopRow = 6, BottomRow = 266;
// The grip at a block's right end that resizes it, in pixels left of the end.
constexpr int ResizeGrip = 5;
constexpr int MinimumLength = 1;  // below one pixel nothing would be drawn or rendered

bool Extending(const EditorSession& session) {
  return session.input.keyboard.shift || session.input.keyboard.ctrl;
}

bool ValidElement(const SoundDocument& document, int slot) {
  return slot >= 0 && slot < document.count;
}

void SaveDragStarts(EditorSession& session) {
  const SoundDocument& document = session.document;
  for (int i = 0; i < MaxElements; ++i) {
    session.interaction.canvas.saved[i] = {document.elements[i].start, document.elements[i].row};
  }
}

void PressBlock(EditorSession& session, const HitEntry& hit, int px, int py) {
  SoundDocument& document = session.document;
  CanvasEditing& c = session.interaction.canvas;
  const int e = hit.element;
  SoundElement& element = document.elements[e];
  // A press on a member of the selection keeps it, so the group can be dragged by any of its blocks.
  if (!element.selected && !Extending(session))
    DeselectAll(document);
  document.CurrentElement = e;
  SaveDragStarts(session);
  element.selected = true;
  c.pressX = px;
  c.pressY = py;
  c.movePending = true;
  if (px >= hit.x1 - ResizeGrip && IsResizableKind(element.kind)) {
    c.movePending = false;
    c.dragMode = ResizeDrag;
    c.savedLength[e] = element.length;
  }
}

void PressEmptyCanvas(EditorSession& session, int previousCurrent, int px, int py) {
  SoundDocument& document = session.document;
  CanvasEditing& c = session.interaction.canvas;
  document.CurrentElement = previousCurrent;
  c.bandState = BandPending;
  c.pressX = px;
  c.pressY = py;
  SaveDragStarts(session);
  if (!Extending(session))
    DeselectAll(document);
  // The panel keeps showing the current element, so it stays selected.
  if (ValidElement(document, previousCurrent))
    document.elements[previousCurrent].selected = true;
}

void MoveSelection(EditorSession& session, int dx, int dy) {
  SoundDocument& document = session.document;
  CanvasEditing& c = session.interaction.canvas;
  const KeyboardState& keyboard = session.input.keyboard;
  if (keyboard.shift)
    dx = 0;
  for (int i = 0; i < document.count; ++i) {
    SoundElement& element = document.elements[i];
    if (!element.selected)
      continue;
    element.start = std::clamp(c.saved[i].start + dx, 0, LastStart);
    element.row = static_cast<uint16_t>(std::clamp(c.saved[i].row + dy, TopRow, BottomRow));
  }
  // Positions are applied when mixing; nothing needs rendering again.
  document.mixStale = true;
  c.reorderNeeded = true;
  if (keyboard.ctrl)
    c.copyPreview = true;
}

void ResizeSelection(EditorSession& session, int dx) {
  SoundDocument& document = session.document;
  const int current = document.CurrentElement;
  if (!ValidElement(document, current))
    return;
  const int length =
      std::clamp(session.interaction.canvas.savedLength[current] + dx, MinimumLength, MaxElementLength);
  document.elements[current].length = length;
  document.elements[current].needsRender = true;
  if (Extending(session)) {
    for (int i = 0; i < document.count; ++i) {
      SoundElement& element = document.elements[i];
      if (element.selected && IsResizableKind(element.kind)) {
        element.length = length;
        element.needsRender = true;
      }
    }
  }
  document.mixStale = true;
}

}  // namespace

// The block under the press: first among the block's own rows, then a little above and below them.
// Later entries are drawn on top, so they are looked at first.
int HitEntryAt(const HitList& hits, int px, int py) {
  for (const int reach : {4, 9}) {
    for (int n = hits.count - 1; n >= 0; --n) {
      const HitEntry& e = hits.entries[n];
      if (px >= e.x0 - 4 && px <= e.x1 + 6 && std::abs(py - e.y - 5) < reach)
        return n;
    }
  }
  return -1;
}

void CanvasPress(EditorSession& session, int x, int y, MouseButton button) {
  const PointerState& pointer = session.input.pointer;
  if (pointer.leftHeld && pointer.rightHeld)
    return;
  SoundDocument& document = session.document;
  const HitList& hits = session.view.hitList;
  const int px = x - session.view.layout.contentX, py = y - CanvasTop;
  document.mixStale = true;
  const int previousCurrent = document.CurrentElement;
  if (button == LeftButton)
    document.CurrentElement = -1;

  const int n = HitEntryAt(hits, px, py);
  if (n >= 0 && ValidElement(document, hits.entries[n].element)) {
    const HitEntry hit = hits.entries[n];
    if (button == RightButton) {
      ToggleMute(document, hit.element, Extending(session));
    } else {
      PressBlock(session, hit, px, py);
    }
  } else if (button == LeftButton) {
    PressEmptyCanvas(session, previousCurrent, px, py);
  }
  MarkChanged(session, ChangedCanvas | ChangedFrame);
}

void BandDrag(EditorSession& session, int x, int y) {
  SoundDocument& document = session.document;
  CanvasEditing& c = session.interaction.canvas;
  const int cx = x - session.view.layout.contentX, cy = y - CanvasTop;
  if (c.bandState == BandPending) {
    if (std::abs(cx - c.pressX) > DeadZone || std::abs(cy - c.pressY) > DeadZone)
      c.bandState = BandActive;
    return;
  }
  if (c.bandState != BandActive)
    return;

  c.cornerX = std::clamp(cx, 0, CanvasWidth - 1);
  c.cornerY = std::clamp(cy, 0, CanvasHeight - 1);
  const int left = std::min(c.pressX, c.cornerX), right = std::max(c.pressX, c.cornerX);
  const int top = std::min(c.pressY, c.cornerY), bottom = std::max(c.pressY, c.cornerY);
  const int centreX = ((left + right) >> 1) - 2, halfWidth = (right - left) >> 1;
  const int centreY = ((top + bottom) >> 1) + 1, halfHeight = (bottom - top) >> 1;

  const bool extending = Extending(session);
  if (!extending)
    document.CurrentElement = -1;
  const HitList& hits = session.view.hitList;
  for (int n = hits.count - 1; n >= 0; --n) {
    const HitEntry& e = hits.entries[n];
    if (!ValidElement(document, e.element))
      continue;
    SoundElement& element = document.elements[e.element];
    if (!extending)
      element.selected = false;
    // Block and band overlap: their centres are closer than their half-sizes added up.
    if (std::abs(((e.x0 + e.x1) >> 1) - centreX) < ((e.x1 - e.x0) >> 1) + halfWidth &&
        std::abs(e.y - centreY + 5) < halfHeight + 5) {
      element.selected = true;
      if (document.CurrentElement == -1)
        document.CurrentElement = e.element;
    }
  }
  MarkChanged(session, ChangedCanvas | ChangedFrame | ChangedScreen);
}

void CanvasDrag(EditorSession& session, int x, int y) {
  CanvasEditing& c = session.interaction.canvas;
  const int dx = x - session.view.layout.contentX - c.pressX, dy = y - CanvasTop - c.pressY;
  if (c.movePending && (std::abs(dx) > DeadZone || std::abs(dy) > DeadZone)) {
    c.dragMode = MoveDrag;
    c.movePending = false;
  }
  if (c.dragMode == MoveDrag) {
    MoveSelection(session, dx, dy);
  } else if (c.dragMode == ResizeDrag) {
    ResizeSelection(session, dx);
  } else {
    return;
  }
  MarkChanged(session, ChangedCanvas | ChangedFrame | ChangedScreen);
}

}  // namespace korvane
