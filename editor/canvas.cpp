// The timeline canvas: the waveform of the last mix behind the element blocks, the selection band, the
// copy preview, the resize hint, and the hit list that mouse editing tests against.
#include "editor/canvas.h"

#include <algorithm>
#include <cstdlib>

#include "editor/frame.h"
#include "editor/greys.h"
#include "editor/session.h"

namespace korvane {

namespace {

constexpr int CentreLine = 135;
constexpr int WaveformScale = 243;  // a full-scale sample reaches 134 pixels from the centre
// Of the 110 samples under one pixel column, three above and three below the centre are looked at.
constexpr int UpperOffsets[3] = {0, 18, 36};
// The lower set is the upper one moved on by 55, half a column, so the two halves of a column look
// at different samples. The largest offset, 91, stays below 110 and so inside the column.
constexpr int LowerOffsets[3] = {55, 73, 91};
constexpr int HintWidth = 11;

void DrawBand(EditorView& view, const CanvasEditing& c) {
  const int left = std::min(c.pressX, c.cornerX), right = std::max(c.pressX, c.cornerX);
  const int top = std::min(c.pressY, c.cornerY), bottom = std::max(c.pressY, c.cornerY);
  Surface& canvas = view.canvasBuffer;
  for (int x = left; x <= right; ++x) {
    if ((x & 1) == 0)
      continue;
    SetPixel(canvas, x, top, greys::KeyFace);
    SetPixel(canvas, x, bottom, greys::KeyFace);
  }
  for (int y = top; y <= bottom; ++y) {
    if ((y & 1) == 0)
      continue;
    SetPixel(canvas, left, y, greys::KeyFace);
    SetPixel(canvas, right, y, greys::KeyFace);
  }
}

// A block's entry, when any of its rows can be on the canvas or just beside it.
void AddHitEntry(HitList& hits, const SoundElement& element, int index, int x, int y) {
  if (y >= -4 && y <= 283 && hits.count < MaxHitEntries) {
    hits.entries[hits.count++] = {static_cast<int16_t>(x), static_cast<int16_t>(x + element.length),
                                  static_cast<int16_t>(y), static_cast<uint8_t>(index)};
  }
}

void DrawBlock(EditorView& view, const SoundElement& element, int x, int y) {
  Surface& canvas = view.canvasBuffer;
  const Surface& swatches = view.sheets.swatchStrip;
  const int form = element.selected ? BlockHeight : 0;
  const int edgeColumn = 2 * ColourIndexOf(element.kind), bodyColumn = edgeColumn + 1;
  StretchCopy(canvas, x, y, element.length, BlockHeight, swatches, bodyColumn, form, 1, BlockHeight);
  if (x >= 0 && x <= CanvasWidth - 1) {
    CopyRect(canvas, x, y, 1, BlockHeight, swatches, edgeColumn, form);
    if (element.muted || !element.samples) {
      const Surface& atlas = view.sheets.glyphAtlas;
      const SpriteRect mask = glyphs::MuteMask, image = glyphs::MuteImage;
      // The first cut, one pixel lower right, is left dark as the mark's shadow.
      CopyRect(canvas, x - 2, y - 2, mask.w, mask.h, atlas, mask.x, mask.y, RasterOp::And);
      CopyRect(canvas, x - 3, y - 3, mask.w, mask.h, atlas, mask.x, mask.y, RasterOp::And);
      CopyRect(canvas, x - 3, y - 3, image.w, image.h, atlas, image.x, image.y, RasterOp::Or);
    }
  }
}

}  // namespace

void ClearCanvasBackground(EditorView& view) {
  Surface& background = view.canvasBackground;
  FillBox(background, 0, 0, background.width, background.height, greys::Canvas);
  DrawLine(background, 0, CentreLine, CanvasWidth, CentreLine, greys::DarkFace);
}

void DrawMixWaveform(EditorView& view, const int16_t* output) {
  Surface& background = view.canvasBackground;
  for (int x = 0; x < CanvasWidth; ++x) {
    const int b = static_cast<int>(x * TimeUnit);
    const int top =
        std::max({output[b + UpperOffsets[0]], output[b + UpperOffsets[1]], output[b + UpperOffsets[2]]}) /
        WaveformScale;
    if (top != 0)
      DrawLine(background, x, CentreLine - top, x, CentreLine, greys::TitleStrip);
    const int bottom =
        std::max({output[b + LowerOffsets[0]], output[b + LowerOffsets[1]], output[b + LowerOffsets[2]]}) /
        WaveformScale;
    if (bottom != 0)
      DrawLine(background, x, CentreLine, x, CentreLine + bottom, greys::TitleStrip);
  }
}

HitList HitListOf(const SoundDocument& document, const CanvasEditing& canvas) {
  HitList hits;
  const bool preview = canvas.copyPreview && document.count < MaxElements;
  for (int i = 0; i < document.count; ++i) {
    const SoundElement& element = document.elements[i];
    AddHitEntry(hits, element, i, element.start, element.row - 5);
    if (preview && element.selected)
      AddHitEntry(hits, element, i, canvas.saved[i].start, canvas.saved[i].row - 5);
  }
  return hits;
}

void ComposeCanvas(EditorSession& session) {
  EditorView& view = session.view;
  const SoundDocument& document = session.document;
  const CanvasEditing& canvas = session.interaction.canvas;
  view.changed &= static_cast<uint8_t>(~ChangedCanvas);
  view.canvasBuffer = view.canvasBackground;
  if (canvas.bandState == BandActive)
    DrawBand(view, canvas);
  const bool preview = canvas.copyPreview && document.count < MaxElements;
  for (int i = 0; i < document.count; ++i) {
    const SoundElement& element = document.elements[i];
    DrawBlock(view, element, element.start, element.row - 5);
    if (preview && element.selected)
      DrawBlock(view, element, canvas.saved[i].start, canvas.saved[i].row - 5);
  }
  view.hitList = HitListOf(document, canvas);
}

void ShowResizeHint(EditorSession& session) {
  const SoundDocument& document = session.document;
  EditorView& view = session.view;
  if (document.CurrentElement < 0 || document.CurrentElement >= document.count)
    return;
  const PointerState& pointer = session.input.pointer;
  const int px = pointer.x - view.layout.contentX, py = pointer.y - CanvasTop;
  bool found = false;
  HitEntry at;
  for (int n = view.hitList.count - 1; n >= 0; --n) {
    const HitEntry& e = view.hitList.entries[n];
    const SoundElement& element = document.elements[e.element];
    if (element.selected && std::abs(py - e.y - 4) < 9 && px >= e.x1 - 5 && px <= e.x1 + 6 &&
        IsResizableKind(element.kind)) {
      found = true;  // the qualifying entry with the lowest index wins
      at = e;
    }
  }
  if (!found && !view.resizeHintShown)
    return;

  // The hint goes over the canvas as the frame shows it now.
  DrawChangedFrame(session);
  const Rect canvas = PlaceOf(session, {Control::Canvas}).picture;
  CopyRect(view.backBuffer, canvas.x, canvas.y, canvas.width, canvas.height, view.canvasBuffer, 0, 0);
  if (found) {
    const int h = std::clamp(at.x1 - 5, 0, CanvasWidth - HintWidth);
    const int d = at.y < 16 ? 9 : -9;  // below a block near the top edge, above it elsewhere
    const SpriteRect hint = glyphs::ResizeHint;
    CopyRect(view.backBuffer, view.layout.contentX + h, CanvasTop + at.y + d, hint.w, hint.h,
             view.sheets.glyphAtlas, hint.x, hint.y, RasterOp::Or);
  }
  DrawTransport(session);
  MarkChanged(session, ChangedScreen);
  view.resizeHintShown = found;
}

}  // namespace korvane
