// Start-up of the editor and the sound core's notices.
#include <random>

#include "document/wav_export.h"
#include "editor/editor.h"
#include "editor/greys.h"

namespace korvane {

namespace {

constexpr int WindowIconX = 5, WindowIconY = 2;

// Every editor draws other variations: the system's entropy, not anything of the document.
uint64_t FreshVariationSeed() {
  std::random_device entropy;
  // The first draw is shifted into the high 32 bits and the second is XORed into the low half, so
  // the two draws together fill the 64-bit seed.
  return (static_cast<uint64_t>(entropy()) << 32) ^ entropy();
}

void CreateTitleButton(Editor& editor, int index, Control control, const char* name, SpriteRect source) {
  const Rect at = PlaceOf(editor, {control}).picture;
  editor.titleButtons[index] = {false, name, at.x, at.y, at.width, at.height, source.x, source.y};
}

void CreateTitleButtons(Editor& editor) {
  CreateTitleButton(editor, CloseButton, Control::Close, "\xC3\x97", glyphs::CloseButton);
  CreateTitleButton(editor, MinimiseButton, Control::Minimise, "_", glyphs::MinimiseButton);
  CreateTitleButton(editor, AboutButton, Control::About, "ver", glyphs::AboutButton);
}

void SetInitialState(Editor& editor) {
  for (int kind = 0; kind < KindCount; ++kind) {
    const Rect icon = PlaceOf(editor, {Control::PaletteIcon, kind}).picture;
    // The home is stored apart from the position, so an icon that has been moved still has a place
    // to return to. At the start the two are equal.
    editor.palette.home[kind] = {icon.x, icon.y};
    editor.palette.position[kind] = editor.palette.home[kind];
    // The colour is sampled from the artwork, two strip pixels per colour index, so colour index 3
    // reads column 6. GetPixel answers 0 outside the strip, so a strip that is too small gives
    // black instead of a bad read.
    editor.kindColour[kind] = GetPixel(editor.sheets.swatchStrip, 2 * ColourIndexOf(kind), BlockHeight);
  }
  editor.transport.home = TransportHome(editor.layout);
  editor.transport.box = editor.transport.home;
}

}  // namespace

// The order matters here: the layout and the sheets are stored before the steps that read them,
// and the canvas surfaces exist before ClearCanvasBackground and ComposeCanvas work on them. The
// editor keeps only the addresses of text, window and playback, so those three must outlive it.
void StartEditor(Editor& editor, const Layout& layout, SpriteSheets sheets, TextRenderer& text,
                 WindowPort& window, PlaybackDevice& playback, const SoundDocument& document) {
  editor.layout = layout;
  editor.text = &text;
  editor.window = &window;
  editor.playback = &playback;
  editor.backBuffer = MakeSurface(layout.clientWidth, layout.clientHeight, greys::DarkFace);
  // This copies the whole surface, so the screen starts with the size and fill of the back buffer
  // but has its own pixels.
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
  StartHistory(editor, document);
  editor.variation = SeedVariation(FreshVariationSeed());
  editor.running = true;
}

void EditorNotices::SelectionDeleted() {
  ComposeCanvas(editor_, document_);
  DrawParameterPanel(editor_, document_);
  RedrawFrame(editor_, document_);
  PresentFrame(editor_);
}

void EditorNotices::ShowDocumentName(const std::string& text) {
  // The korvane:: prefix is needed because the member of the same name hides the free function
  // inside this class.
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
