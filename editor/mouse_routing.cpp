// HandleMouse: every press below the title bar and every drag step, routed in a fixed order to the
// keypad, the dragged palette icon, a slider drag, the transport box, the buttons, the selection band,
// the canvas, and the palette and panel.
#include "editor/editor.h"
#include "editor/notices.h"
#include "editor/panel.h"

namespace korvane {

namespace {

bool Over(const Editor& editor, ControlId id, int x, int y) {
  return PlaceOf(editor, id).reach.Contains(x, y);
}

void CancelIconDrag(Editor& editor, const SoundDocument& document) {
  PaletteState& palette = editor.palette;
  palette.position = palette.home;
  palette.draggedIcon = 0;
  palette.picked.fill(false);
  RedrawFrame(editor, document);
  PresentFrame(editor);
}

// The 28 × 24 icon is held by its middle.
void CarryIcon(Editor& editor, const SoundDocument& document, int x, int y) {
  PaletteState& palette = editor.palette;
  palette.position[palette.draggedIcon] = {x - IconWidth / 2, y - IconHeight / 2};
  RedrawFrame(editor, document);
  PresentFrame(editor);
}

void PressTransportButton(Editor& editor, int button) {
  editor.transport.buttonState[button] = 1;
  DrawTransport(editor);
  PresentFrame(editor);
}

// The grip, play and solo play in the movable box, then "PloF" and "Wav" where the box does not cover
// them. Returns whether the press was taken.
bool PressTransport(Editor& editor, int x, int y) {
  if (TransportGripPress(editor, x, y))
    return true;
  if (Over(editor, {Control::Play}, x, y)) {
    PressTransportButton(editor, PlayButton);
    return true;
  }
  if (Over(editor, {Control::Solo}, x, y)) {
    PressTransportButton(editor, SoloButton);
    return true;
  }
  // The floating box is drawn over the file buttons; a press on it never reaches the one beneath.
  if (Over(editor, {Control::TransportBox}, x, y))
    return false;
  if (Over(editor, {Control::Save}, x, y)) {
    PressTransportButton(editor, SaveButton);
    return true;
  }
  if (Over(editor, {Control::Export}, x, y)) {
    PressTransportButton(editor, ExportButton);
    return true;
  }
  return false;
}

// A left press on a lit palette icon picks it up; the gaps between the icons pick nothing. A dim icon
// (the composition is full) only says why.
bool PickPaletteIcon(Editor& editor, const SoundDocument& document, int x, int y) {
  if (!editor.pointer.leftHeld)
    return false;
  for (int kind = Swing; kind <= Eq; ++kind) {
    if (!Over(editor, {Control::PaletteIcon, kind}, x, y))
      continue;
    if (document.count >= MaxElements) {
      ShowNotice(editor, FullNotice);
      return true;
    }
    editor.palette.picked[kind] = true;
    editor.palette.draggedIcon = kind;
    return true;
  }
  return false;
}

}  // namespace

void HandleMouse(Editor& editor, SoundDocument& document, Engine& engine) {
  (void)engine;
  PointerState& p = editor.pointer;
  const int x = p.x, y = p.y;
  const bool moving = p.moving;

  if (!moving) {
    if (Over(editor, {Control::TitleBar}, x, y)) {
      // With the other button still held, the drag that button began goes on.
      if (!(p.leftHeld && p.rightHeld))
        p.pressRouted = false;
      return;
    }
    p.pressRouted = true;
  } else if (!p.pressRouted) {
    return;
  }

  if (editor.keypad.open && KeypadClick(editor, document, x, y, moving))
    return;

  if (editor.palette.draggedIcon != 0) {
    if (p.rightHeld) {
      CancelIconDrag(editor, document);
      return;
    }
    if (moving) {
      CarryIcon(editor, document, x, y);
      return;
    }
  }

  if (editor.slider.dragging) {
    SliderStep(editor, document);
    return;
  }
  if (editor.transport.boxDrag) {
    TransportBoxStep(editor, document);
    return;
  }
  if (!moving && PressTransport(editor, x, y))
    return;

  if (editor.canvas.bandState != BandIdle && moving) {
    BandDrag(editor, document, x, y);
    return;
  }
  if (Over(editor, {Control::Canvas}, x, y)) {
    if (moving) {
      CanvasDrag(editor, document, x, y);
    } else {
      CanvasPress(editor, document, x, y, p.leftHeld ? LeftButton : RightButton);
    }
    return;
  }
  if (moving)
    return;

  if (PickPaletteIcon(editor, document, x, y))
    return;
  PanelPress(editor, document);
}

}  // namespace korvane
