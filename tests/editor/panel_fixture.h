// An editor with one or more elements whose parameters the panel shows, driven by setting the pointer
// as the window's routing does and calling the panel's handlers. The window records every frame it
// is shown and every pause, and never sleeps.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/kinds.h"
#include "editor/greys.h"
#include "editor/panel.h"
#include "editor_fixture.h"
#include "generators/generators.h"

namespace korvane::testing {

struct FlashWindow final : WindowPort {
  void ShowFrame(const Surface& screen) override { frames.push_back(screen); }
  void Pause(int milliseconds) override { pauses.push_back(milliseconds); }
  std::vector<Surface> frames;
  std::vector<int> pauses;
};

class PanelTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    session.ports.window = &flash;
  }
  void Start(const Layout& layout) {
    EditorTest::Start(layout);
    session.ports.window = &flash;
  }

  // A new element with its kind's defaults; it becomes the current one, as a palette drop makes it.
  int AddCurrent(int kind, int x = 100, int y = 100) {
    const int slot = Add(kind, x, y);
    ApplyKindDefaults(document, slot);
    document.CurrentElement = slot;
    return slot;
  }

  int Top() const { return session.view.layout.panelTop; }
  int ColumnX(int column) const { return SliderColumnX(session.view.layout, column); }
  // The window row of track body row `row` (0 the top row, worth 200000).
  int BodyY(int row) const { return Top() + 41 + row; }
  int32_t& Param(int slot, int column) { return document.elements[slot].params[column]; }

  // A press of one button at (x, y) that reaches the panel's step of the routing, and what it drew.
  bool Press(int x, int y, MouseButton button = LeftButton) {
    PointerState& pointer = session.input.pointer;
    pointer.x = x;
    pointer.y = y;
    pointer.leftHeld = button == LeftButton;
    pointer.rightHeld = button == RightButton;
    pointer.moving = false;
    const bool pressed = PanelPress(session);
    DrawChangedParts(session);
    return pressed;
  }
  // A pointer movement with the pressed button still held, during a slider drag.
  void Drag(int x, int y) {
    PointerState& pointer = session.input.pointer;
    pointer.x = x;
    pointer.y = y;
    pointer.moving = true;
    SliderStep(session);
    DrawChangedParts(session);
  }
  void Release() {
    session.input.pointer.leftHeld = session.input.pointer.rightHeld = false;
    SliderState& slider = session.interaction.slider;
    slider.dragging = false;
    slider.columnMark.fill(0);
    session.interaction.transport.boxDrag = false;
  }

  // Which digit glyph (0 … 9, 10 the point) the 7 × 9 cell at (x, y) shows over a face of one colour:
  // -1 the face alone, -2 anything else.
  int DigitAt(const Surface& surface, int x, int y, Colour face) const {
    bool blank = true;
    for (int i = 0; i < 63; ++i)
      blank = blank && GetPixel(surface, x + i % 7, y + i / 7) == face;
    if (blank)
      return -1;
    for (int d = 0; d <= 10; ++d) {
      bool same = true;
      for (int i = 0; i < 63 && same; ++i) {
        const Colour glyph = GetPixel(session.view.sheets.glyphAtlas, 57 + 8 * d + i % 7, 24 + i / 7);
        same = GetPixel(surface, x + i % 7, y + i / 7) == (glyph | face);
      }
      if (same)
        return d;
    }
    return -2;
  }

  // The number a value label shows with its units digit at (x, y) on the panel's face, as text.
  std::string LabelAt(int x, int y) const {
    const Surface& back = session.view.backBuffer;
    std::string text;
    for (int offset : {-18, -9}) {
      const int d = DigitAt(back, x + offset, y, greys::DarkFace);
      if (d >= 0 || !text.empty())
        text += d >= 0 && d <= 9 ? static_cast<char>('0' + d) : '?';
    }
    auto digit = [&](int at) {
      const int d = DigitAt(back, at, y, greys::DarkFace);
      return d >= 0 && d <= 9 ? static_cast<char>('0' + d) : '?';
    };
    text += digit(x);
    // The point's dot lights the two columns right of the units digit in the glyph's last two rows.
    text += GetPixel(back, x + 9, y + 8) == 0xFFFFFF && GetPixel(back, x + 10, y + 7) == 0xFFFFFF ? '.' : '?';
    for (int offset : {13, 22, 31})
      text += digit(x + offset);
    return text;
  }
  // The label under slider column i.
  std::string ValueLabel(int column) const {
    return LabelAt(ColumnX(column) - 3, Top() + 248 + 13 * (column % 2));
  }

  FlashWindow flash;
};

}  // namespace korvane::testing
