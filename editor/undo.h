// Undo and redo through the editor: every change of the document is one step, taken once the input
// that made it is over, and stepping back or forth shows the document as it stood. Also what was last
// saved, so the editor knows whether work is unsaved.
#pragma once

#include <optional>

#include "document/sound_document.h"
#include "editor/history.h"

namespace korvane {

struct EditorSession;

// The document's life across events: its steps, the state last saved or opened, and what the
// element buffers held after the last play, for undo to reuse.
struct DocumentHistory {
  UndoHistory steps;
  std::optional<DocumentState> saved;  // none when no file holds the document
  KeptRenderings renderings;
};

// Called at the end of every input event: a change of the document made since the last call becomes
// one undo step once no mouse button is held (so a drag from press to release is one step).
void FinishChange(EditorSession& session);
// The document as it stands is the start of the history and is what its file holds.
void StartHistory(EditorSession& session);
void Undo(EditorSession& session);
void Redo(EditorSession& session);
// The document as it stands is what its file holds (it was saved or opened), or no file holds it.
void MarkDocumentSaved(EditorSession& session);
void MarkDocumentUnsaved(EditorSession& session);
// Whether the document differs from what was last saved or opened.
bool HasUnsavedChanges(const EditorSession& session);

}  // namespace korvane
