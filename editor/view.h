// The editor's picture of the document: the window's layout, the artwork, the surfaces it composes
// the frame in, where each block was drawn, the title strip, and what needs drawing again.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "document/sound_document.h"
#include "editor/layout.h"
#include "editor/parameter_text.h"
#include "editor/sprites.h"
#include "editor/surface.h"

namespace korvane {

constexpr int TitleButtonCount = 3;

struct TitleButton {
  bool pressed = false;
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
  int sourceX = 0, sourceY = 0;  // the normal image in GlyphAtlas; the pressed one lies `height` lower
};

// Where ComposeCanvas drew each block; mouse editing hit-tests against it.
struct HitEntry {
  int16_t x0 = 0;  // canvas x of the block's left end
  int16_t x1 = 0;  // x0 + the element's length
  int16_t y = 0;   // canvas y of the block's top row
  uint8_t element = 0;
};
constexpr int MaxHitEntries = 2 * MaxElements;  // every block and its copy preview
struct HitList {
  int16_t count = 0;
  std::array<HitEntry, MaxHitEntries> entries{};
};

// The title strip right of "Korvane": the document's name, or for a moment a notice over it.
struct TitleState {
  bool nameShown = false;  // nothing is drawn there before the first name
  std::string name;
  bool noticeShown = false;
  std::string notice;
  bool unsavedMark = false;  // " *" after the name: the document holds work its file does not
};

// What an event changed and has still to be drawn. Handlers mark the parts; once the event, or the
// batch of events the shell hands over together, is handled, the parts are drawn once, in this order,
// and the frame is presented (DrawChangedParts, editor/frame.h).
enum ChangedPart : uint8_t {
  ChangedCanvas = 1 << 0,     // CanvasBuffer: the blocks, the band and the copy preview (ComposeCanvas)
  ChangedUnderBox = 1 << 1,   // the window's face that the moving transport box may have covered
  ChangedFrame = 1 << 2,      // BackBuffer's panel, canvas, palette and transport row (RedrawFrame)
  ChangedTransport = 1 << 3,  // the transport row alone (DrawTransport)
  ChangedScreen = 1 << 4,     // what the window shows (PresentFrame)
};

struct EditorView {
  Layout layout;
  SpriteSheets sheets;
  std::array<Colour, KindCount> kindColour{};  // the selected edge colour of every kind's block

  Surface backBuffer;        // the composed frame
  Surface screen;            // what the window shows: the last presented frame and the dragged icon
  Surface canvasBuffer;      // 800 × 270: background, band and blocks
  Surface canvasBackground;  // 800 × 270: centre line and the waveform of the last mix
  HitList hitList;

  std::array<TitleButton, TitleButtonCount> titleButtons;
  TitleState title;
  bool panelOverlay = false;  // the parameter panel is drawn over the canvas
  // The units view: each slider's value in the sound's units, the Eq bands' frequencies and the time
  // ruler, from the functions the shell hands over.
  bool unitsShown = false;
  ParameterValueFunction unitsValue = nullptr;
  ParameterValueFunction unitsHeading = nullptr;
  bool resizeHintShown = false;

  uint8_t changed = 0;  // ChangedPart flags not yet drawn
};

}  // namespace korvane
