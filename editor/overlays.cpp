// The drawing of what lies over the presented frame.
#include "editor/overlays.h"

#include "editor/session.h"

namespace korvane {

void DrawOverlays(const EditorSession& session, Surface& screen) {
  if (BrowserOpen(session))
    DrawBrowser(session, screen);
  if (session.overlays.tooltip.shown)
    DrawTooltip(session, screen);
  if (session.overlays.help.open)
    DrawHelp(session, screen);
}

}  // namespace korvane
