// The numeric keypad: typing a parameter value exactly.
#include "editor/panel.h"

namespace korvane {

void OpenKeypad(Editor&, int, int) {}
void DrawKeypad(Editor&) {}
void KeypadPress(Editor&, int) {}
bool KeypadClick(Editor&, SoundDocument&, int, int, bool) { return false; }

}  // namespace korvane
