// The keys that edit the document as a whole: undo and redo, copy and paste, restoring unsaved work,
// and variations, and the lists of files. With Ctrl: Z undoes, Y and Shift+Z redo, C copies, V pastes,
// Shift+R restores (or lists what there is to restore), O opens a file, Shift+O a preset.
// Without it: R gives new seeds and plays, M mutates and plays (Shift+M wider); both leave the sliders
// locked with L alone. V opens the row of variants (Shift+V: sliders moved too).
#include <vector>

#include "editor/commands.h"
#include "editor/compare.h"
#include "editor/file_browser.h"
#include "editor/notices.h"
#include "editor/panel.h"
#include "editor/recovery.h"
#include "editor/session.h"
#include "editor/undo.h"
#include "editor/units_view.h"

namespace korvane {

namespace {

constexpr int SeedSlider = 1;  // every generator's seed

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
  bool reseeded = false, seedLocked = false;
  for (int slot : VariedSlots(document)) {
    SoundElement& element = document.elements[slot];
    if (IsGeneratorKind(element.kind) && (element.lockedSliders & (1u << SeedSlider)) != 0) {
      seedLocked = true;
      continue;
    }
    reseeded = ReseedElement(element, session.variation) || reseeded;
  }
  if (!reseeded) {
    ShowNotice(session, seedLocked ? "The seed is locked: L on its slider unlocks it"
                                   : "No generator to give a new seed: select one");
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
  for (int slot : slots) {
    SoundElement& element = document.elements[slot];
    const ElementParams before = element.params;
    MutateElement(element, session.variation, percent);
    KeepLockedSliders(element, before);
  }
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
  } else if (virtualKey == keys::V) {
    ToggleVariantsRow(session, keyboard.shift);
  } else if (virtualKey == keys::U) {
    ToggleUnitsView(session);
  } else if (virtualKey == keys::L) {
    ToggleSliderLock(session, session.input.pointer.x, session.input.pointer.y);
  }
}

}  // namespace korvane
