// The keys that edit the document as a whole: undo and redo, copy and paste, restoring unsaved work,
// and variations, and the lists of files. With Ctrl: Z undoes, Y and Shift+Z redo, C copies, V pastes,
// Shift+R restores (or lists what there is to restore), O opens a file, Shift+O a preset.
// Without it: R gives new seeds and plays, M mutates and plays (Shift+M wider).
#include <vector>

#include "editor/commands.h"
#include "editor/file_browser.h"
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

// As the last play did: solo stays solo.
void PlayAgain(EditorSession& session) {
  if (session.document.soloMode) {
    PlaySolo(session);
  } else {
    PlayAll(session);
  }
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
      if (!shift)
        break;
      if (session.recovery.left.size() > 1) {
        OpenRecoveryList(session);
      } else {
        RestoreRecovery(session);
      }
      break;
    case keys::O:
      if (shift) {
        OpenPresetBrowser(session);
      } else {
        OpenFileChooser(session);
      }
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
