// What the user is doing with the editor right now: the pointer and the keys as the window's routing
// keeps them, and every press-to-release interaction (the canvas's band, moves and resizes, the
// palette icon being carried, the transport box, a slider drag, the keypad). Each is a plain record
// reset where its interaction ends.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "document/sound_document.h"
#include "document/variation.h"
#include "editor/layout.h"

namespace korvane {

// [SECTION] The pointer and the keys

enum MouseButton : uint8_t { LeftButton, RightButton };
enum TitleButtonIndex : int { CloseButton = 0, MinimiseButton = 1, AboutButton = 2, NoTitleButton = -1 };

// Pointer and title-bar state kept by the window's routing.
struct PointerState {
  int x = 0, y = 0;
  int previousX = 0, previousY = 0;
  bool leftHeld = false;
  bool rightHeld = false;
  bool moving = false;     // false for a press, true for a movement with a button held
  bool titleDrag = false;  // a press in the title bar handed the move to the window system
  int pressedTitleButton = NoTitleButton;
  bool restorePending = false;  // the window minimised itself through its own button
  // The press that began the held buttons was routed below the title bar; a right press in the
  // title bar and the drag that follows it do nothing.
  bool pressRouted = false;
};

// Key flags by Windows virtual-key number; a key acts only on the key-down that finds its flag clear.
constexpr int VirtualKeyCount = 256;
namespace keys {
constexpr int Tab = 9, Enter = 13, Shift = 16, Ctrl = 17, Alt = 18, Escape = 27, Delete = 46;
constexpr int A = 65, S = 83, W = 87, F1 = 112, F4 = 115;
constexpr int G = 71, P = 80;
constexpr int C = 67, M = 77, O = 79, R = 82, V = 86, Y = 89, Z = 90;
constexpr int K = 75, L = 76, U = 85, Left = 37, Right = 39;
constexpr int Backspace = 8, Digit0 = 48, Numpad0 = 96, NumpadDecimal = 110, Period = 190;
}  // namespace keys

struct KeyboardState {
  std::array<bool, VirtualKeyCount> down{};
  bool shift = false, ctrl = false, alt = false;
};

struct EditorInput {
  PointerState pointer;
  KeyboardState keyboard;
};

// [SECTION] Interactions from press to release

enum BandState : uint8_t { BandIdle = 0, BandPending = 1, BandActive = 2 };
enum DragMode : uint8_t { NoDrag = 0, MoveDrag = 1, ResizeDrag = 2 };

// The canvas's side of mouse editing: the selection band, moves and resizes.
struct CanvasEditing {
  uint8_t bandState = BandIdle;
  int pressX = 0, pressY = 0;    // canvas coordinates of the press: the band's fixed corner
  int cornerX = 0, cornerY = 0;  // the band's moving corner
  bool movePending = false;
  uint8_t dragMode = NoDrag;
  DragStarts saved{};  // every element's start and row at the press
  std::array<int32_t, MaxElements> savedLength{};
  bool copyPreview = false;  // a move with Ctrl held: the selection is also drawn where it was
  bool reorderNeeded = false;
};

// The palette's icons and the one being dragged onto the canvas.
struct PaletteState {
  int draggedIcon = 0;  // 0 none, else the kind 1 … 10
  std::array<bool, KindCount> picked{};
  std::array<Point, KindCount> home{};
  std::array<Point, KindCount> position{};
};

enum TransportButtonIndex : int { PlayButton = 0, SoloButton = 1, SaveButton = 2, ExportButton = 3 };

// The movable box with play and solo play, and the save and export buttons beside the palette.
struct TransportState {
  Point box;
  Point home;
  std::array<uint8_t, 4> buttonState{};  // 0 normal, 1 pressed
  bool boxDrag = false;
  Point boxAtPress, pointerAtPress;
};

// The parameter panel's slider drag.
struct SliderState {
  bool dragging = false;
  std::array<int, ParameterSlots> columnMark{};
  std::array<int32_t, ParameterSlots> startValue{};
  int lastRow = 0;
};

struct KeypadState {
  bool open = false;
  int x = 0, y = 0;
  int target = 0;
  std::array<uint8_t, 7> entry{};
  std::array<uint8_t, 12> pressed{};
  int32_t result = 0;
};

// The row of variants being compared: what the document held when it opened, and the variants.
struct VariantsRowState {
  bool open = false;
  int heard = 0;  // 0 the original, 1 … the variant the document holds now
  CompositionParams original{};
  std::vector<int16_t> originalOutput;
  std::vector<Variant> variants;
};

struct Interaction {
  CanvasEditing canvas;
  PaletteState palette;
  TransportState transport;
  SliderState slider;
  KeypadState keypad;
  VariantsRowState variants;
};

}  // namespace korvane
