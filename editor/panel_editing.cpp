// Slider presses and drags, glyph resets, value labels and the movable transport box.
#include "editor/panel.h"

namespace korvane {

void SliderStep(Editor&, SoundDocument&) {}
void TransportBoxStep(Editor&, const SoundDocument&) {}
bool PanelPress(Editor&, SoundDocument&) { return false; }

}  // namespace korvane
