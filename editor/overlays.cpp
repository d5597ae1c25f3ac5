// The drawing of what lies over the presented frame.
#include "editor/overlays.h"

#include "editor/compare.h"
#include "editor/session.h"
#include "editor/units_view.h"

namespace korvane {

void DrawOverlays(const EditorSession& session, Surface& screen) {
  DrawTimeRuler(session, screen);
  DrawVariantsRow(session, screen);
  if (BrowserOpen(session))
    DrawBrowser(session, screen);
  if (session.overlays.tooltip.shown)
    DrawTooltip(session, screen);
  if (session.overlays.help.open)
    DrawHelp(session, screen);
}

}  // namespace korvane
