// The parameter panel: the current element's parameters as sliders with glyphs and values.
#include <array>
#include <cstdint>
#include <string>

#include "document/kinds.h"
#include "editor/frame.h"
#include "editor/greys.h"
#include "editor/panel.h"
#include "editor/session.h"
#include "editor/units_view.h"

namespace korvane {

namespace {

using KindRow = std::array<uint8_t, ParameterSlots>;

// The picture above each slider, by what the parameter does to the sound: 0 level, 1 seed, 2 pitch,
// 3 pitch range, 4 spread, 5 attack, 6 decay, 7 density, 8 modulation, 9 resonance, 10 echo.
constexpr std::array<KindRow, KindCount> ParamGlyphs = {{
    {0, 2},
    {0, 1, 2, 3, 5, 6, 4, 2, 3, 5, 6, 4, 0},
    {0, 1, 2, 3, 5, 6, 4, 6, 7, 8, 7},
    {0, 1, 2, 3, 9, 8},
    {0, 1, 4, 2, 3, 5, 6, 7},
    {0, 1, 2, 3, 5, 6, 4, 6, 7, 6, 8, 7, 2, 8},
    {0, 1, 4, 6, 2, 3, 5, 2, 3, 5, 6, 7, 8, 6},
    {0, 1, 4, 6, 2, 3, 5, 2, 3, 5, 6, 7, 8},
    {0, 4, 6, 9},
    {0, 10, 7},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
}};

// Neighbouring sliders that shape one stage of the sound share a lighter band behind them.
enum GroupBand : uint8_t { NoBand = 0, FirstOfGroup = 1, InsideGroup = 2, LastOfGroup = 3 };
constexpr std::array<KindRow, KindCount> SliderGroups = {{
    {},
    {0, 0, 1, 2, 2, 2, 3, 1, 2, 2, 2, 2, 3, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3},
    {},
    {0, 0, 0, 1, 2, 2, 3, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0},
    {0, 0, 0, 0, 1, 2, 3, 1, 2, 3, 0, 0, 0, 0},
    {0, 0, 0, 0, 1, 2, 3, 1, 2, 3, 0, 0, 0},
    {},
    {},
    {},
}};

bool ValidColumn(int kind, int column) {
  return column >= 0 && column < VisibleParameterCount(kind);
}

// A band's left edge from its column's left edge, and its width. Bands of one group overlap so that
// they join into one strip from 4 pixels left of the first column to 27 right of the last.
struct BandSpan {
  int offset, width;
};
BandSpan BandOf(int type) {
  switch (type) {
    case FirstOfGroup:
      return {-4, 41};
    case InsideGroup:
      return {-19, 56};
    default:
      return {-13, 41};
  }
}

constexpr int IconInsetX = 14, IconTop = 8;  // the current kind's icon, left of the sliders
constexpr int BandTop = 7, BandHeight = 238;
constexpr int BarInset = 3, BarWidth = 12;  // inside the track
constexpr int LabelUnitsInset = 18;         // the units digit, right of the hundreds digit's place
constexpr int ValuePerRow = 1000;
constexpr int UnitsTextRise = 2;  // the 12-pixel text over the 9-pixel digits' row
constexpr int HeadingInset = 6;   // an Eq band's frequency, in the middle of its glyph's place

// The kind colour dimmed to the share of the next row that the value has reached.
Colour PartialRowColour(Colour full, int remainder) {
  const double share = remainder * 0.001;
  const int red = static_cast<int>(((full >> 16) & 0xFF) * share);
  const int green = static_cast<int>(((full >> 8) & 0xFF) * share);
  const int blue = static_cast<int>((full & 0xFF) * share);
  return Rgb(red, green, blue);
}

// A padlock right of a locked slider's top: a shackle of 5 × 3 over a body of 7 × 5.
constexpr int LockGap = 2;
void DrawLockMark(Surface& back, int x, int y) {
  FillBox(back, x + 1, y, 5, 1, greys::TitleText);
  FillBox(back, x + 1, y, 1, 3, greys::TitleText);
  FillBox(back, x + 5, y, 1, 3, greys::TitleText);
  FillBox(back, x, y + 3, 7, 5, greys::TitleText);
}

void DrawSlider(EditorSession& session, int kind, int column, int32_t value) {
  EditorView& view = session.view;
  Surface& back = view.backBuffer;
  const Surface& atlas = view.sheets.glyphAtlas;
  const int top = view.layout.panelTop;
  const int x = SliderColumnX(view.layout, column);

  const SoundElement& element = session.document.elements[session.document.CurrentElement];
  const Rect glyph = PlaceOf(session, {Control::SliderGlyph, column}).picture;
  const std::string heading = view.unitsShown ? view.unitsHeading(element, column) : std::string();
  if (heading.empty()) {
    CopyRect(back, glyph.x, glyph.y, glyph.width, glyph.height, atlas,
             glyphs::ParameterGlyphX + glyphs::ParameterGlyphSide * ParamGlyphs[kind][column], 0);
  } else {
    DrawCentredText(session, glyph.x + glyph.width / 2, glyph.y + HeadingInset, heading);
  }

  const int band = SliderGroups[kind][column];
  if (band != NoBand) {
    const BandSpan span = BandOf(band);
    OrBox(back, x + span.offset, top + BandTop, span.width, BandHeight, greys::Window);
  }

  const Rect track = PlaceOf(session, {Control::SliderTrack, column}).picture;
  const int bodyTop = top + SliderBodyTop, barFoot = bodyTop + SliderBodyRows;  // under the body's last row
  const SpriteRect cap = glyphs::TrackTopCap, body = glyphs::TrackBodyRow, bottom = glyphs::TrackBottomCap;
  CopyRect(back, track.x, track.y, cap.w, cap.h, atlas, cap.x, cap.y);
  StretchCopy(back, track.x, bodyTop, body.w, SliderBodyRows, atlas, body.x, body.y, body.w, body.h);
  CopyRect(back, track.x, barFoot, bottom.w, bottom.h, atlas, bottom.x, bottom.y);

  const Rect label = PlaceOf(session, {Control::ValueLabel, column}).picture;
  if (view.unitsShown) {
    DrawCentredText(session, track.x + track.width / 2, label.y - UnitsTextRise,
                    view.unitsValue(element, column));
  } else {
    DrawFixed3(view, back, label.x + LabelUnitsInset, label.y, value);
  }

  if ((element.lockedSliders & (1u << column)) != 0)
    DrawLockMark(back, track.x + track.width + LockGap, bodyTop);

  const Colour colour = view.kindColour[kind];
  const int barRows = value / ValuePerRow;
  const int barX = track.x + BarInset;
  if (barRows > 0)
    FillBox(back, barX, barFoot - barRows, BarWidth, barRows, colour);
  const int remainder = value % ValuePerRow;
  if (remainder > 0)
    FillBox(back, barX, barFoot - 1 - barRows, BarWidth, 1, PartialRowColour(colour, remainder));
}

}  // namespace

int ParamCount(int kind) {
  return VisibleParameterCount(kind);
}

int ParamGlyph(int kind, int column) {
  return ValidColumn(kind, column) ? ParamGlyphs[kind][column] : 0;
}

int SliderGroup(int kind, int column) {
  return ValidColumn(kind, column) ? SliderGroups[kind][column] : 0;
}

bool HasCurrentElement(const SoundDocument& document) {
  return document.count > 0 && document.CurrentElement >= 0 && document.CurrentElement < document.count;
}

void DrawParameterPanel(EditorSession& session) {
  const SoundDocument& document = session.document;
  EditorView& view = session.view;
  const int contentX = view.layout.contentX, top = view.layout.panelTop;
  const Rect panel = PlaceOf(session, {Control::Panel}).picture;
  DrawDarkBox(view, panel.x, panel.y, panel.width, panel.height);
  if (!HasCurrentElement(document))
    return;
  const SoundElement& element = document.elements[document.CurrentElement];
  const int kind = element.kind;
  if (kind >= KindCount)
    return;
  // The lit icon without its one-pixel rim, so the kind is named beside its sliders.
  CopyRect(view.backBuffer, contentX + IconInsetX, top + IconTop, IconWidth - 2, IconHeight - 2,
           view.sheets.iconStrip, IconWidth * kind + 1, 1);
  for (int column = 0; column < VisibleParameterCount(kind); ++column)
    DrawSlider(session, kind, column, element.params[column]);
}

}  // namespace korvane
