// The parameter panel: the per-kind slider tables, its drawing, and its side of editing: the sliders,
// glyphs and value labels, the numeric keypad and the movable transport box. The mouse routing
// (HandleMouse) calls these in its fixed order.
#pragma once

#include "document/sound_document.h"

namespace korvane {

struct EditorSession;

// Sliders shown for a kind, the glyph above a column, and the group band a column belongs to
// (0 none, 1 first of a group, 2 inside, 3 last).
int ParamCount(int kind);
int ParamGlyph(int kind, int column);
int SliderGroup(int kind, int column);
// The panel shows and edits an element: the document holds one and CurrentElement names it.
bool HasCurrentElement(const SoundDocument& document);

// Draws the current element's sliders into BackBuffer; reads only.
void DrawParameterPanel(EditorSession& session);

// [SECTION] Numeric keypad
constexpr int KeypadPointKey = 10, KeypadSetKey = 11;
constexpr int KeyFlashMilliseconds = 60;

void OpenKeypad(EditorSession& session, int column, int pointerY);
// The keypad lies over the frame: what the frame still has to draw is drawn first.
void DrawKeypad(EditorSession& session);
void KeypadPress(EditorSession& session, int key);
// While the keypad is open: returns whether it consumed the event at the pointer.
bool KeypadClick(EditorSession& session, int x, int y, bool moving);
// The typed value goes into the slider the keypad was opened for, and the keypad closes.
void SetKeypadValue(EditorSession& session);
// A key while the keypad is open: digits and the point type, Backspace takes the last one back, Enter
// sets the value and Escape closes the keypad without it. Returns whether the keypad took the key.
bool KeypadKeyDown(EditorSession& session, int virtualKey);

// [SECTION] Panel editing
// A pointer movement while a slider drag is active.
void SliderStep(EditorSession& session);
// A press on the transport box's grip (its left 20 pixels, rows 2 … 31) starts moving the box;
// nothing is redrawn. Returns whether the press was on the grip.
bool TransportGripPress(EditorSession& session, int x, int y);
// A pointer movement while the transport box is being moved.
void TransportBoxStep(EditorSession& session);
// A press on the panel: a slider, a glyph or a value label. Returns whether one was hit.
bool PanelPress(EditorSession& session);

}  // namespace korvane
