// The drawing of what lies over the presented frame.
#include "editor/editor.h"

namespace korvane {

void DrawOverlays(const Editor& editor, Surface& screen) {
  if (editor.overlays.tooltip.shown)
    DrawTooltip(editor, screen);
  if (editor.overlays.help.open)
    DrawHelp(editor, screen);
}

}  // namespace korvane
