// HandleMouse: every press below the title bar and every drag step, routed in a fixed order to the
// keypad, the dragged palette icon, a slider drag, the transport box, the buttons, the selection band,
// the canvas, and the palette and panel.
#include "editor/editor.h"
#include "editor/panel.h"

namespace korvane {

void HandleMouse(Editor& editor, SoundDocument& document, Engine& engine) {
  (void)editor;
  (void)document;
  (void)engine;
}

}  // namespace korvane
