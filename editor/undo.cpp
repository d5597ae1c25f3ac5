// Undo and redo through the editor: every change of the document is one step, taken once the input
// that made it is over, and stepping back or forth shows the document as it stood.
#include "document/parameter_file.h"
#include "editor/editor.h"
#include "editor/recovery.h"

namespace korvane {

namespace {

bool ButtonHeld(const Editor& editor) {
  return editor.pointer.leftHeld || editor.pointer.rightHeld;
}

// The keypad edits a column of the element it was opened for, which a step may have taken away.
void CloseKeypad(Editor& editor) {
  editor.keypad.open = false;
}

bool ShowState(Editor& editor, SoundDocument& document, const DocumentState& state) {
  const std::string stemBefore = document.stem;
  if (!RestoreDocument(document, state, &editor.renderings))
    return false;
  CloseKeypad(editor);
  if (document.stem != stemBefore)
    ShowDocumentName(editor, DocumentNameText(document.stem));
  ComposeCanvas(editor, document);
  DrawParameterPanel(editor, document);
  RedrawFrame(editor, document);
  PresentFrame(editor);
  RecoveryAfterChange(editor);
  return true;
}

}  // namespace

void FinishChange(Editor& editor, SoundDocument& document) {
  if (ButtonHeld(editor))
    return;
  if (RecordChange(editor.history, document))
    RecoveryAfterChange(editor);
}

void StartHistory(Editor& editor, const SoundDocument& document) {
  ResetHistory(editor.history, document);
  editor.savedDocument = PresentState(editor.history);
}

void Undo(Editor& editor, SoundDocument& document) {
  // A drag owns the document until its release.
  if (ButtonHeld(editor))
    return;
  FinishChange(editor, document);
  const DocumentState* state = StepBack(editor.history);
  if (!state) {
    ShowNotice(editor, "Nothing to undo");
    return;
  }
  if (!ShowState(editor, document, *state)) {
    StepForward(editor.history);
    ShowNotice(editor, "Not undone: out of memory");
  }
}

void Redo(Editor& editor, SoundDocument& document) {
  if (ButtonHeld(editor))
    return;
  FinishChange(editor, document);
  const DocumentState* state = StepForward(editor.history);
  if (!state) {
    ShowNotice(editor, "Nothing to redo");
    return;
  }
  if (!ShowState(editor, document, *state)) {
    StepBack(editor.history);
    ShowNotice(editor, "Not redone: out of memory");
  }
}

void MarkDocumentSaved(Editor& editor, const SoundDocument& document) {
  const DocumentState* present = editor.history.states.empty() ? nullptr : &PresentState(editor.history);
  editor.savedDocument = CaptureDocument(document, present);
}

void MarkDocumentUnsaved(Editor& editor) {
  editor.savedDocument.reset();
}

bool HasUnsavedChanges(const Editor& editor, const SoundDocument& document) {
  if (!editor.savedDocument)
    return true;
  return !SameDocument(CaptureDocument(document, &*editor.savedDocument), *editor.savedDocument);
}

}  // namespace korvane
