// Undo and redo through the editor: every change of the document is one step, taken once the input
// that made it is over, and stepping back or forth shows the document as it stood.
#include "editor/undo.h"

#include "document/parameter_file.h"
#include "editor/commands.h"
#include "editor/frame.h"
#include "editor/notices.h"
#include "editor/recovery.h"
#include "editor/session.h"

namespace korvane {

namespace {

bool ButtonHeld(const EditorSession& session) {
  return session.input.pointer.leftHeld || session.input.pointer.rightHeld;
}

// The keypad edits a column of the element it was opened for, which a step may have taken away.
void CloseKeypad(EditorSession& session) {
  session.interaction.keypad.open = false;
}

bool ShowState(EditorSession& session, const DocumentState& state) {
  SoundDocument& document = session.document;
  const std::string stemBefore = document.stem;
  if (!RestoreDocument(document, state, &session.history.renderings))
    return false;
  CloseKeypad(session);
  if (document.stem != stemBefore)
    ShowDocumentName(session, DocumentNameText(document.stem));
  MarkChanged(session, ChangedCanvas | ChangedFrame | ChangedScreen);
  RecoveryAfterChange(session);
  PlayChange(session);
  return true;
}

}  // namespace

void FinishChange(EditorSession& session) {
  // The variants heard one by one are no steps: the one kept is, once the row closes.
  if (ButtonHeld(session) || session.interaction.variants.open)
    return;
  if (!RecordChange(session.history.steps, session.document))
    return;
  RecoveryAfterChange(session);
  PlayChange(session);
}

void StartHistory(EditorSession& session) {
  ResetHistory(session.history.steps, session.document);
  session.history.saved = PresentState(session.history.steps);
}

void Undo(EditorSession& session) {
  // A drag owns the document until its release.
  if (ButtonHeld(session))
    return;
  FinishChange(session);
  UndoHistory& steps = session.history.steps;
  const DocumentState* state = StepBack(steps);
  if (!state) {
    ShowNotice(session, "Nothing to undo");
    return;
  }
  if (!ShowState(session, *state)) {
    StepForward(steps);
    ShowNotice(session, "Not undone: out of memory");
  }
}

void Redo(EditorSession& session) {
  if (ButtonHeld(session))
    return;
  FinishChange(session);
  UndoHistory& steps = session.history.steps;
  const DocumentState* state = StepForward(steps);
  if (!state) {
    ShowNotice(session, "Nothing to redo");
    return;
  }
  if (!ShowState(session, *state)) {
    StepBack(steps);
    ShowNotice(session, "Not redone: out of memory");
  }
}

void MarkDocumentSaved(EditorSession& session) {
  const UndoHistory& steps = session.history.steps;
  const DocumentState* present = steps.states.empty() ? nullptr : &PresentState(steps);
  session.history.saved = CaptureDocument(session.document, present);
}

void MarkDocumentUnsaved(EditorSession& session) {
  session.history.saved.reset();
}

bool HasUnsavedChanges(const EditorSession& session) {
  const std::optional<DocumentState>& saved = session.history.saved;
  if (!saved)
    return true;
  return !SameDocument(CaptureDocument(session.document, &*saved), *saved);
}

}  // namespace korvane
