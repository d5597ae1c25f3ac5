// The frame of the window and the regions every redraw shares: title bar, palette, transport, the
// parameter panel's box, the "Mixing" label and the about picture.
#include <algorithm>

#include "editor/editor.h"
#include "editor/greys.h"

namespace korvane {

namespace {

// These offsets count from the window's left and top edges, not from the layout's content area, so
// the title and the name stay put when the content moves.
constexpr int TitleTextX = 28, TitleTextY = 4;
constexpr int MixingX = 50, MixingY = 80;
constexpr int DocumentNameX = 230, DocumentNameTextY = 4;
constexpr int DocumentNameMargin = 444;  // the title bar left to the name: "Korvane" and the buttons
constexpr int DocumentNameHeight = 16;
constexpr int NoticeGapBeforeButtons = 4;

// One of the 6 × 6 rounded corners: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
void PutCorner(Editor& editor, int x, int y, int sourceX, int corner) {
  // The four corners stand side by side in the atlas, so corner 3 is read 3 × 6 = 18 pixels right
  // of sourceX.
  CopyRect(editor.backBuffer, x, y, glyphs::CornerSide, glyphs::CornerSide, editor.sheets.glyphAtlas,
           sourceX + glyphs::CornerSide * corner, glyphs::CornerY);
}

// Everything the floating transport box may have covered, back to the window's face.
void RepaintUnderTransportBox(Editor& editor) {
  // The fills go round the canvas and the parameter panel instead of over them, because
  // RedrawFrame draws both again right afterwards. They start at row 22 and column 2 and stop two
  // pixels short of the right and bottom edges, which leaves PaintFrame's two border lines intact.
  const Layout& l = editor.layout;
  Surface& back = editor.backBuffer;
  FillBox(back, 2, 22, l.contentX - 1, l.clientHeight - 24, greys::Window);
  // The width ends the fill at clientWidth − 2: with a client width of 1000 and contentX 100 it
  // starts at 900 and covers 98 pixels, up to column 997.
  FillBox(back, l.contentX + 800, 22, l.clientWidth - l.contentX - 802, l.clientHeight - 24, greys::Window);
  FillBox(back, l.contentX, 22, 800, 50, greys::Window);
  FillBox(back, l.contentX, CanvasTop + CanvasHeight, CanvasWidth, 10, greys::Window);
  FillBox(back, l.contentX, l.panelTop + PanelHeight, 800, l.clientHeight - l.panelTop - PanelHeight - 2,
          greys::Window);
  // The palette's box goes down without its icons; RedrawFrame puts them on top later through
  // DrawPaletteIcons.
  DrawPaletteBox(editor);
}

// The sound kinds from Swing to Eq serve as index into the home places and as column of the icon
// strip, so the strip's pictures must keep the order of the enumeration.
void DrawPaletteIcons(Editor& editor, const SoundDocument& document) {
  // Once the document holds MaxElements, every icon takes the second form, whether picked or not.
  const bool full = document.count >= MaxElements;
  for (int kind = Swing; kind <= Eq; ++kind) {
    const Point home = editor.palette.home[kind];
    // The second form lies one IconHeight lower in the strip: kind 2, when picked, is read from (2
    // × IconWidth, IconHeight).
    const int form = (editor.palette.picked[kind] || full) ? IconHeight : 0;
    CopyRect(editor.backBuffer, home.x, home.y, IconWidth, IconHeight, editor.sheets.iconStrip,
             IconWidth * kind, form);
  }
}

// A transport button from ButtonStrip, lit while it is pressed.
void PutTransportButton(Editor& editor, ControlId id, int button) {
  // The button number chooses the column of the strip and also the entry of buttonState; the
  // pressed state chooses the row.
  const Rect at = PlaceOf(editor, id).picture;
  CopyRect(editor.backBuffer, at.x, at.y, at.width, at.height, editor.sheets.buttonStrip,
           TransportButtonWidth * button,
           TransportButtonHeight * (editor.transport.buttonState[button] ? 1 : 0));
}

}  // namespace

// The plain fill comes first and the corners replace its four ends. With x = 10 and w = 100 the
// right corners start at 10 + 100 − 6 = 104 and end on the box's last column, 109. A box under 12
// pixels wide or high would have its corners overlap.
void DrawDarkBox(Editor& editor, int x, int y, int w, int h) {
  FillBox(editor.backBuffer, x, y, w, h, greys::DarkFace);
  const int right = x + w - glyphs::CornerSide, bottom = y + h - glyphs::CornerSide;
  PutCorner(editor, x, y, glyphs::DarkCornerX, 0);
  PutCorner(editor, right, y, glyphs::DarkCornerX, 1);
  PutCorner(editor, x, bottom, glyphs::DarkCornerX, 2);
  PutCorner(editor, right, bottom, glyphs::DarkCornerX, 3);
}

// Three nested fills, each one pixel further in, leave two border lines of one pixel around the
// window's face. They cover the whole back buffer, so everything else has to be drawn after this.
void PaintFrame(Editor& editor) {
  const Layout& l = editor.layout;
  Surface& back = editor.backBuffer;
  FillBox(back, 0, 0, l.clientWidth, l.clientHeight, greys::OuterFrame);
  FillBox(back, 1, 1, l.clientWidth - 2, l.clientHeight - 2, greys::SecondFrame);
  FillBox(back, 2, 2, l.clientWidth - 4, l.clientHeight - 4, greys::Window);
  const Rect titleStrip = PlaceOf(editor, {Control::TitleBar}).picture;
  FillBox(back, titleStrip.x, titleStrip.y, titleStrip.width, titleStrip.height, greys::TitleStrip);
  // The title may take 230 − 28 = 202 pixels, which keeps it out of the document name's field.
  editor.text->DrawText(back, TitleTextX, TitleTextY, "Korvane", greys::TitleText,
                        DocumentNameX - TitleTextX);
}

void DrawPaletteBox(Editor& editor) {
  const Rect box = PlaceOf(editor, {Control::Palette}).picture;
  DrawDarkBox(editor, box.x, box.y, box.width, box.height);
}

// Brings the back buffer up to date but shows nothing; callers follow with PresentFrame. The order
// of the steps decides what covers what, and the transport comes last so that its floating box
// lies over the canvas, the panel and the icons.
void RedrawFrame(Editor& editor, const SoundDocument& document) {
  if (editor.transport.boxDrag)
    RepaintUnderTransportBox(editor);
  // Without the overlay the canvas goes over the panel, with it the panel goes over the canvas.
  // Swapping the two would hide the overlaid panel behind the canvas.
  if (!editor.panelOverlay)
    DrawParameterPanel(editor, document);
  const Rect canvas = PlaceOf(editor, {Control::Canvas}).picture;
  CopyRect(editor.backBuffer, canvas.x, canvas.y, canvas.width, canvas.height, editor.canvasBuffer, 0, 0);
  if (editor.panelOverlay)
    DrawParameterPanel(editor, document);
  DrawPaletteIcons(editor, document);
  DrawTransport(editor);
}

// Composes the picture on a copy of the back buffer. The playhead, a dragged icon and the overlays
// go on the copy alone, so the next presentation removes them without any repainting underneath.
void PresentFrame(Editor& editor) {
  editor.screen = editor.backBuffer;
  DrawPlayhead(editor, editor.screen);
  const int kind = editor.palette.draggedIcon;
  // A value outside Swing to Eq means that no icon is being dragged, and it must not be used as an
  // index into the positions.
  if (kind >= Swing && kind <= Eq) {
    const Point at = editor.palette.position[kind];
    CopyRect(editor.screen, at.x, at.y, IconWidth, IconHeight, editor.sheets.iconStrip, IconWidth * kind, 0);
  }
  DrawOverlays(editor, editor.screen);
  // Without a window the picture is still composed in editor.screen; it just isn't shown.
  if (editor.window)
    editor.window->ShowFrame(editor.screen);
}

// Save and Export are drawn before the box, which may float over them. Play and Solo come after
// the box's face, since that fill would wipe them out.
void DrawTransport(Editor& editor) {
  PutTransportButton(editor, {Control::Save}, SaveButton);
  PutTransportButton(editor, {Control::Export}, ExportButton);

  Surface& back = editor.backBuffer;
  const TransportState& t = editor.transport;
  const Rect box = PlaceOf(editor, {Control::TransportBox}).picture;
  // The border fill is one pixel larger on each side than the face that follows, so a one-pixel
  // line remains. At its home place the box gets no such line.
  if (t.box.x != t.home.x || t.box.y != t.home.y)
    FillBox(back, box.x, box.y, box.width, box.height, greys::TitleStrip);  // a border while it floats
  FillBox(back, box.x + 1, box.y + 1, box.width - 2, box.height - 2, greys::Window);
  const Rect grip = PlaceOf(editor, {Control::TransportGrip}).picture;
  const SpriteRect top = glyphs::GripTopCap, bottom = glyphs::GripBottomCap;
  // The fill leaves out the rows of the bottom cap, which brings its own pixels: for a grip 40
  // high and a cap of 5, it covers 35 rows and the cap the last 5. The top cap is copied over the
  // fill instead.
  FillBox(back, grip.x, grip.y, grip.width, grip.height - bottom.h, greys::DarkFace);
  const Surface& atlas = editor.sheets.glyphAtlas;
  CopyRect(back, grip.x, grip.y, top.w, top.h, atlas, top.x, top.y);
  CopyRect(back, grip.x, grip.Bottom() - bottom.h, bottom.w, bottom.h, atlas, bottom.x, bottom.y);
  PutTransportButton(editor, {Control::Play}, PlayButton);
  PutTransportButton(editor, {Control::Solo}, SoloButton);
}

// The pressed form lies directly below the normal one in the atlas, hence the step of one button
// height. An index out of range draws nothing.
void DrawTitleButton(Editor& editor, int index) {
  if (index < 0 || index >= TitleButtonCount)
    return;
  const TitleButton& b = editor.titleButtons[index];
  CopyRect(editor.backBuffer, b.x, b.y, b.width, b.height, editor.sheets.glyphAtlas, b.sourceX,
           b.sourceY + (b.pressed ? b.height : 0));
}

void DrawTitleButtons(Editor& editor) {
  for (int i = 0; i < TitleButtonCount; ++i)
    DrawTitleButton(editor, i);
}

// Values outside the glyph row are pulled to its ends, so a wrong digit can't read elsewhere in
// the atlas. Or combines the glyph with what is there: its black pixels leave the surface
// unchanged.
void DrawDigit(const Editor& editor, Surface& surface, int x, int y, int digit) {
  digit = std::clamp(digit, 0, glyphs::DecimalPoint);
  CopyRect(surface, x, y, glyphs::DigitWidth, glyphs::DigitHeight, editor.sheets.glyphAtlas,
           glyphs::DigitX + glyphs::DigitAdvance * digit, glyphs::DigitY, RasterOp::Or);
}

// Draws thousandths as a decimal number, with x as the place of the units digit, so the point
// stays put while further digits grow to the left. 123456 puts 1 at x − 18, 2 at x − 9, 3 at x,
// then the point and 4, 5, 6: "123.456". Negative values show as 0.000, and digits above the
// hundreds are dropped.
void DrawFixed3(const Editor& editor, Surface& surface, int x, int y, int32_t value) {
  const int32_t v = std::max<int32_t>(0, value);
  DrawDigit(editor, surface, x, y, (v / 1000) % 10);
  // Leading zeros are left out: 9999 gives "9.999", and 10000 is the first value with a tens
  // digit.
  if (v > 9999)
    DrawDigit(editor, surface, x - 9, y, (v / 10000) % 10);
  if (v > 99999)
    DrawDigit(editor, surface, x - 18, y, (v / 100000) % 10);
  DrawDigit(editor, surface, x + 4, y, glyphs::DecimalPoint);
  DrawDigit(editor, surface, x + 13, y, (v / 100) % 10);
  DrawDigit(editor, surface, x + 22, y, (v / 10) % 10);
  DrawDigit(editor, surface, x + 31, y, v % 10);
}

// The label is put together from three sprites, one below the other, the last shifted 38 pixels
// right. It goes into the back buffer itself, so it stays until something paints over that place.
void ShowMixingIndicator(Editor& editor) {
  const Surface& atlas = editor.sheets.glyphAtlas;
  Surface& back = editor.backBuffer;
  const SpriteRect label = glyphs::MixingLabel, tail = glyphs::MixingTail, hook = glyphs::MixingDescender;
  CopyRect(back, MixingX, MixingY, label.w, label.h, atlas, label.x, label.y, RasterOp::Or);
  CopyRect(back, MixingX, MixingY + label.h, tail.w, tail.h, atlas, tail.x, tail.y, RasterOp::Or);
  CopyRect(back, MixingX + 38, MixingY + label.h + tail.h, hook.w, hook.h, atlas, hook.x, hook.y,
           RasterOp::Or);
  PresentFrame(editor);
  // The render that follows holds the window's thread: the label is on the screen while it runs.
  if (editor.window)
    editor.window->FlushFrame();
}

// The dot data begins with two 16-bit counts, low byte first, followed by all x and then all y
// offsets of the first set, and the same for the second.
void ShowAbout(Editor& editor, const SoundDocument& document) {
  constexpr int FirstSetLimit = 1020, SecondSetLimit = 500;
  const std::vector<uint8_t>& dots = editor.sheets.aboutDots;
  if (dots.size() < 4)
    return;
  const int first = static_cast<int16_t>(dots[0] | (dots[1] << 8));
  const int second = static_cast<int16_t>(dots[2] | (dots[3] << 8));
  // Counts of 32768 and more turn negative in the cast and are refused here. The size test comes
  // before any pointer is formed: counts of 1000 and 400 need 4 + 2000 + 800 = 2804 bytes.
  if (first < 0 || second < 0 ||
      dots.size() < 4 + 2 * static_cast<size_t>(first) + 2 * static_cast<size_t>(second)) {
    return;
  }

  Surface& back = editor.backBuffer;
  const int left = editor.layout.contentX + 200;
  FillBox(back, left + 4, 124, 400, 200, greys::Canvas);  // what stays uncovered is the shadow
  for (int c = 1; c <= 198; ++c) {
    // The grey falls by one every six rows, from 50 at the top to 50 − 33 = 17 at row 198.
    const int level = 50 - c / 6;
    DrawLine(back, left, 120 + c, left + 400, 120 + c, Rgb(level, level, level));
  }
  // The border follows the same gradient a little brighter: 50 × 1.4 + 8 = 78 at the top, and 17 ×
  // 1.4 + 8 = 31.8, cut to 31, at the bottom.
  auto borderLevel = [](int c) { return static_cast<int>((50 - c / 6) * 1.4 + 8); };
  DrawLine(back, left, 120, left + 400, 120, Rgb(borderLevel(0), borderLevel(0), borderLevel(0)));
  DrawLine(back, left, 319, left + 400, 319, Rgb(borderLevel(199), borderLevel(199), borderLevel(199)));
  for (int c = 1; c <= 198; ++c) {
    const int level = borderLevel(c);
    SetPixel(back, left, 120 + c, Rgb(level, level, level));
    SetPixel(back, left + 399, 120 + c, Rgb(level, level, level));
  }

  // The offsets step by the full counts from the data, not by the limits on the dots drawn;
  // otherwise the second set would be read from the wrong place.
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
  // The picture stays on the screen until the next presentation; BackBuffer is whole again at once.
  PresentFrame(editor);
  RedrawFrame(editor, document);
}

// Keeps the name in the title state as well as drawing it.
void ShowDocumentName(Editor& editor, const std::string& text) {
  TitleState& title = editor.title;
  title.nameShown = true;
  title.name = text;
  // A new name is news of its own: a notice still showing gives way to it.
  if (title.noticeShown) {
    // The timer is cancelled along with the notice, so that its end can't arrive later and act on
    // the new name. The strip is cleared over the notice's full width, which may reach beyond the
    // name's field.
    title.noticeShown = false;
    CancelTimer(editor, TimerId::NoticeEnd);
    ClearTitleMessage(editor);
  }
  DrawDocumentName(editor, text);
}

void DrawDocumentName(Editor& editor, const std::string& text) {
  // The fill and the text share one width: a client width of 1200 leaves the name 1200 − 444 = 756
  // pixels.
  const int width = editor.layout.clientWidth - DocumentNameMargin;
  FillBox(editor.backBuffer, DocumentNameX, 2, width, DocumentNameHeight,
          GetPixel(editor.sheets.glyphAtlas, 0, 0));
  editor.text->DrawText(editor.backBuffer, DocumentNameX, DocumentNameTextY, text, greys::TitleText, width);
}

// A notice may be longer than a name: it reaches as far as the "ver" button.
int TitleMessageWidth(const Editor& editor) {
  // With the About button at x = 900 the message gets 900 − 4 − 230 = 666 pixels and ends at 896,
  // four short of the button.
  return PlaceOf(editor, {Control::About}).picture.x - NoticeGapBeforeButtons - DocumentNameX;
}

void ClearTitleMessage(Editor& editor) {
  FillBox(editor.backBuffer, DocumentNameX, 2, TitleMessageWidth(editor), DocumentNameHeight,
          greys::TitleStrip);
}

void DrawTitleNotice(Editor& editor, const std::string& text) {
  ClearTitleMessage(editor);
  editor.text->DrawText(editor.backBuffer, DocumentNameX, DocumentNameTextY, text, greys::TitleText,
                        TitleMessageWidth(editor));
}

// In a window below the threshold height, brings the panel over the canvas or puts it back as the
// pointer moves. Taller windows are left alone.
void ApplyPanelOverlay(Editor& editor, const SoundDocument& document, int pointerY) {
  if (editor.layout.clientHeight >= OverlayThresholdHeight)
    return;
  // Wanted from the strip under the canvas downwards.
  const bool below = pointerY >= CanvasTop + CanvasHeight;
  // A slider being dragged holds the panel up even when the pointer strays above the strip;
  // otherwise the panel would vanish in mid-drag.
  const bool wanted = (below && document.count >= 1) || editor.slider.dragging;
  if (wanted == editor.panelOverlay)
    return;
  // The flag must change before RedrawFrame, which reads it to decide whether the panel or the
  // canvas is drawn last.
  editor.panelOverlay = wanted;
  RedrawFrame(editor, document);
  PresentFrame(editor);
}

}  // namespace korvane
