// Start-up of the editor and the sound core's notices.
#include "document/wav_export.h"
#include "editor/editor.h"
#include "editor/greys.h"

namespace korvane {

namespace {

constexpr int WindowIconX = 5, WindowIconY = 2;
constexpr int PaletteIconTop = 40;

void CreateTitleButtons(Editor& editor) {
  const int width = editor.layout.clientWidth;
  editor.titleButtons[CloseButton] = {
      false, "\xC3\x97", width - 20, 3, 15, 14, glyphs::CloseButton.x, glyphs::CloseButton.y};
  editor.titleButtons[MinimiseButton] = {
      false, "_", width - 40, 3, 15, 14, glyphs::MinimiseButton.x, glyphs::MinimiseButton.y};
  editor.titleButtons[AboutButton] = {
      false, "ver", width - 84, 3, 27, 14, glyphs::AboutButton.x, glyphs::AboutButton.y};
}

void SetInitialState(Editor& editor) {
  const int contentX = editor.layout.contentX;
  for (int kind = 0; kind < KindCount; ++kind) {
    editor.palette.home[kind] = {contentX + 20 + 40 * kind, PaletteIconTop};
    editor.palette.position[kind] = editor.palette.home[kind];
    editor.kindColour[kind] = GetPixel(editor.sheets.swatchStrip, 2 * kind, BlockHeight);
  }
  editor.transport.home = {contentX + 592, 32};
  editor.transport.box = editor.transport.home;
}

}  // namespace

void StartEditor(Editor& editor, const Layout& layout, SpriteSheets sheets, TextRenderer& text,
                 WindowPort& window, PlaybackDevice& playback, const SoundDocument& document) {
  editor.layout = layout;
  editor.text = &text;
  editor.window = &window;
  editor.playback = &playback;
  editor.backBuffer = MakeSurface(layout.clientWidth, layout.clientHeight, greys::DarkFace);
  editor.screen = editor.backBuffer;
  editor.sheets = std::move(sheets);

  PaintFrame(editor);
  CreateTitleButtons(editor);
  editor.canvasBuffer = MakeSurface(CanvasWidth, CanvasHeight);
  editor.canvasBackground = MakeSurface(CanvasWidth, CanvasHeight);
  editor.wavHeader = BuildWavHeader();
  SetInitialState(editor);

  ClearCanvasBackground(editor);
  DrawPaletteBox(editor);
  ComposeCanvas(editor, document);
  DrawParameterPanel(editor, document);
  DrawTransport(editor);
  RedrawFrame(editor, document);
  CopyRect(editor.backBuffer, WindowIconX, WindowIconY, 16, 16, editor.sheets.windowIcon, 0, 0);
  DrawTitleButtons(editor);
  editor.running = true;
}

void EditorNotices::SelectionDeleted() {
  ComposeCanvas(editor_, document_);
  DrawParameterPanel(editor_, document_);
  RedrawFrame(editor_, document_);
  PresentFrame(editor_);
}

void EditorNotices::ShowDocumentName(const std::string& text) {
  korvane::ShowDocumentName(editor_, text);
}

void EditorNotices::ClearCanvasBackground() {
  korvane::ClearCanvasBackground(editor_);
}

void EditorNotices::ShowMixingIndicator() {
  korvane::ShowMixingIndicator(editor_);
}

void EditorNotices::ShowMixWaveform(const int16_t* output) {
  korvane::ClearCanvasBackground(editor_);
  DrawMixWaveform(editor_, output);
}

}  // namespace korvane
