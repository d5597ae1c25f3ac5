// The controls of the layout where the editor's movable parts stand now.
#include "editor/editor.h"
#include "editor/panel.h"

namespace korvane {

ControlOrigins OriginsOf(const Editor& editor) {
  return {editor.transport.box, {editor.keypad.x, editor.keypad.y}};
}

ControlPlace PlaceOf(const Editor& editor, ControlId id) {
  return PlaceOf(editor.layout, OriginsOf(editor), id);
}

std::vector<ControlPlace> ControlsOnScreen(const Editor& editor, const SoundDocument& document) {
  const int columns =
      HasCurrentElement(document) ? ParamCount(document.elements[document.CurrentElement].kind) : 0;
  return ControlsOnScreen(editor.layout, OriginsOf(editor), columns, editor.keypad.open);
}

}  // namespace korvane
