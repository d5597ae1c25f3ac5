// The window's messages, routed: presses, movements and releases of the mouse, keys, dropped files.
#include <algorithm>
#include <cctype>

#include "document/parameter_file.h"
#include "document/wav_import.h"
#include "editor/editor.h"
#include "editor/notices.h"
#include "formats/sample_conversion.h"
#include "presets/preset_library.h"

namespace korvane {

namespace {

// Shifts the stored position into previousX and previousY before overwriting it, so the pointer
// state holds the last two positions. The press, move, release, key and drop handlers call it
// first, so even their early returns leave the position current.
void TrackPointer(Editor& editor, int x, int y) {
  editor.pointer.previousX = editor.pointer.x;
  editor.pointer.previousY = editor.pointer.y;
  editor.pointer.x = x;
  editor.pointer.y = y;
}

// Tests the reach, which for some controls differs from the drawn picture, and passes index 0.
bool Over(const Editor& editor, Control control, int x, int y) {
  return PlaceOf(editor, {control}).reach.Contains(x, y);
}

void PressTitleBar(Editor& editor, int x, int y) {
  PointerState& p = editor.pointer;
  int button = NoTitleButton;
  if (Over(editor, Control::About, x, y)) {
    button = AboutButton;
  } else if (Over(editor, Control::Close, x, y)) {
    button = CloseButton;
  } else if (Over(editor, Control::Minimise, x, y)) {
    button = MinimiseButton;
  }
  // Returns before the mouse is captured; EditorRelease relies on this and ends a title drag
  // without giving up a capture. It also keeps NoTitleButton from being used as an index below.
  if (button == NoTitleButton) {
    // The window system moves the window; the shell marks this area as its caption.
    p.titleDrag = true;
    return;
  }
  p.pressedTitleButton = button;
  editor.titleButtons[button].pressed = true;
  DrawTitleButton(editor, button);
  PresentFrame(editor);
  if (editor.window)
    editor.window->CaptureMouse(true);
}

// Needs a pressed title button, which EditorRelease checks. The button acts if the release is
// still over it; sliding off first cancels it, and the button is just drawn up again.
void ReleaseTitleButton(Editor& editor, const SoundDocument& document, int x, int y) {
  PointerState& p = editor.pointer;
  const int button = p.pressedTitleButton;
  p.pressedTitleButton = NoTitleButton;
  if (button == CloseButton && Over(editor, Control::Close, x, y)) {
    editor.running = false;
    return;
  }
  // The release reach is narrower than the press reach: 14 columns against 20, so a press just
  // right of the picture does not minimise unless the pointer moves back onto it.
  if (button == MinimiseButton && MinimiseReleaseReach(editor.layout).Contains(x, y)) {
    if (editor.window)
      editor.window->Minimise();
    // Makes the next left release that EditorRelease handles call Restore.
    p.restorePending = true;
  }
  // Decided here but carried out last, so the button is drawn up and leftHeld is cleared before
  // ShowAbout runs.
  const bool showAbout = button == AboutButton && Over(editor, Control::About, x, y);
  editor.titleButtons[button].pressed = false;
  DrawTitleButtons(editor);
  PresentFrame(editor);
  p.leftHeld = false;
  if (showAbout)
    ShowAbout(editor, document);
}

// Compares the tail of the text: for "TAKE.WAV" and ".wav" the last four characters. The size test
// must come first, or the start of the tail would lie before the text.
bool EndsWithIgnoringCase(const std::string& text, const std::string& ending) {
  if (text.size() < ending.size())
    return false;
  return std::equal(
      ending.begin(), ending.end(), text.end() - static_cast<ptrdiff_t>(ending.size()), [](char a, char b) {
        // The casts matter for file names with bytes above 127: std::tolower is undefined for a
        // negative char other than EOF.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
      });
}

}  // namespace

void EditorPress(Editor& editor, SoundDocument& document, Engine& engine, int x, int y, MouseButton button) {
  TrackPointer(editor, x, y);
  if (editor.overlays.help.open) {
    // The press that closes the help screen was aimed at nothing beneath it.
    CloseHelp(editor);
    // Makes EditorMove ignore the pointer until the matching release, which EditorRelease drops as
    // it clears this flag. Without it that release would act on a press that HandleMouse did not
    // see.
    editor.overlays.help.releaseSwallowed = true;
    return;
  }
  HideTooltip(editor);
  PointerState& p = editor.pointer;
  if (button == RightButton) {
    p.rightHeld = true;
    p.moving = false;
    HandleMouse(editor, document, engine);
    PresentFrame(editor);
    return;
  }
  // Clears what an earlier press left behind if its release did not arrive here, as can happen
  // when the window system takes over a caption drag. A stale titleDrag would make EditorMove
  // ignore the new drag.
  p.titleDrag = false;
  p.pressedTitleButton = NoTitleButton;
  // The title bar's reach takes in those of Close and Minimise. About reaches exactly as far as
  // its picture, which is not tied to TitleBarBottom, so it is tested by itself.
  if (Over(editor, Control::TitleBar, x, y) || Over(editor, Control::About, x, y)) {
    PressTitleBar(editor, x, y);
    return;
  }
  if (editor.window)
    editor.window->CaptureMouse(true);
  // HandleMouse receives neither button nor position, so the pointer state must be complete before
  // the call. A false moving marks a press, a true one a drag.
  p.leftHeld = true;
  p.moving = false;
  HandleMouse(editor, document, engine);
  PresentFrame(editor);
}

// With a button held the movement is a drag and goes to HandleMouse, unless the title bar is being
// dragged. With none held it is a hover.
void EditorMove(Editor& editor, SoundDocument& document, Engine& engine, int x, int y) {
  TrackPointer(editor, x, y);
  PointerState& p = editor.pointer;
  if (editor.overlays.help.releaseSwallowed)
    return;
  if (p.leftHeld || p.rightHeld) {
    if (!p.titleDrag) {
      p.moving = true;
      HandleMouse(editor, document, engine);
    }
    return;
  }
  if (OverCanvasArea(editor.layout, x, y))
    ShowResizeHint(editor, document);
  ApplyPanelOverlay(editor, document, y);
  HoverAt(editor, document, x, y);
}

// The order of the tests matters: a swallowed release comes first, then the right button, a
// pending restore, a title drag, a title button, and last an ordinary release.
void EditorRelease(Editor& editor, SoundDocument& document, Engine& engine, int x, int y,
                   MouseButton button) {
  TrackPointer(editor, x, y);
  if (editor.overlays.help.releaseSwallowed) {
    editor.overlays.help.releaseSwallowed = false;
    return;
  }
  PointerState& p = editor.pointer;
  if (button == RightButton) {
    if (!p.titleDrag) {
      OnButtonRelease(editor, document, engine);
      PresentFrame(editor);
    }
    // Cleared after OnButtonRelease, so the handler can still see which button was held; leftHeld
    // is treated the same way below.
    p.rightHeld = false;
    FinishChange(editor, document);
    return;
  }
  if (p.restorePending) {
    if (editor.window)
      editor.window->Restore();
    p.restorePending = false;
  }
  if (p.titleDrag) {
    p.leftHeld = false;
    p.titleDrag = false;
    return;
  }
  if (editor.window)
    editor.window->CaptureMouse(false);
  if (p.pressedTitleButton != NoTitleButton) {
    ReleaseTitleButton(editor, document, x, y);
    return;
  }
  OnButtonRelease(editor, document, engine);
  PresentFrame(editor);
  p.leftHeld = false;
  // Presses and moves do not call FinishChange, so a whole drag reaches it once, as one change.
  FinishChange(editor, document);
}

void EditorKeyDown(Editor& editor, SoundDocument& document, Engine& engine, int virtualKey, int x, int y) {
  TrackPointer(editor, x, y);
  if (editor.overlays.help.open) {
    CloseHelp(editor);
    // The key that closes the help screen does nothing else, also when it repeats; a modifier still
    // counts as held.
    const bool modifier = virtualKey == keys::Shift || virtualKey == keys::Ctrl || virtualKey == keys::Alt;
    // Other keys are marked as held without reaching OnKeyDown. The range test guards the array
    // index.
    if (modifier)
      OnKeyDown(editor, document, engine, virtualKey);
    else if (virtualKey >= 0 && virtualKey < VirtualKeyCount)
      editor.keyboard.down[virtualKey] = true;
    return;
  }
  HideTooltip(editor);
  OnKeyDown(editor, document, engine, virtualKey);
  FinishChange(editor, document);
}

void EditorKeyUp(Editor& editor, int virtualKey, int x, int y) {
  TrackPointer(editor, x, y);
  OnKeyUp(editor, virtualKey);
}

namespace {

// Recordings in the formats that only the converting import reads; a ".wav" keeps the plain import.
bool IsConvertedRecording(const std::string& path) {
  for (const char* ending : {".flac", ".ogg", ".opus", ".mp3", ".aif", ".aiff"}) {
    if (EndsWithIgnoringCase(path, ending))
      return true;
  }
  return false;
}

}  // namespace

// The ending picks the loader, and whatever is neither a wav nor a listed recording is tried as a
// parameter file. Dropping that on the canvas area merges it into the document; elsewhere it
// replaces the document.
void EditorDrop(Editor& editor, SoundDocument& document, const std::string& path, int x, int y) {
  TrackPointer(editor, x, y);
  HideTooltip(editor);
  // The name is compared without regard to case, but opened as it is: file names here are
  // case-sensitive, and a lower-cased "SOUND.KRVA" would name another file.
  enum class Dropped { Wav, Recording, ParameterFile };
  Dropped dropped = Dropped::ParameterFile;
  // Must be read before loading, because the loaders may change the count and TellLoaded needs the
  // old one.
  const int countBefore = document.count;
  ImportResult imported = ImportResult::Imported;
  ConversionResult converted = ConversionResult::Imported;
  ConversionReport report;
  LoadResult loaded = LoadResult::Merged;
  LoadDetail detail;
  if (EndsWithIgnoringCase(path, "wav")) {
    dropped = Dropped::Wav;
    imported = ImportWav(document, path);
  } else if (IsConvertedRecording(path)) {
    dropped = Dropped::Recording;
    converted = ImportConvertedSample(document, path, 0, report);
  } else {
    loaded = LoadParameterFile(
        document, path, OverCanvasArea(editor.layout, x, y) ? LoadMode::Merge : LoadMode::Replace, &detail);
  }
  DrawParameterPanel(editor, document);
  ComposeCanvas(editor, document);
  RedrawFrame(editor, document);
  PresentFrame(editor);
  switch (dropped) {
    case Dropped::Wav:
      TellImported(editor, imported, path);
      break;
    case Dropped::Recording:
      TellConverted(editor, converted, report);
      break;
    case Dropped::ParameterFile:
      TellLoaded(editor, loaded, detail.damage, countBefore);
      break;
  }
  FinishChange(editor, document);
  // A file just opened is what its file holds.
  if (dropped == Dropped::ParameterFile && loaded == LoadResult::Loaded)
    MarkDocumentSaved(editor, document);
  if (editor.window)
    editor.window->BringToFront();
}

void EditorFocusLost(Editor& editor) {
  // Releases of keys go to whichever window has the focus, so a key held while switching away
  // would otherwise stay down here.
  editor.keyboard = KeyboardState{};
}

void EditorPointerLeft(Editor& editor) {
  HideTooltip(editor);
}

void EditorPaint(Editor& editor) {
  PresentFrame(editor);
}

// An argument ending in "krva" is loaded as a file and anything else is looked up as a preset; an
// unknown name returns with nothing drawn. StartHistory comes after loading, so the history begins
// with the opened document.
void LoadCommandLineFile(Editor& editor, SoundDocument& document, const std::string& argument) {
  if (EndsWithIgnoringCase(argument, "krva")) {
    LoadParameterFile(document, argument, LoadMode::Replace);
  } else if (const Preset* preset = FindPreset(BuiltInPresets(), argument)) {
    OpenPreset(document, *preset, PresetStemInWorkingDirectory(*preset));
  } else {
    return;
  }
  DrawParameterPanel(editor, document);
  ComposeCanvas(editor, document);
  StartHistory(editor, document);
}

}  // namespace korvane
