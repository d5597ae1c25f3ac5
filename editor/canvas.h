// The timeline canvas: the waveform of the last mix behind the element blocks, the hit list the mouse
// tests against, the resize hint, and what the mouse does there (pick, select by click and band,
// mute, move, resize).
#pragma once

#include <cstdint>

#include "document/kinds.h"
#include "editor/interaction.h"
#include "editor/view.h"

namespace korvane {

struct EditorSession;

// [SECTION] Drawing

void ClearCanvasBackground(EditorView& view);
void DrawMixWaveform(EditorView& view, const int16_t* output);
// Rebuilds CanvasBuffer and the hit list from the document.
void ComposeCanvas(EditorSession& session);
// Where ComposeCanvas draws each block, in drawing order: every element, and with a copy preview the
// selected ones again where they were.
HitList HitListOf(const SoundDocument& document, const CanvasEditing& canvas);
void ShowResizeHint(EditorSession& session);

// Samples and the equaliser keep the length they were made with.
inline bool IsResizableKind(int kind) {
  return !IsKnownKind(kind) || Kinds[kind].resizable;
}

// [SECTION] Mouse editing; x and y are client coordinates

// A press selects, mutes (right button) or begins a move, a resize or a selection band; the drags
// carry them on.
void CanvasPress(EditorSession& session, int x, int y, MouseButton button);
// The HitList entry of the block a press at canvas point (px, py) picks; −1 for none.
int HitEntryAt(const HitList& hits, int px, int py);
// The selection band follows the pointer, also outside the canvas.
void BandDrag(EditorSession& session, int x, int y);
// A move or a resize of the selection, with the pointer over the canvas.
void CanvasDrag(EditorSession& session, int x, int y);

}  // namespace korvane
