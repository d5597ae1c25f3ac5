// The table of controls against the routing: a press at each corner of every control's reach, and just
// outside each of its edges, must reach the control that ControlAt names there, or nothing where it
// names a box that only holds other controls.
#include <algorithm>
#include <optional>
#include <set>
#include <string>

#include "panel_fixture.h"

namespace korvane {
namespace {

class ControlsTest : public testing::PanelTest {
 protected:
  // The editor with one element of fourteen sliders, every parameter at 7 so that a glyph press shows.
  void Prepare() {
    if (document.count == 0)
      AddCurrent(Electric, 100, 100);
    document.elements[0].params.fill(7);
    ComposeCanvas(session);
    RedrawFrame(session);
    savedPointer = session.input.pointer;
    savedCanvas = session.interaction.canvas;
    savedPalette = session.interaction.palette;
    savedTransport = session.interaction.transport;
    savedSlider = session.interaction.slider;
    savedKeypad = session.interaction.keypad;
    savedButtons = session.view.titleButtons;
  }

  void Restore() {
    session.input.pointer = savedPointer;
    session.interaction.canvas = savedCanvas;
    session.interaction.palette = savedPalette;
    session.interaction.transport = savedTransport;
    session.interaction.slider = savedSlider;
    session.interaction.keypad = savedKeypad;
    session.view.titleButtons = savedButtons;
    SoundElement& element = document.elements[0];
    element.params.fill(7);
    element.selected = false;
    element.needsRender = false;
    document.CurrentElement = 0;
    document.mixStale = false;
    flash.pauses.clear();
    flash.frames.clear();  // every press presents; the frames are not looked at
  }

  // The control a left press at (x, y) reached, judged by what it changed; nullopt when it changed nothing.
  std::optional<ControlId> PressedControl(int x, int y) {
    Restore();
    EditorPress(session, x, y, LeftButton);
    for (int i = 0; i < TitleButtonCount; ++i) {
      if (session.view.titleButtons[i].pressed)
        return ControlId{i == CloseButton      ? Control::Close
                         : i == MinimiseButton ? Control::Minimise
                                               : Control::About};
    }
    if (session.input.pointer.titleDrag)
      return ControlId{Control::TitleBar};
    if (!flash.pauses.empty())  // a key flashed: the one typed, or "Set", which closes the keypad
      return ControlId{Control::KeypadKey,
                       session.interaction.keypad.open ? session.interaction.keypad.entry[0] : KeypadSetKey};
    if (session.interaction.transport.boxDrag)
      return ControlId{Control::TransportGrip};
    const Control buttons[] = {Control::Play, Control::Solo, Control::Save, Control::Export};
    for (int b = 0; b < 4; ++b) {
      if (session.interaction.transport.buttonState[b])
        return ControlId{buttons[b]};
    }
    const CanvasEditing& c = session.interaction.canvas;
    if (c.bandState != BandIdle || c.movePending || c.dragMode != NoDrag)
      return ControlId{Control::Canvas};
    if (session.interaction.palette.draggedIcon != 0)
      return ControlId{Control::PaletteIcon, session.interaction.palette.draggedIcon};
    for (int column = 0; column < ParameterSlots; ++column) {
      if (session.interaction.slider.dragging && session.interaction.slider.columnMark[column] != 0)
        return ControlId{Control::SliderTrack, column};
      if (Param(0, column) == 100000)
        return ControlId{Control::SliderGlyph, column};
    }
    // Opening the keypad clears its entry; one left open has digits in it.
    const bool entryCleared =
        std::all_of(session.interaction.keypad.entry.begin(), session.interaction.keypad.entry.end(),
                    [](uint8_t digit) { return digit == 0; });
    if (session.interaction.keypad.open && entryCleared)
      return ControlId{Control::ValueLabel, session.interaction.keypad.target};
    return std::nullopt;
  }

  static bool HoldsOthers(Control control) {
    return control == Control::TransportBox || control == Control::Palette || control == Control::Panel ||
           control == Control::Keypad;
  }

  // Presses around every control; returns how many points were tried.
  int ScanEveryControl() {
    Prepare();
    const std::vector<ControlPlace> controls = ControlsOnScreen(session);
    const Rect window{0, 0, session.view.layout.clientWidth, session.view.layout.clientHeight};
    int tried = 0;
    for (const ControlPlace& place : controls) {
      EXPECT_FALSE(ControlName(place.id.control).empty());
      const Rect r = place.reach;
      const int left = std::max(r.x, 0), right = std::min(r.Right(), window.width) - 1;
      const int top = std::max(r.y, 0), bottom = std::min(r.Bottom(), window.height) - 1;
      const int xs[] = {left - 1, left, right, right + 1}, ys[] = {top - 1, top, bottom, bottom + 1};
      for (const int x : xs) {
        for (const int y : ys) {
          if (!window.Contains(x, y))
            continue;
          const ControlPlace* named = ControlAt(controls, x, y);
          std::optional<ControlId> expected;
          if (named != nullptr && !HoldsOthers(named->id.control))
            expected = named->id;
          const std::optional<ControlId> reached = PressedControl(x, y);
          const std::string seen =
              reached ? std::string(ControlName(reached->control)) + " " + std::to_string(reached->index)
                      : "nothing";
          EXPECT_EQ(reached, expected)
              << "press at (" << x << ", " << y << ") reached " << seen << "; the table names "
              << (named ? std::string(ControlName(named->id.control)) : "nothing");
          ++tried;
        }
      }
    }
    return tried;
  }

  PointerState savedPointer;
  CanvasEditing savedCanvas;
  PaletteState savedPalette;
  TransportState savedTransport;
  SliderState savedSlider;
  KeypadState savedKeypad;
  std::array<TitleButton, TitleButtonCount> savedButtons;
};

TEST_F(ControlsTest, EveryControlTakesThePressesItsReachHolds) {
  EXPECT_GT(ScanEveryControl(), 500);
}

// The box floating across the palette and the canvas, and the keypad open over the sliders.
TEST_F(ControlsTest, ControlsInFrontOfOthersTakeThePressesWhereTheyOverlap) {
  AddCurrent(Electric, 100, 100);
  session.interaction.transport.box = {40 + 430, 45};
  OpenKeypad(session, 5, 600);
  session.interaction.keypad.entry = {1, 2, 3, 4, 5, 6, 7};
  EXPECT_GT(ScanEveryControl(), 500);
}

TEST_F(ControlsTest, PressesReachTheirControlsOnAShortScreenWhereThePanelOverlapsTheCanvas) {
  Start(ComputeLayout(800, 600));
  EXPECT_GT(ScanEveryControl(), 500);
}

TEST_F(ControlsTest, EveryControlHasItsOwnName) {
  std::set<std::string_view> names;
  for (int c = static_cast<int>(Control::TitleBar); c <= static_cast<int>(Control::KeypadKey); ++c)
    EXPECT_TRUE(names.insert(ControlName(static_cast<Control>(c))).second) << c;
}

}  // namespace
}  // namespace korvane
