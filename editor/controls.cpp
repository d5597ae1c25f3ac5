// The controls of the layout where the session's movable parts stand now.
#include "editor/panel.h"
#include "editor/session.h"

namespace korvane {

// Supplies the layout's placement functions with what moves during a session, the transport box
// and the keypad, so that callers need only pass the session.
ControlOrigins OriginsOf(const EditorSession& session) {
  const Interaction& interaction = session.interaction;
  return {interaction.transport.box, {interaction.keypad.x, interaction.keypad.y}};
}

ControlPlace PlaceOf(const EditorSession& session, ControlId id) {
  return PlaceOf(session.view.layout, OriginsOf(session), id);
}

std::vector<ControlPlace> ControlsOnScreen(const EditorSession& session) {
  const SoundDocument& document = session.document;
  // Without a current element no slider columns are listed; the element's kind decides the number
  // otherwise.
  const int columns =
      HasCurrentElement(document) ? ParamCount(document.elements[document.CurrentElement].kind) : 0;
  return ControlsOnScreen(session.view.layout, OriginsOf(session), columns, session.interaction.keypad.open);
}

}  // namespace korvane
