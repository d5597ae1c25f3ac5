// The keys that edit the document as a whole: undo and redo, copy and paste, restoring unsaved work.
// With Ctrl: Z undoes, Y and Shift+Z redo, C copies, V pastes, Shift+R restores.
#include "editor/editor.h"
#include "editor/recovery.h"

namespace korvane {

namespace {

void ControlKeyDown(Editor& editor, SoundDocument& document, int virtualKey) {
  const bool shift = editor.keyboard.shift;
  switch (virtualKey) {
    case keys::Z:
      if (shift) {
        Redo(editor, document);
      } else {
        Undo(editor, document);
      }
      break;
    case keys::Y:
      Redo(editor, document);
      break;
    case keys::C:
      CopySelection(editor, document);
      break;
    case keys::V:
      PasteElements(editor, document);
      break;
    case keys::R:
      if (shift)
        RestoreRecovery(editor, document);
      break;
    default:
      break;
  }
}

}  // namespace

void EditingKeyDown(Editor& editor, SoundDocument& document, Engine& /*engine*/, int virtualKey) {
  const KeyboardState& keyboard = editor.keyboard;
  // Alt belongs to the window system's own combinations.
  if (keyboard.alt)
    return;
  if (keyboard.ctrl)
    ControlKeyDown(editor, document, virtualKey);
}

}  // namespace korvane
