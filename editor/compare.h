// Comparing: a row of variants of the composition over the timeline, drawn as `korvane vary` draws
// them and heard one by one, one of which the user keeps; and the locks on sliders that variations
// (R, M and the row's draws) leave alone.
#pragma once

namespace korvane {

struct EditorSession;
struct Surface;

// The row holds the original and this many variants.
constexpr int RowVariantCount = 4;

// [SECTION] Row of variants

// V: draws the variants (new seeds; with mutate, also the sliders moved as M moves them), shows the
// row and plays the first. Pressed while the row is open, it closes the row with the original back.
void ToggleVariantsRow(EditorSession& session, bool mutate);
// A key while the row is open. Left and Right, and 0 (the original) … 4, play another; K keeps the one
// heard as one undo step; Escape goes back to the original. Keys that play, export, help or lock act
// on what is heard; any other key first puts the original back and closes the row, then does what it
// does. Returns whether the row took the key.
bool VariantsKeyDown(EditorSession& session, int virtualKey);
// A press, drop or other editing input: the row closes with the original back. Nothing when closed.
void CloseVariantsRow(EditorSession& session);
// Over the presented frame, at the top of the timeline, while the row is open.
void DrawVariantsRow(const EditorSession& session, Surface& screen);

// [SECTION] Slider locks

// L: the slider under the pointer (its track, glyph or value) is locked, or unlocked again.
void ToggleSliderLock(EditorSession& session, int x, int y);

}  // namespace korvane
