// The frame: what changed is marked and drawn once; the drawing operations that compose BackBuffer
// and present it; the title strip; the "Mixing" label and the about picture.
#pragma once

#include <cstdint>
#include <string>

#include "editor/surface.h"

namespace korvane {

struct EditorSession;
struct EditorView;

// [SECTION] What changed

// Marks ChangedPart flags (editor/view.h) to be drawn at the end of the event. A changed canvas
// gives its hit list at once, so a press later in the same batch tests against the blocks as they are.
void MarkChanged(EditorSession& session, uint8_t parts);
// Draws every marked part into BackBuffer, in order, but does not present: what is drawn over the
// frame outside RedrawFrame (the keypad, the resize hint, the "Mixing" label) calls it first.
void DrawChangedFrame(EditorSession& session);
// DrawChangedFrame, then presents when the screen was marked.
void DrawChangedParts(EditorSession& session);

// [SECTION] Drawing

void PaintFrame(EditorSession& session);
// The title strip's mark of play on change, left of the "ver" button.
void DrawPlayOnChangeMark(
    EditorSession& session);  // the frame, the title strip and "Korvane", once at start-up
void RedrawFrame(EditorSession& session);
void PresentFrame(EditorSession& session);
void DrawTransport(EditorSession& session);
void DrawTitleButtons(EditorView& view);
void DrawTitleButton(EditorView& view, int index);
void DrawPaletteBox(EditorSession& session);
// A #202020 box with the dark rounded corner pieces.
void DrawDarkBox(EditorView& view, int x, int y, int width, int height);
// Digit d (0 … 9, 10 the decimal point) combined by OR at (x, y).
void DrawDigit(const EditorView& view, Surface& surface, int x, int y, int digit);
// v as thousandths with three decimals: units digit at x, decimals from x + 13.
void DrawFixed3(const EditorView& view, Surface& surface, int x, int y, int32_t value);
// Shown and put on the screen at once: the render that follows holds the window's thread.
void ShowMixingIndicator(EditorSession& session);
// Shown until the next presentation; BackBuffer is whole again at once.
void ShowAbout(EditorSession& session);

// [SECTION] The title strip

// Draws the title bar's document name: text as DocumentNameText made it. A notice showing ends.
void ShowDocumentName(EditorSession& session, const std::string& text);
// The name alone, as ShowDocumentName draws it, and the title strip's message area: the name's place
// and the strip up to the "ver" button, where a notice is drawn.
void DrawDocumentName(EditorSession& session, const std::string& text);
int TitleMessageWidth(const EditorSession& session);
void ClearTitleMessage(EditorSession& session);
void DrawTitleNotice(EditorSession& session, const std::string& text);

// The panel is drawn over the canvas while the pointer is low on a short screen.
void ApplyPanelOverlay(EditorSession& session, int pointerY);

}  // namespace korvane
