// HandleMouse: every press below the title bar and every drag step, routed in a fixed order to the
// keypad, the dragged palette icon, a slider drag, the transport box, the buttons, the selection band,
// the canvas, and the palette and panel.
#include "editor/canvas.h"
#include "editor/commands.h"
#include "editor/frame.h"
#include "editor/notices.h"
#include "editor/panel.h"
#include "editor/session.h"

namespace korvane {

namespace {

bool Over(const EditorSession& session, ControlId id, int x, int y) {
  return PlaceOf(session, id).reach.Contains(x, y);
}

void CancelIconDrag(EditorSession& session) {
  PaletteState& palette = session.interaction.palette;
  palette.position = palette.home;
  palette.draggedIcon = 0;
  palette.picked.fill(false);
  MarkChanged(session, ChangedFrame | ChangedScreen);
}

// The 28 × 24 icon is held by its middle.
void CarryIcon(EditorSession& session, int x, int y) {
  PaletteState& palette = session.interaction.palette;
  palette.position[palette.draggedIcon] = {x - IconWidth / 2, y - IconHeight / 2};
  MarkChanged(session, ChangedFrame | ChangedScreen);
}

void PressTransportButton(EditorSession& session, int button) {
  session.interaction.transport.buttonState[button] = 1;
  MarkChanged(session, ChangedTransport | ChangedScreen);
}

// The grip, play and solo play in the movable box, then "PloF" and "Wav" where the box does not cover
// them. Returns whether the press was taken.
bool PressTransport(EditorSession& session, int x, int y) {
  if (TransportGripPress(session, x, y))
    return true;
  if (Over(session, {Control::Play}, x, y)) {
    PressTransportButton(session, PlayButton);
    return true;
  }
  if (Over(session, {Control::Solo}, x, y)) {
    PressTransportButton(session, SoloButton);
    return true;
  }
  // The floating box is drawn over the file buttons; a press on it never reaches the one beneath.
  if (Over(session, {Control::TransportBox}, x, y))
    return false;
  if (Over(session, {Control::Save}, x, y)) {
    PressTransportButton(session, SaveButton);
    return true;
  }
  if (Over(session, {Control::Export}, x, y)) {
    PressTransportButton(session, ExportButton);
    return true;
  }
  return false;
}

// A left press on a lit palette icon picks it up; the gaps between the icons pick nothing. A dim icon
// (the composition is full) only says why.
bool PickPaletteIcon(EditorSession& session, int x, int y) {
  if (!session.input.pointer.leftHeld)
    return false;
  for (int kind = Swing; kind <= Eq; ++kind) {
    if (!Over(session, {Control::PaletteIcon, kind}, x, y))
      continue;
    if (session.document.count >= MaxElements) {
      ShowNotice(session, FullNotice);
      return true;
    }
    // The palette keeps the icon lit until the first drag step dims it: what the frame still had to
    // draw is drawn before it is picked up.
    DrawChangedFrame(session);
    session.interaction.palette.picked[kind] = true;
    session.interaction.palette.draggedIcon = kind;
    return true;
  }
  return false;
}

// A press in the title bar is not routed here, nor are the drag steps after it. Returns whether the
// event goes on.
bool RoutedBelowTitleBar(EditorSession& session) {
  PointerState& p = session.input.pointer;
  if (p.moving)
    return p.pressRouted;
  if (Over(session, {Control::TitleBar}, p.x, p.y)) {
    // With the other button still held, the drag that button began goes on.
    if (!(p.leftHeld && p.rightHeld))
      p.pressRouted = false;
    return false;
  }
  p.pressRouted = true;
  return true;
}

// The drags that own every pointer movement until the release: returns whether one took the event.
bool ContinueDrag(EditorSession& session) {
  const PointerState& p = session.input.pointer;
  Interaction& interaction = session.interaction;
  if (interaction.palette.draggedIcon != 0) {
    if (p.rightHeld) {
      CancelIconDrag(session);
      return true;
    }
    if (p.moving) {
      CarryIcon(session, p.x, p.y);
      return true;
    }
  }
  if (interaction.slider.dragging) {
    SliderStep(session);
    return true;
  }
  if (interaction.transport.boxDrag) {
    TransportBoxStep(session);
    return true;
  }
  return false;
}

}  // namespace

void HandleMouse(EditorSession& session) {
  if (!RoutedBelowTitleBar(session))
    return;
  const PointerState& p = session.input.pointer;
  const int x = p.x, y = p.y;
  const bool moving = p.moving;

  if (session.interaction.keypad.open && KeypadClick(session, x, y, moving))
    return;
  if (ContinueDrag(session))
    return;
  if (!moving && PressTransport(session, x, y))
    return;

  if (session.interaction.canvas.bandState != BandIdle && moving) {
    BandDrag(session, x, y);
    return;
  }
  if (Over(session, {Control::Canvas}, x, y)) {
    if (moving) {
      CanvasDrag(session, x, y);
    } else {
      CanvasPress(session, x, y, p.leftHeld ? LeftButton : RightButton);
    }
    return;
  }
  if (moving)
    return;

  if (PickPaletteIcon(session, x, y))
    return;
  PanelPress(session);
}

}  // namespace korvane
