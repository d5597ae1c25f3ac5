// The keys that edit the document as a whole: undo and redo, copy and paste, restoring unsaved work,
// and variations. With Ctrl: Z undoes, Y and Shift+Z redo, C copies, V pastes, Shift+R restores.
// Without it: R gives new seeds and plays, M mutates and plays (Shift+M wider).
#include <vector>

#include "editor/commands.h"
#include "editor/notices.h"
#include "editor/panel.h"
#include "editor/recovery.h"
#include "editor/session.h"
#include "editor/undo.h"

namespace korvane {

namespace {

// The selected elements, or the current one when none is selected.
std::vector<int> VariedSlots(const SoundDocument& document) {
  std::vector<int> slots;
  for (int slot = 0; slot < document.count; ++slot) {
    if (document.elements[slot].selected)
      slots.push_back(slot);
  }
  if (slots.empty() && HasCurrentElement(document))
    slots.push_back(document.CurrentElement);
  return slots;
}

void ControlKeyDown(EditorSession& session, int virtualKey) {
  const bool shift = session.input.keyboard.shift;
  switch (virtualKey) {
    case keys::Z:
      if (shift) {
        Redo(session);
      } else {
        Undo(session);
      }
      break;
    case keys::Y:
      Redo(session);
      break;
    case keys::C:
      CopySelection(session);
      break;
    case keys::V:
      PasteElements(session);
      break;
    case keys::R:
      if (shift)
        RestoreRecovery(session);
      break;
    default:
      break;
  }
}

}  // namespace

void ReseedAndPlay(EditorSession& session) {
  SoundDocument& document = session.document;
  bool reseeded = false;
  for (int slot : VariedSlots(document))
    reseeded = ReseedElement(document.elements[slot], session.variation) || reseeded;
  if (!reseeded) {
    ShowNotice(session, "No generator to give a new seed: select one");
    return;
  }
  PlayAgain(session);
}

void MutateAndPlay(EditorSession& session, double percent) {
  SoundDocument& document = session.document;
  const std::vector<int> slots = VariedSlots(document);
  if (slots.empty()) {
    ShowNotice(session, "Nothing to mutate: select an element");
    return;
  }
  for (int slot : slots)
    MutateElement(document.elements[slot], session.variation, percent);
  document.mixStale = true;
  PlayAgain(session);
}

void EditingKeyDown(EditorSession& session, int virtualKey) {
  const KeyboardState& keyboard = session.input.keyboard;
  // Alt belongs to the window system's own combinations.
  if (keyboard.alt)
    return;
  if (keyboard.ctrl) {
    ControlKeyDown(session, virtualKey);
  } else if (virtualKey == keys::R) {
    ReseedAndPlay(session);
  } else if (virtualKey == keys::M) {
    MutateAndPlay(session, keyboard.shift ? WideMutationPercent : MutationPercent);
  }
}

}  // namespace korvane
