// An editor driven as a person drives it: presses, pointer movements in small steps, releases and
// keys, all through the editor's input interface. Coordinates are client coordinates unless a helper
// says canvas; the window is the 880 × 640 one of a 1024 × 768 desktop (ContentX 40, panel at 350).
#pragma once

#include <cmath>

#include "document/kinds.h"
#include "editor_fixture.h"
#include "generators/generators.h"

namespace korvane::testing {

class MouseTest : public EditorTest {
 protected:
  static constexpr int ContentX = 40;

  // An element as a palette drop makes it, drawn on the canvas. Samples only come from WAV files and
  // keep the parameters AddElement gave them.
  int AddWithDefaults(int kind, int canvasX, int canvasY) {
    const int slot = Add(kind, canvasX, canvasY);
    if (kind != Sample)
      ApplyKindDefaults(document, slot);
    ComposeCanvas(session);
    RedrawFrame(session);
    return slot;
  }

  void Press(int x, int y, MouseButton button = LeftButton) {
    EditorPress(session, x, y, button);
    lastX = x;
    lastY = y;
  }
  // Moves the pointer to (x, y) in steps of at most 4 pixels, as a hand does.
  void MoveTo(int x, int y) {
    const int steps = std::max(1, (std::max(std::abs(x - lastX), std::abs(y - lastY)) + 3) / 4);
    const int fromX = lastX, fromY = lastY;
    for (int i = 1; i <= steps; ++i)
      EditorMove(session, fromX + (x - fromX) * i / steps, fromY + (y - fromY) * i / steps);
    lastX = x;
    lastY = y;
  }
  void Release(MouseButton button = LeftButton) { EditorRelease(session, lastX, lastY, button); }
  void Drag(int fromX, int fromY, int toX, int toY, MouseButton button = LeftButton) {
    Press(fromX, fromY, button);
    MoveTo(toX, toY);
    Release(button);
  }
  void Click(int x, int y, MouseButton button = LeftButton) {
    Press(x, y, button);
    Release(button);
  }

  // The same, in canvas coordinates.
  void PressCanvas(int cx, int cy, MouseButton button = LeftButton) {
    Press(ContentX + cx, CanvasTop + cy, button);
  }
  void MoveOnCanvas(int cx, int cy) { MoveTo(ContentX + cx, CanvasTop + cy); }
  void DragOnCanvas(int fromX, int fromY, int toX, int toY, MouseButton button = LeftButton) {
    Drag(ContentX + fromX, CanvasTop + fromY, ContentX + toX, CanvasTop + toY, button);
  }
  void ClickCanvas(int cx, int cy, MouseButton button = LeftButton) {
    Click(ContentX + cx, CanvasTop + cy, button);
  }

  void KeyDown(int virtualKey) { EditorKeyDown(session, virtualKey, lastX, lastY); }
  void KeyUp(int virtualKey) { EditorKeyUp(session, virtualKey, lastX, lastY); }
  void Key(int virtualKey) {
    KeyDown(virtualKey);
    KeyUp(virtualKey);
  }

  // What the window shows, in canvas coordinates.
  Colour ShownOnCanvas(int cx, int cy) const { return GetPixel(window.shown, ContentX + cx, CanvasTop + cy); }
  // The first column of a block of the kind, at row r of its 10 rows.
  Colour Edge(int kind, bool selected, int r = 4) const {
    return GetPixel(session.view.sheets.swatchStrip, 2 * kind, (selected ? BlockHeight : 0) + r);
  }
  Colour Body(int kind, bool selected, int r = 4) const {
    return GetPixel(session.view.sheets.swatchStrip, 2 * kind + 1, (selected ? BlockHeight : 0) + r);
  }

  std::vector<bool> Selection() const {
    std::vector<bool> selected;
    for (int i = 0; i < document.count; ++i)
      selected.push_back(document.elements[i].selected);
    return selected;
  }

  int lastX = 0, lastY = 0;
};

}  // namespace korvane::testing
