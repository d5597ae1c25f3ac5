// The keys that edit the document as a whole: undo and redo, copy and paste, restoring unsaved work,
// and variations. With Ctrl: Z undoes, Y and Shift+Z redo, C copies, V pastes, Shift+R restores.
// Without it: R gives new seeds and plays, M mutates and plays (Shift+M wider).
#include <vector>

#include "editor/editor.h"
#include "editor/panel.h"
#include "editor/recovery.h"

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
void PlayAgain(Editor& editor, SoundDocument& document, Engine& engine) {
  if (document.soloMode) {
    PlaySolo(editor, document, engine);
  } else {
    PlayAll(editor, document, engine);
  }
}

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

void ReseedAndPlay(Editor& editor, SoundDocument& document, Engine& engine) {
  bool reseeded = false;
  for (int slot : VariedSlots(document))
    reseeded = ReseedElement(document.elements[slot], editor.variation) || reseeded;
  if (!reseeded) {
    ShowNotice(editor, "No generator to give a new seed: select one");
    return;
  }
  PlayAgain(editor, document, engine);
}

void MutateAndPlay(Editor& editor, SoundDocument& document, Engine& engine, double percent) {
  const std::vector<int> slots = VariedSlots(document);
  if (slots.empty()) {
    ShowNotice(editor, "Nothing to mutate: select an element");
    return;
  }
  for (int slot : slots)
    MutateElement(document.elements[slot], editor.variation, percent);
  document.mixStale = true;
  PlayAgain(editor, document, engine);
}

void EditingKeyDown(Editor& editor, SoundDocument& document, Engine& engine, int virtualKey) {
  const KeyboardState& keyboard = editor.keyboard;
  // Alt belongs to the window system's own combinations.
  if (keyboard.alt)
    return;
  if (keyboard.ctrl) {
    ControlKeyDown(editor, document, virtualKey);
  } else if (virtualKey == keys::R) {
    ReseedAndPlay(editor, document, engine);
  } else if (virtualKey == keys::M) {
    MutateAndPlay(editor, document, engine, keyboard.shift ? WideMutationPercent : MutationPercent);
  }
}

}  // namespace korvane
