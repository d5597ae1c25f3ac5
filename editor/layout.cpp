/*
 * Turns the size of the work area into a window layout, and a layout into rectangles for the
 * controls. ComputeLayout settles the client size, the left edge of the content and the top of the
 * panel. PlaceOf adds the movable origins of the transport box and keypad and returns two
 * rectangles per control: the picture to draw and the reach that answers the pointer.
 * ControlsOnScreen lists places from front to back and ControlAt takes the first hit, so the order
 * of the list settles overlaps. Nothing is remembered between calls; results depend on the
 * arguments alone.
 */
#include "editor/layout.h"

#include <algorithm>

namespace korvane {

namespace {

constexpr int NarrowestClient = 800, WidestClient = 880;
constexpr int LowestClient = 500, TallestClient = 640;
constexpr int WideContentX = 40, NarrowContentX = 2;
constexpr int TallPanelTop = 350;
constexpr int PanelRise = 274;  // the panel's top above the bottom of the work area

// Farther than any pointer position the window system reports, captured or not.
constexpr int Beyond = 1 << 20;

constexpr int TitleStripInset = 2, TitleStripHeight = 17;
constexpr int TitleButtonTop = 3, TitleButtonHeight = 14;
// Distances of the left edges from the right edge of the client: at width 880 Close starts at 860,
// Minimise at 840 and About at 796.
constexpr int CloseFromRight = 20, MinimiseFromRight = 40, AboutFromRight = 84;
constexpr int SmallTitleButtonWidth = 15, AboutButtonWidth = 27;

constexpr int PaletteTop = 36, PaletteWidth = 510, PaletteHeight = 32;
constexpr int PaletteIconLeft = 20, PaletteIconPitch = 40, PaletteIconTop = 40;  // icon k at 20 + 40 k
constexpr int PaletteIconWidth = 28, PaletteIconHeight = 24;

constexpr int FileButtonsTop = 34;
// Save ends at 709 + 44 = 753, three columns before Export, which ends at 800.
constexpr int SaveButtonLeft = 709, ExportButtonLeft = 756;  // from ContentX
constexpr int ButtonWidth = 44, ButtonHeight = 30;

// At home the box's buttons line up with the file buttons: 32 + BoxButtonsTop gives row 34, the
// same as FileButtonsTop.
constexpr int TransportHomeLeft = 592, TransportHomeTop = 32;  // from ContentX
constexpr int BoxButtonsTop = 2;                               // play, solo and the grip's rows
constexpr int PlayLeft = 18, SoloLeft = 65;
// Two columns wider than the gap before Play at 18, so the two reaches overlap; the grip is listed
// first in ControlsOnScreen and wins there.
constexpr int GripReachWidth = 20;
constexpr int GripPictureLeft = 4, GripPictureWidth = 4, GripPictureHeight = 30;

constexpr int GlyphTop = 8, GlyphSide = 24;
constexpr int TrackLeft = 3, TrackWidth = 18, TrackHeight = 206;
constexpr int SliderReachLeft = 1, SliderReachWidth = 22, GlyphReachWidth = 24;
constexpr int LabelTop = 248, LabelStagger = 13;
// The label's units digit stands 3 left of its column, its hundreds digit 18 left of that, and its last
// decimal ends 38 right of it.
constexpr int LabelUnitsLeft = -3, LabelPictureLeft = LabelUnitsLeft - 18, LabelPictureWidth = 18 + 38;
constexpr int LabelDigitHeight = 9;
// The height covers both staggered rows, 2 * 13, so a label answers the pointer in either row.
constexpr int LabelReachLeft = -14, LabelReachWidth = 50, LabelReachHeight = 26;

constexpr int KeypadLeftOfColumn = 15;  // from ContentX: 45 pixels left of the slider column
constexpr int KeypadAbovePointer = 174;
constexpr int KeypadBottomMargin = 220;
// Digits laid out as on a calculator, 0 and the point below them, "Set" beside the point.
constexpr Point KeypadKeyPlaces[KeypadKeyCount] = {
    {10, 132}, {10, 100}, {42, 100}, {74, 100}, {10, 68},  {42, 68},
    {74, 68},  {10, 36},  {42, 36},  {74, 36},  {42, 132}, {74, 132},
};

// An icon's index is its element kind. Kind 0, an imported sample, has no icon.
constexpr int FirstIconKind = 1, LastIconKind = 10;
constexpr int SliderColumnCount = 14;

// Rows above the title bar's bottom, from column `left` on for `width` columns.
Rect AboveTitleBarBottom(int left, int width) {
  // The height cancels the negative top, so the bottom edge falls exactly at TitleBarBottom. A
  // captured pointer above the window still counts as being in these columns.
  return {left, -Beyond, width, Beyond + TitleBarBottom};
}

// For controls that answer the pointer exactly where they are drawn.
ControlPlace Same(ControlId id, Rect rect) {
  return {id, rect, rect};
}

ControlPlace TitleBarPlace(const Layout& l, ControlId id) {
  const int w = l.clientWidth;
  switch (id.control) {
    case Control::Close:
      // Every column right of the button's left edge.
      return {id,
              {w - CloseFromRight, TitleButtonTop, SmallTitleButtonWidth, TitleButtonHeight},
              AboveTitleBarBottom(w - CloseFromRight + 1, Beyond)};
    // Starts one column right of the picture's edge and runs up to where Close's reach begins: at
    // width 880 it covers columns 841 to 860 and Close takes over at 861, leaving no gap.
    case Control::Minimise:
      return {id,
              {w - MinimiseFromRight, TitleButtonTop, SmallTitleButtonWidth, TitleButtonHeight},
              AboveTitleBarBottom(w - MinimiseFromRight + 1, MinimiseFromRight - CloseFromRight)};
    case Control::About:
      return Same(id, {w - AboutFromRight, TitleButtonTop, AboutButtonWidth, TitleButtonHeight});
    // The title bar's reach spans all columns, the buttons included, so callers must test the
    // buttons before it.
    default:
      return {id,
              {TitleStripInset, TitleStripInset, w - 2 * TitleStripInset, TitleStripHeight},
              AboveTitleBarBottom(-Beyond, 2 * Beyond)};
  }
}

// Everything is measured from the box's corner, so the grip and both buttons move with the box.
ControlPlace TransportPlace(const Point box, ControlId id) {
  const int buttonsTop = box.y + BoxButtonsTop;
  switch (id.control) {
    case Control::TransportGrip:
      return {id,
              {box.x + GripPictureLeft, buttonsTop, GripPictureWidth, GripPictureHeight},
              {box.x, buttonsTop, GripReachWidth, ButtonHeight}};
    case Control::Play:
      return Same(id, {box.x + PlayLeft, buttonsTop, ButtonWidth, ButtonHeight});
    case Control::Solo:
      return Same(id, {box.x + SoloLeft, buttonsTop, ButtonWidth, ButtonHeight});
    default:
      return Same(id, {box.x, box.y, TransportBoxWidth, TransportBoxHeight});
  }
}

ControlPlace SliderPlace(const Layout& l, ControlId id) {
  const int x = SliderColumnX(l, id.index), top = l.panelTop;
  switch (id.control) {
    case Control::SliderGlyph:
      return {id,
              {x, top + GlyphTop, GlyphSide, GlyphSide},
              {x + SliderReachLeft, top + GlyphTop, GlyphReachWidth, GlyphSide}};
    // The reach is wider than the drawn track, 22 columns against 18, and takes its rows from the
    // slider body instead of the track picture.
    case Control::SliderTrack:
      return {id,
              {x + TrackLeft, top + SliderTrackTop, TrackWidth, TrackHeight},
              {x + SliderReachLeft, top + SliderBodyTop, SliderReachWidth, SliderBodyRows}};
    // Even columns have their digits at panel row 248 and odd ones at 261. The reach ignores the
    // stagger and ends at row 274, which equals PanelRise: on a low screen the labels end at the
    // bottom of the work area.
    default: {
      // Neighbouring labels are staggered in two rows so that they do not overlap.
      const int labelY = top + LabelTop + LabelStagger * (id.index % 2);
      return {id,
              {x + LabelPictureLeft, labelY, LabelPictureWidth, LabelDigitHeight},
              {x + LabelReachLeft, top + LabelTop, LabelReachWidth, LabelReachHeight}};
    }
  }
}

ControlPlace KeypadPlace(const Point keypad, ControlId id) {
  if (id.control == Control::KeypadKey) {
    // An index out of range gives the nearest key instead of reading outside the table.
    const Point key = KeypadKeyPlaces[std::clamp(id.index, 0, KeypadKeyCount - 1)];
    return Same(id, {keypad.x + key.x, keypad.y + key.y, KeypadKeySide, KeypadKeySide});
  }
  return Same(id, {keypad.x, keypad.y, KeypadWidth, KeypadHeight});
}

}  // namespace

// A work area of 1920 by 1040 gives a client of 880 by 640, contentX 40, panelTop 350 and the
// window at 390, 150. The client never shrinks below 800 by 500, even when the work area is
// smaller.
Layout ComputeLayout(int workWidth, int workHeight) {
  Layout layout;
  if (workWidth <= NarrowestClient) {
    layout.clientWidth = NarrowestClient;
  } else if (workWidth < WidestClient) {
    layout.clientWidth = workWidth;
  } else {
    layout.clientWidth = WidestClient;
  }
  // The wide margin needs the full 880 columns; at 879 the content already starts at column 2.
  layout.contentX = layout.clientWidth == WidestClient ? WideContentX : NarrowContentX;

  if (workHeight < LowestClient) {
    layout.clientHeight = LowestClient;
  } else if (workHeight < TallestClient) {
    layout.clientHeight = workHeight;
  } else {
    layout.clientHeight = TallestClient;
  }
  // Measured from the work area, not the client, so the panel stays visible when the window is
  // taller than the screen: a height of 480 gives 206 although the client has 500 rows. The two
  // cases do not meet: 639 gives 365, 640 gives 350.
  layout.panelTop = workHeight >= TallestClient ? TallPanelTop : workHeight - PanelRise;

  // Three quarters of the way from the corner to the centre; C++ division truncates toward zero.
  layout.windowX = ((workWidth / 2 - layout.clientWidth / 2) * 3) / 4;
  // Negative when the client is taller than the work area: a height of 480 gives (240 - 250) * 3 =
  // -30, and -30 / 4 is -7.
  layout.windowY = ((workHeight / 2 - layout.clientHeight / 2) * 3) / 4;
  return layout;
}

// CanvasStripBottom is the last row that belongs to the strip, hence the + 1. EditorDrop uses this
// area to choose between merging and replacing.
bool OverCanvasArea(const Layout& layout, int x, int y) {
  const Rect canvasAndStrip{layout.contentX, CanvasTop, CanvasWidth, CanvasStripBottom + 1 - CanvasTop};
  return canvasAndStrip.Contains(x, y);
}

bool IsTitleDragArea(const Layout& layout, int x, int y) {
  // Empty origins will do, because the places in the title bar do not depend on the transport box
  // or the keypad.
  const ControlOrigins none{};
  for (const Control button : {Control::Close, Control::Minimise, Control::About}) {
    if (PlaceOf(layout, none, {button}).reach.Contains(x, y))
      return false;
  }
  return PlaceOf(layout, none, {Control::TitleBar}).reach.Contains(x, y);
}

int SliderColumnX(const Layout& layout, int column) {
  return layout.contentX + SliderColumnsLeft + SliderColumnPitch * column;
}

// The common source of positions for drawing and for pointer tests; a control moved here moves in
// both. The index matters just for palette icons, slider columns and keypad keys.
ControlPlace PlaceOf(const Layout& layout, const ControlOrigins& origins, ControlId id) {
  const int contentX = layout.contentX;
  switch (id.control) {
    case Control::TitleBar:
    case Control::Close:
    case Control::Minimise:
    case Control::About:
      return TitleBarPlace(layout, id);
    case Control::Palette:
      return Same(id, {contentX, PaletteTop, PaletteWidth, PaletteHeight});
    case Control::PaletteIcon:
      return Same(id, {contentX + PaletteIconLeft + PaletteIconPitch * id.index, PaletteIconTop,
                       PaletteIconWidth, PaletteIconHeight});
    case Control::Save:
      return Same(id, {contentX + SaveButtonLeft, FileButtonsTop, ButtonWidth, ButtonHeight});
    case Control::Export:
      return Same(id, {contentX + ExportButtonLeft, FileButtonsTop, ButtonWidth, ButtonHeight});
    case Control::TransportBox:
    case Control::TransportGrip:
    case Control::Play:
    case Control::Solo:
      return TransportPlace(origins.transportBox, id);
    case Control::Canvas:
      return Same(id, {contentX, CanvasTop, CanvasWidth, CanvasHeight});
    case Control::Panel:
      return Same(id, {contentX, layout.panelTop, CanvasWidth, PanelHeight});
    case Control::SliderGlyph:
    case Control::SliderTrack:
    case Control::ValueLabel:
      return SliderPlace(layout, id);
    case Control::Keypad:
    case Control::KeypadKey:
      return KeypadPlace(origins.keypad, id);
  }
  // Reached by a value that has no case above; it gets an empty rectangle at the origin.
  return Same(id, {});
}

// Spans the picture's columns without the first one, 14 in all, where the press reach from
// TitleBarPlace has 20.
Rect MinimiseReleaseReach(const Layout& layout) {
  const Rect picture = PlaceOf(layout, {}, {Control::Minimise}).picture;
  return AboveTitleBarBottom(picture.x + 1, picture.width - 1);
}

Point TransportHome(const Layout& layout) {
  return {layout.contentX + TransportHomeLeft, TransportHomeTop};
}

Point KeypadOrigin(const Layout& layout, int column, int pointerY) {
  const int x = layout.contentX + KeypadLeftOfColumn + SliderColumnPitch * column;
  // The keypad opens above the pointer but not above the title bar's bottom, and the lower limit
  // is applied last, so it wins. In a client 640 high, a pointer at 600 asks for 426 and gets 420.
  const int y = std::min(std::max(pointerY - KeypadAbovePointer, TitleBarBottom),
                         layout.clientHeight - KeypadBottomMargin);
  return {x, y};
}

// The views point at string literals, so they stay valid for the whole run. A value without a case
// gives an empty name.
std::string_view ControlName(Control control) {
  switch (control) {
    case Control::TitleBar:
      return "Title bar";
    case Control::Close:
      return "Close";
    case Control::Minimise:
      return "Minimise";
    case Control::About:
      return "About";
    case Control::Palette:
      return "Palette";
    case Control::PaletteIcon:
      return "Palette icon";
    case Control::Save:
      return "Save";
    case Control::Export:
      return "Export WAV";
    case Control::TransportBox:
      return "Transport";
    case Control::TransportGrip:
      return "Transport grip";
    case Control::Play:
      return "Play";
    case Control::Solo:
      return "Solo play";
    case Control::Canvas:
      return "Timeline";
    case Control::Panel:
      return "Parameters";
    case Control::SliderGlyph:
      return "Parameter glyph";
    case Control::SliderTrack:
      return "Slider";
    case Control::ValueLabel:
      return "Value";
    case Control::Keypad:
      return "Keypad";
    case Control::KeypadKey:
      return "Keypad key";
  }
  return "";
}

// The order is part of the result: where reaches overlap, the earlier entry gets the pointer. A
// new control must be added ahead of whatever it covers.
std::vector<ControlPlace> ControlsOnScreen(const Layout& layout, const ControlOrigins& origins,
                                           int sliderColumns, bool keypadOpen) {
  std::vector<ControlPlace> controls;
  auto add = [&](Control control, int index = 0) {
    controls.push_back(PlaceOf(layout, origins, {control, index}));
  };
  // The title bar comes after its buttons because its reach contains theirs.
  for (const Control c : {Control::Close, Control::Minimise, Control::About, Control::TitleBar})
    add(c);
  // Keys go before the keypad's body, which would otherwise hide them, and both go before the
  // controls that an open keypad lies over.
  if (keypadOpen) {
    for (int key = 0; key < KeypadKeyCount; ++key)
      add(Control::KeypadKey, key);
    add(Control::Keypad);
  }
  for (const Control c : {Control::TransportGrip, Control::Play, Control::Solo, Control::Canvas})
    add(c);
  for (int kind = FirstIconKind; kind <= LastIconKind; ++kind)
    add(Control::PaletteIcon, kind);
  // Keeps a count outside 0 to 14 from listing columns that do not exist; with 0 there are no
  // sliders at all.
  const int columns = std::clamp(sliderColumns, 0, SliderColumnCount);
  for (const Control c : {Control::SliderTrack, Control::SliderGlyph, Control::ValueLabel}) {
    for (int column = 0; column < columns; ++column)
      add(c, column);
  }
  // The box lies over the file buttons and keeps presses off them, but presses on it reach the canvas,
  // the palette and the panel beneath.
  for (const Control c :
       {Control::TransportBox, Control::Save, Control::Export, Control::Palette, Control::Panel}) {
    add(c);
  }
  return controls;
}

// The result points into the caller's vector, so it is valid only while that vector exists and is
// unchanged. Null means that no listed control is at the position.
const ControlPlace* ControlAt(const std::vector<ControlPlace>& controls, int x, int y) {
  for (const ControlPlace& place : controls) {
    if (place.reach.Contains(x, y))
      return &place;
  }
  return nullptr;
}

}  // namespace korvane
