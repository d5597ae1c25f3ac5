// The handlers the input routing calls: every press and drag step (HandleMouse), button releases, keys,
// and the commands they run: play, solo play, export, save, undo, copy and paste, variations.
#pragma once

namespace korvane {

struct EditorSession;

// Routes one press below the title bar or one drag step, in the fixed order of its controls.
void HandleMouse(EditorSession& session);
// Completes what the press started: a palette drop, a duplicate, a delete, a play, a save, an export.
void OnButtonRelease(EditorSession& session);
void OnKeyDown(EditorSession& session, int virtualKey);
void OnKeyUp(EditorSession& session, int virtualKey);
// The keys of undo, redo, copy, paste, recovery and variation; every other key does nothing.
void EditingKeyDown(EditorSession& session, int virtualKey);

void PlayAll(EditorSession& session);
void PlaySolo(EditorSession& session);
void ExportCurrentWav(EditorSession& session);
// Plays again as the last play did: solo stays solo.
void PlayAgain(EditorSession& session);
// A change of the document is finished (a release, a keypad entry, an undo): with play on change, it
// is heard at once, so that the last sound played, which W exports, is always the document's.
void PlayChange(EditorSession& session);
// P: play on change on or off, remembered in the editor's settings.
void TogglePlayOnChange(EditorSession& session);

// New seeds (R) and mutations (M) for the selected elements, or the current one, and a play of them.
// A mutation moves every visible slider but the volume and the seed by up to ±percent of the range.
constexpr double MutationPercent = 8, WideMutationPercent = 20;
void ReseedAndPlay(EditorSession& session);
void MutateAndPlay(EditorSession& session, double percent);

// The selected elements, as text that carries their parameter file; pasted as a merge takes a file.
void CopySelection(EditorSession& session);
void PasteElements(EditorSession& session);

}  // namespace korvane
