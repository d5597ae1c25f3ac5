// HandleMouse: every press below the title bar and every drag step, routed in a fixed order to the
// keypad, the dragged palette icon, a slider drag, the transport box, the buttons, the selection band,
// the canvas, and the palette and panel.
#include "editor/editor.h"
#include "editor/panel.h"

namespace korvane {

namespace {

constexpr int BoxWidth = 112, BoxHeight = 34;
constexpr int GripWidth = 20;
constexpr int FileButtonsTop = 34, FileButtonsBottom = 63;
constexpr int SaveButtonOffset = 709, ExportButtonOffset = 756;  // from ContentX
constexpr int PaletteLeftOffset = 60, PaletteRightOffset = 460;  // icons 1 … 10, from ContentX
constexpr int PaletteTop = 40, PaletteBottom = 63;
constexpr int IconPitch = 40;

bool Inside(int x, int y, int left, int top, int width, int height) {
  return x >= left && x < left + width && y >= top && y < top + height;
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
  TransportState& t = editor.transport;
  const int bx = t.box.x, by = t.box.y;
  if (y >= by + 2 && y < by + 2 + TransportButtonHeight) {
    if (x >= bx && x < bx + GripWidth) {
      t.boxDrag = true;
      t.boxAtPress = t.box;
      t.pointerAtPress = {x, y};
      return true;
    }
    if (x >= bx + 18 && x < bx + 18 + TransportButtonWidth) {
      PressTransportButton(editor, PlayButton);
      return true;
    }
    if (x >= bx + 65 && x < bx + 65 + TransportButtonWidth) {
      PressTransportButton(editor, SoloButton);
      return true;
    }
  }
  // The floating box is drawn over the file buttons; a press on it never reaches the one beneath.
  if (Inside(x, y, bx, by, BoxWidth, BoxHeight) || y < FileButtonsTop || y > FileButtonsBottom)
    return false;
  const int contentX = editor.layout.contentX;
  if (x >= contentX + SaveButtonOffset && x < contentX + SaveButtonOffset + TransportButtonWidth) {
    PressTransportButton(editor, SaveButton);
    return true;
  }
  if (x >= contentX + ExportButtonOffset && x < contentX + ExportButtonOffset + TransportButtonWidth) {
    PressTransportButton(editor, ExportButton);
    return true;
  }
  return false;
}

bool OverCanvas(const Layout& layout, int x, int y) {
  return x >= layout.contentX && x < layout.contentX + CanvasWidth && y >= CanvasTop &&
         y < CanvasTop + CanvasHeight;
}

// A left press on a lit palette icon picks it up; the gaps between the icons pick nothing.
bool PickPaletteIcon(Editor& editor, const SoundDocument& document, int x, int y) {
  const int contentX = editor.layout.contentX;
  if (document.count >= MaxElements || !editor.pointer.leftHeld || x < contentX + PaletteLeftOffset ||
      x >= contentX + PaletteRightOffset || y < PaletteTop || y > PaletteBottom) {
    return false;
  }
  const int lx = x - contentX - PaletteLeftOffset;
  const int kind = lx / IconPitch + 1;
  if (lx - IconPitch * (kind - 1) >= IconWidth)
    return false;
  editor.palette.picked[kind] = true;
  editor.palette.draggedIcon = kind;
  return true;
}

}  // namespace

void HandleMouse(Editor& editor, SoundDocument& document, Engine& engine) {
  (void)engine;
  PointerState& p = editor.pointer;
  const int x = p.x, y = p.y;
  const bool moving = p.moving;

  if (!moving) {
    if (y < TitleBarBottom) {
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
  if (OverCanvas(editor.layout, x, y)) {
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
