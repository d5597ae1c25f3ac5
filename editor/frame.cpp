// The frame of the window and the regions every redraw shares: title bar, palette, transport, the
// parameter panel's box, the "Mixing" label and the about picture; and the drawing of what changed.
#include "editor/frame.h"

#include <algorithm>

#include "editor/canvas.h"
#include "editor/document_files.h"
#include "editor/greys.h"
#include "editor/panel.h"
#include "editor/session.h"
#include "editor/settings.h"

namespace korvane {

namespace {

// Parts of the window are drawn into BackBuffer when an event has marked them in view.changed, and
// a copy of BackBuffer is then put on the screen. MarkChanged collects the marks, DrawChangedFrame
// turns them into drawing in a fixed order, and PresentFrame adds the playhead, the dragged icon
// and the overlays to the copy alone. RedrawFrame lays the panel, canvas, icons and transport over
// one another, so their order decides what covers what. The title strip lies outside that cycle:
// its functions draw straight into BackBuffer, and what they draw stays there until something
// paints over it.
constexpr int TitleTextX = 28, TitleTextY = 4;
constexpr int MixingX = 50, MixingY = 80;
constexpr int DocumentNameX = 230, DocumentNameTextY = 4;
// Taken from the client width, this gives the name's width: a client 1024 wide leaves 580 pixels,
// from x = 230 to 810. The last 214 pixels stay free for the mark and the buttons.
constexpr int DocumentNameMargin = 444;  // the title bar left to the name: "Korvane" and the buttons
constexpr int DocumentNameHeight = 16;
constexpr int NoticeGapBeforeButtons = 4;
// "auto" left of the "ver" button while every change plays at once.
constexpr const char* PlayOnChangeMark = "auto";
// The width of the area cleared for the mark, the limit of its text and the room TitleMessageWidth
// keeps free, so all three change together.
constexpr int PlayOnChangeMarkWidth = 30;
constexpr Colour PlayOnChangeColour = 0xA0A0A0;

// One of the 6 × 6 rounded corners: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
void PutCorner(EditorView& view, int x, int y, int sourceX, int corner) {
  // The four pieces lie side by side in the atlas: corner 3 begins 3 × 6 = 18 pixels right of
  // sourceX.
  CopyRect(view.backBuffer, x, y, glyphs::CornerSide, glyphs::CornerSide, view.sheets.glyphAtlas,
           sourceX + glyphs::CornerSide * corner, glyphs::CornerY);
}

// Everything the floating transport box may have covered, back to the window's face.
void RepaintUnderTransportBox(EditorSession& session) {
  // Five strips around the canvas and the panel are filled, not those two themselves: RedrawFrame
  // has to follow and draw them again. The outer strips stop two pixels short of the window's
  // edge, so the border lines that PaintFrame drew survive.
  const Layout& l = session.view.layout;
  Surface& back = session.view.backBuffer;
  FillBox(back, 2, 22, l.contentX - 1, l.clientHeight - 24, greys::Window);
  FillBox(back, l.contentX + 800, 22, l.clientWidth - l.contentX - 802, l.clientHeight - 24, greys::Window);
  FillBox(back, l.contentX, 22, 800, 50, greys::Window);
  FillBox(back, l.contentX, CanvasTop + CanvasHeight, CanvasWidth, 10, greys::Window);
  FillBox(back, l.contentX, l.panelTop + PanelHeight, 800, l.clientHeight - l.panelTop - PanelHeight - 2,
          greys::Window);
  // The fills may have gone over the palette, so its box is drawn again. This covers the icons
  // too; DrawPaletteIcons puts them back later in RedrawFrame.
  DrawPaletteBox(session);
}

void DrawPaletteIcons(EditorSession& session) {
  EditorView& view = session.view;
  const PaletteState& palette = session.interaction.palette;
  // With the document full no further element fits, and every icon shows its picked form,
  // whichever were really picked.
  const bool full = session.document.count >= MaxElements;
  for (int kind = Swing; kind <= Eq; ++kind) {
    const Point home = palette.home[kind];
    // The strip holds one column for each kind, with the picked form directly below the normal
    // one.
    const int form = (palette.picked[kind] || full) ? IconHeight : 0;
    CopyRect(view.backBuffer, home.x, home.y, IconWidth, IconHeight, view.sheets.iconStrip, IconWidth * kind,
             form);
  }
}

// A transport button from ButtonStrip, lit while it is pressed.
void PutTransportButton(EditorSession& session, ControlId id, int button) {
  const Rect at = PlaceOf(session, id).picture;
  CopyRect(session.view.backBuffer, at.x, at.y, at.width, at.height, session.view.sheets.buttonStrip,
           TransportButtonWidth * button,
           TransportButtonHeight * (session.interaction.transport.buttonState[button] ? 1 : 0));
}

// Tests a mark and uses it up in one step. With changed = 0b0101 and part = 0b0100 it returns true
// and leaves 0b0001. In DrawChangedFrame it stands first in the condition, so the mark is gone
// even when a drag makes the repaint unnecessary there.
bool Take(uint8_t& changed, uint8_t part) {
  const bool was = (changed & part) != 0;
  changed &= static_cast<uint8_t>(~part);
  return was;
}

}  // namespace

// [SECTION] What changed

void MarkChanged(EditorSession& session, uint8_t parts) {
  if (parts & ChangedCanvas)
    session.view.hitList = HitListOf(session.document, session.interaction.canvas);
  // Marks add up over an event: a second call keeps what the first one marked.
  session.view.changed |= parts;
}

// The order matters: the canvas is composed before RedrawFrame copies it, and the strips under the
// box are filled before RedrawFrame draws over them. ChangedScreen is left set, so the caller
// still knows that a presentation is due.
void DrawChangedFrame(EditorSession& session) {
  // The mark of unsaved work is part of what an event changed, also when a held moment shows it.
  UpdateUnsavedMark(session);
  // A reference, not a copy: the drawing functions clear their own marks in the view, and the
  // tests further down must see that.
  uint8_t& changed = session.view.changed;
  if (changed & ChangedCanvas)
    ComposeCanvas(session);
  // While the box is being moved RedrawFrame repaints under it itself; this is the last step's
  // repaint when the release came before the frame was drawn.
  if (Take(changed, ChangedUnderBox) && !session.interaction.transport.boxDrag)
    RepaintUnderTransportBox(session);
  // RedrawFrame draws the transport as well and clears its mark, so the test after this one is
  // meant for a transport that changed alone, such as a button lighting up.
  if (changed & ChangedFrame)
    RedrawFrame(session);
  if (changed & ChangedTransport)
    DrawTransport(session);
}

void DrawChangedParts(EditorSession& session) {
  DrawChangedFrame(session);
  if (session.view.changed & ChangedScreen)
    PresentFrame(session);
}

// [SECTION] Drawing

void DrawDarkBox(EditorView& view, int x, int y, int w, int h) {
  // The face is a full rectangle first, and the corner pieces then replace its four corners. A box
  // narrower or lower than two corner pieces would have them overlap.
  FillBox(view.backBuffer, x, y, w, h, greys::DarkFace);
  const int right = x + w - glyphs::CornerSide, bottom = y + h - glyphs::CornerSide;
  PutCorner(view, x, y, glyphs::DarkCornerX, 0);
  PutCorner(view, right, y, glyphs::DarkCornerX, 1);
  PutCorner(view, x, bottom, glyphs::DarkCornerX, 2);
  PutCorner(view, right, bottom, glyphs::DarkCornerX, 3);
}

// Three fills, each inset by one more pixel, leave two border lines around the window's face. In a
// client of 1000 × 600 the last fill is 996 × 596 at (2, 2). Everything drawn before is covered,
// so the palette box, title buttons, name and frame parts must be drawn after this.
void PaintFrame(EditorSession& session) {
  const Layout& l = session.view.layout;
  Surface& back = session.view.backBuffer;
  FillBox(back, 0, 0, l.clientWidth, l.clientHeight, greys::OuterFrame);
  FillBox(back, 1, 1, l.clientWidth - 2, l.clientHeight - 2, greys::SecondFrame);
  FillBox(back, 2, 2, l.clientWidth - 4, l.clientHeight - 4, greys::Window);
  const Rect titleStrip = PlaceOf(session, {Control::TitleBar}).picture;
  FillBox(back, titleStrip.x, titleStrip.y, titleStrip.width, titleStrip.height, greys::TitleStrip);
  // The width handed over is 230 − 28 = 202 pixels, which ends where the document's name begins.
  session.ports.text->DrawText(back, TitleTextX, TitleTextY, "Korvane", greys::TitleText,
                               DocumentNameX - TitleTextX);
  DrawPlayOnChangeMark(session);
}

void DrawPlayOnChangeMark(EditorSession& session) {
  // With the "ver" button at x = 700 the mark starts at 700 − 4 − 30 = 666.
  const int x = PlaceOf(session, {Control::About}).picture.x - NoticeGapBeforeButtons - PlayOnChangeMarkWidth;
  Surface& back = session.view.backBuffer;
  // Cleared in either case, so a call after the setting was switched off takes the word away.
  FillBox(back, x, 2, PlayOnChangeMarkWidth, DocumentNameHeight, greys::TitleStrip);
  if (SettingOn(session.settings, PlayOnChangeSetting, true))
    session.ports.text->DrawText(back, x, DocumentNameTextY, PlayOnChangeMark, PlayOnChangeColour,
                                 PlayOnChangeMarkWidth);
}

// Draws the box without its icons; DrawPaletteIcons must run afterwards or the palette stays
// empty.
void DrawPaletteBox(EditorSession& session) {
  const Rect box = PlaceOf(session, {Control::Palette}).picture;
  DrawDarkBox(session.view, box.x, box.y, box.width, box.height);
}

void RedrawFrame(EditorSession& session) {
  EditorView& view = session.view;
  // Both marks go at once because the transport is drawn at the end of this function.
  view.changed &= static_cast<uint8_t>(~(ChangedFrame | ChangedTransport));
  // During a drag the box leaves its last place at each step, and that place is wiped before the
  // other parts are drawn on top.
  if (session.interaction.transport.boxDrag)
    RepaintUnderTransportBox(session);
  // Without the overlay the panel goes first and the canvas over it; with the overlay the order is
  // reversed and the panel covers the canvas's lower part.
  if (!view.panelOverlay)
    DrawParameterPanel(session);
  const Rect canvas = PlaceOf(session, {Control::Canvas}).picture;
  CopyRect(view.backBuffer, canvas.x, canvas.y, canvas.width, canvas.height, view.canvasBuffer, 0, 0);
  if (view.panelOverlay)
    DrawParameterPanel(session);
  DrawPaletteIcons(session);
  // Last, so that a floating box lies above the canvas, the panel and the palette.
  DrawTransport(session);
}

void PresentFrame(EditorSession& session) {
  EditorView& view = session.view;
  view.changed &= static_cast<uint8_t>(~ChangedScreen);
  // Playhead, dragged icon and overlays go onto this copy. BackBuffer never holds them, so the
  // next presentation starts without them and nothing has to be erased.
  view.screen = view.backBuffer;
  DrawPlayhead(session, view.screen);
  const PaletteState& palette = session.interaction.palette;
  const int kind = palette.draggedIcon;
  // A value outside the kinds means that no icon is being dragged.
  if (kind >= Swing && kind <= Eq) {
    const Point at = palette.position[kind];
    CopyRect(view.screen, at.x, at.y, IconWidth, IconHeight, view.sheets.iconStrip, IconWidth * kind, 0);
  }
  // After the playhead and the icon, so that an overlay covers both.
  DrawOverlays(session, view.screen);
  if (session.ports.window)
    session.ports.window->ShowFrame(view.screen);
}

void DrawTransport(EditorSession& session) {
  session.view.changed &= static_cast<uint8_t>(~ChangedTransport);
  // These two come before the box, so that a box floating over them hides them.
  PutTransportButton(session, {Control::Save}, SaveButton);
  PutTransportButton(session, {Control::Export}, ExportButton);

  Surface& back = session.view.backBuffer;
  const TransportState& t = session.interaction.transport;
  const Rect box = PlaceOf(session, {Control::TransportBox}).picture;
  if (t.box.x != t.home.x || t.box.y != t.home.y)
    FillBox(back, box.x, box.y, box.width, box.height, greys::TitleStrip);  // a border while it floats
  // One pixel smaller on every side: what remains of the fill above is the border. At its home
  // place the box gets no border.
  FillBox(back, box.x + 1, box.y + 1, box.width - 2, box.height - 2, greys::Window);
  const Rect grip = PlaceOf(session, {Control::TransportGrip}).picture;
  const SpriteRect top = glyphs::GripTopCap, bottom = glyphs::GripBottomCap;
  // The face stops where the bottom cap begins, while the top cap is simply copied over it.
  FillBox(back, grip.x, grip.y, grip.width, grip.height - bottom.h, greys::DarkFace);
  const Surface& atlas = session.view.sheets.glyphAtlas;
  CopyRect(back, grip.x, grip.y, top.w, top.h, atlas, top.x, top.y);
  CopyRect(back, grip.x, grip.Bottom() - bottom.h, bottom.w, bottom.h, atlas, bottom.x, bottom.y);
  PutTransportButton(session, {Control::Play}, PlayButton);
  PutTransportButton(session, {Control::Solo}, SoloButton);
}

void DrawTitleButton(EditorView& view, int index) {
  if (index < 0 || index >= TitleButtonCount)
    return;
  const TitleButton& b = view.titleButtons[index];
  // The pressed picture lies in the atlas directly below the normal one, one button height further
  // down.
  CopyRect(view.backBuffer, b.x, b.y, b.width, b.height, view.sheets.glyphAtlas, b.sourceX,
           b.sourceY + (b.pressed ? b.height : 0));
}

void DrawTitleButtons(EditorView& view) {
  for (int i = 0; i < TitleButtonCount; ++i)
    DrawTitleButton(view, i);
}

void DrawDigit(const EditorView& view, Surface& surface, int x, int y, int digit) {
  digit = std::clamp(digit, 0, glyphs::DecimalPoint);
  // OR only adds bits: a digit drawn over an old one would merge with it, so the caller clears the
  // place first.
  CopyRect(surface, x, y, glyphs::DigitWidth, glyphs::DigitHeight, view.sheets.glyphAtlas,
           glyphs::DigitX + glyphs::DigitAdvance * digit, glyphs::DigitY, RasterOp::Or);
}

// 12345 is drawn as 12.345: 2 at x, 1 at x − 9, the point at x + 4, then 3, 4 and 5. A negative
// value shows as 0.000. Three digits before the point are the limit: 1234567 would show as
// 234.567.
void DrawFixed3(const EditorView& view, Surface& surface, int x, int y, int32_t value) {
  const int32_t v = std::max<int32_t>(0, value);
  DrawDigit(view, surface, x, y, (v / 1000) % 10);
  // Leading zeros are left out: 5250 gives 5.250, and 10000 is the first value with a tens digit.
  if (v > 9999)
    DrawDigit(view, surface, x - 9, y, (v / 10000) % 10);
  if (v > 99999)
    DrawDigit(view, surface, x - 18, y, (v / 100000) % 10);
  DrawDigit(view, surface, x + 4, y, glyphs::DecimalPoint);
  DrawDigit(view, surface, x + 13, y, (v / 100) % 10);
  DrawDigit(view, surface, x + 22, y, (v / 10) % 10);
  DrawDigit(view, surface, x + 31, y, v % 10);
}

void ShowMixingIndicator(EditorSession& session) {
  DrawChangedFrame(session);  // the label goes over the frame as it stands now
  const Surface& atlas = session.view.sheets.glyphAtlas;
  Surface& back = session.view.backBuffer;
  const SpriteRect label = glyphs::MixingLabel, tail = glyphs::MixingTail, hook = glyphs::MixingDescender;
  // Three atlas pieces make up the label, stacked downwards. They go into BackBuffer itself and
  // are not removed here, so the label stays until that place is painted again.
  CopyRect(back, MixingX, MixingY, label.w, label.h, atlas, label.x, label.y, RasterOp::Or);
  CopyRect(back, MixingX, MixingY + label.h, tail.w, tail.h, atlas, tail.x, tail.y, RasterOp::Or);
  CopyRect(back, MixingX + 38, MixingY + label.h + tail.h, hook.w, hook.h, atlas, hook.x, hook.y,
           RasterOp::Or);
  PresentFrame(session);
  // The render that follows holds the window's thread: the label is on the screen while it runs.
  if (session.ports.window)
    session.ports.window->FlushFrame();
}

namespace {

constexpr int AboutPanelWidth = 400;
constexpr int AboutVersionX = 14, AboutVersionY = 300;  // below the dots, inside the panel

// The about picture's shaded panel: a gradient with a lighter border, and its shadow.
void DrawAboutPanel(Surface& back, int left) {
  // The panel covers rows 120 to 319 and this box rows 124 to 323, so the lowest four rows and a
  // strip at the right remain as shadow.
  FillBox(back, left + 4, 124, 400, 200, greys::Canvas);  // what stays uncovered is the shadow
  for (int c = 1; c <= 198; ++c) {
    // Integer division makes steps of six rows: the level falls from 50 at the top to 50 − 33 = 17
    // at row 198.
    const int level = 50 - c / 6;
    DrawLine(back, left, 120 + c, left + 400, 120 + c, Rgb(level, level, level));
  }
  // Lighter than the face beside it: 50 × 1.4 + 8 = 78 at the top, and 17 × 1.4 + 8 = 31.8, cut to
  // 31, at the bottom.
  auto borderLevel = [](int c) { return static_cast<int>((50 - c / 6) * 1.4 + 8); };
  DrawLine(back, left, 120, left + 400, 120, Rgb(borderLevel(0), borderLevel(0), borderLevel(0)));
  DrawLine(back, left, 319, left + 400, 319, Rgb(borderLevel(199), borderLevel(199), borderLevel(199)));
  for (int c = 1; c <= 198; ++c) {
    const int level = borderLevel(c);
    SetPixel(back, left, 120 + c, Rgb(level, level, level));
    SetPixel(back, left + 399, 120 + c, Rgb(level, level, level));
  }
}

}  // namespace

void ShowAbout(EditorSession& session) {
  constexpr int FirstSetLimit = 1020, SecondSetLimit = 500;
  const std::vector<uint8_t>& dots = session.view.sheets.aboutDots;
  if (dots.size() < 4)
    return;
  // The data begins with two 16-bit counts, low byte first: the bytes 2 and 1 give 258. A count
  // with its top bit set turns negative and is refused below.
  const int first = static_cast<int16_t>(dots[0] | (dots[1] << 8));
  const int second = static_cast<int16_t>(dots[2] | (dots[3] << 8));
  // Each dot takes two bytes: counts of 3 and 2 need 4 + 6 + 4 = 14 bytes. The signs are tested
  // first, since a negative count cast to size_t would become huge.
  if (first < 0 || second < 0 ||
      dots.size() < 4 + 2 * static_cast<size_t>(first) + 2 * static_cast<size_t>(second)) {
    return;
  }

  DrawChangedFrame(session);
  Surface& back = session.view.backBuffer;
  const int left = session.view.layout.contentX + 200;
  DrawAboutPanel(back, left);
  // All x values of a set come before its y values. The steps use the full counts, not the drawing
  // limits, so the second set is found even when the first is longer than what is drawn.
  const uint8_t* firstX = dots.data() + 4;
  const uint8_t* firstY = firstX + first;
  const uint8_t* secondX = firstY + first;
  const uint8_t* secondY = secondX + second;
  for (int i = 0; i < std::min(first, FirstSetLimit); ++i) {
    SetPixel(back, left + 14 + firstX[i], 160 + firstY[i], greys::AboutDot);
  }
  for (int i = 0; i < std::min(second, SecondSetLimit); ++i) {
    SetPixel(back, left + 270 + secondX[i], 160 + secondY[i], greys::AboutDot);
  }
  if (session.ports.text)
    session.ports.text->DrawText(back, left + AboutVersionX, AboutVersionY, "Korvane " KORVANE_VERSION,
                                 greys::TitleText, AboutPanelWidth - 2 * AboutVersionX);
  // The picture stays on the screen until the next presentation; BackBuffer is whole again at once.
  PresentFrame(session);
  RedrawFrame(session);
}

// [SECTION] The title strip

void ShowDocumentName(EditorSession& session, const std::string& text) {
  // Only BackBuffer and the title's state change here; the caller marks ChangedScreen for the name
  // to reach the screen.
  TitleState& title = session.view.title;
  title.nameShown = true;
  title.name = text;
  // A new name is news of its own: a notice still showing gives way to it.
  if (title.noticeShown) {
    title.noticeShown = false;
    // Otherwise the notice's timer would still run out for a notice that is already gone.
    CancelTimer(session, TimerId::NoticeEnd);
    // A notice can reach further right than the name's own box, which is all that DrawDocumentName
    // fills.
    ClearTitleMessage(session);
  }
  DrawDocumentName(session, text);
}

void DrawDocumentName(EditorSession& session, const std::string& text) {
  EditorView& view = session.view;
  const int width = view.layout.clientWidth - DocumentNameMargin;
  FillBox(view.backBuffer, DocumentNameX, 2, width, DocumentNameHeight,
          GetPixel(view.sheets.glyphAtlas, 0, 0));
  // The asterisk is added only for drawing; title.name keeps the text as it was given.
  const std::string shown = view.title.unsavedMark ? text + " *" : text;
  session.ports.text->DrawText(view.backBuffer, DocumentNameX, DocumentNameTextY, shown, greys::TitleText,
                               width);
}

// A notice may be longer than a name: it reaches as far as the "ver" button.
// The mark of play on change stays beside it.
int TitleMessageWidth(const EditorSession& session) {
  const int mark = SettingOn(session.settings, PlayOnChangeSetting, true) ? PlayOnChangeMarkWidth : 0;
  // With the "ver" button at x = 700 this is 700 − 4 − 30 − 230 = 436 pixels, or 466 without the
  // mark.
  return PlaceOf(session, {Control::About}).picture.x - NoticeGapBeforeButtons - mark - DocumentNameX;
}

void ClearTitleMessage(EditorSession& session) {
  FillBox(session.view.backBuffer, DocumentNameX, 2, TitleMessageWidth(session), DocumentNameHeight,
          greys::TitleStrip);
}

void DrawTitleNotice(EditorSession& session, const std::string& text) {
  // The whole area is cleared first, so a short notice leaves no end of a longer name. Setting
  // noticeShown and the timer is left to the caller.
  ClearTitleMessage(session);
  session.ports.text->DrawText(session.view.backBuffer, DocumentNameX, DocumentNameTextY, text,
                               greys::TitleText, TitleMessageWidth(session));
}

void ApplyPanelOverlay(EditorSession& session, int pointerY) {
  EditorView& view = session.view;
  if (view.layout.clientHeight >= OverlayThresholdHeight)
    return;
  // Wanted from the strip under the canvas downwards.
  const bool below = pointerY >= CanvasTop + CanvasHeight;
  // A slider drag keeps the panel up even when the pointer rises over the canvas; otherwise the
  // slider would vanish under the hand. In an empty document a low pointer does not bring the
  // panel up.
  const bool wanted = (below && session.document.count >= 1) || session.interaction.slider.dragging;
  // Called again with nothing new, it marks nothing and costs no redraw.
  if (wanted == view.panelOverlay)
    return;
  view.panelOverlay = wanted;
  MarkChanged(session, ChangedFrame | ChangedScreen);
}

}  // namespace korvane
