// The parameter panel: the current element's parameters as sliders with glyphs and values.
#include "editor/greys.h"
#include "editor/panel.h"

namespace korvane {

int ParamCount(int) { return 0; }
int ParamGlyph(int, int) { return 0; }
int SliderGroup(int, int) { return 0; }

void DrawParameterPanel(Editor& editor, const SoundDocument& document) {
  DrawDarkBox(editor, editor.layout.contentX, editor.layout.panelTop, CanvasWidth, PanelHeight);
  if (document.count == 0 || document.CurrentElement < 0)
    return;
  // The sliders of the current element are drawn here once the panel's editing exists.
}

}  // namespace korvane
