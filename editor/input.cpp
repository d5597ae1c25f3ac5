// The window's messages, routed: presses, movements and releases of the mouse, keys, dropped files.
// Each is one event of the session and ends with FinishEvent.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "document/parameter_file.h"
#include "document/wav_import.h"
#include "editor/canvas.h"
#include "editor/commands.h"
#include "editor/compare.h"
#include "editor/frame.h"
#include "editor/match_drop.h"
#include "editor/notices.h"
#include "editor/session.h"
#include "formats/sample_conversion.h"
#include "presets/preset_library.h"

namespace korvane {

namespace {

// Long enough to be read at start-up, beside the window's first appearance.
constexpr int OpenedNoticeMilliseconds = 6000;

void TrackPointer(EditorSession& session, int x, int y) {
  PointerState& p = session.input.pointer;
  p.previousX = p.x;
  p.previousY = p.y;
  p.x = x;
  p.y = y;
}

bool Over(const EditorSession& session, Control control, int x, int y) {
  return PlaceOf(session, {control}).reach.Contains(x, y);
}

void CaptureMouse(EditorSession& session, bool captured) {
  if (session.ports.window)
    session.ports.window->CaptureMouse(captured);
}

void PressTitleBar(EditorSession& session, int x, int y) {
  PointerState& p = session.input.pointer;
  int button = NoTitleButton;
  if (Over(session, Control::About, x, y)) {
    button = AboutButton;
  } else if (Over(session, Control::Close, x, y)) {
    button = CloseButton;
  } else if (Over(session, Control::Minimise, x, y)) {
    button = MinimiseButton;
  }
  if (button == NoTitleButton) {
    // The window system moves the window; the shell marks this area as its caption.
    p.titleDrag = true;
    return;
  }
  p.pressedTitleButton = button;
  session.view.titleButtons[button].pressed = true;
  DrawTitleButton(session.view, button);
  MarkChanged(session, ChangedScreen);
  CaptureMouse(session, true);
}

void ReleaseTitleButton(EditorSession& session, int x, int y) {
  PointerState& p = session.input.pointer;
  const int button = p.pressedTitleButton;
  p.pressedTitleButton = NoTitleButton;
  if (button == CloseButton && Over(session, Control::Close, x, y)) {
    RequestQuit(session);
    if (!session.running)
      return;
  }
  if (button == MinimiseButton && MinimiseReleaseReach(session.view.layout).Contains(x, y)) {
    if (session.ports.window)
      session.ports.window->Minimise();
    p.restorePending = true;
  }
  const bool showAbout = button == AboutButton && Over(session, Control::About, x, y);
  session.view.titleButtons[button].pressed = false;
  DrawTitleButtons(session.view);
  MarkChanged(session, ChangedScreen);
  p.leftHeld = false;
  if (showAbout)
    ShowAbout(session);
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

// A press below the title bar: the routing takes it and the frame is presented.
void PressBelowTitleBar(EditorSession& session) {
  CloseVariantsRow(session);
  PointerState& p = session.input.pointer;
  p.moving = false;
  HandleMouse(session);
  MarkChanged(session, ChangedScreen);
}

}  // namespace

void EditorPress(EditorSession& session, int x, int y, MouseButton button) {
  TrackPointer(session, x, y);
  if (session.overlays.help.open) {
    // The press that closes the help screen was aimed at nothing beneath it.
    CloseHelp(session);
    session.overlays.help.releaseSwallowed = true;
    FinishEvent(session);
    return;
  }
  if (BrowserOpen(session)) {
    // The list takes the press; what lies beneath it sees neither the press nor its release.
    BrowserPress(session, x, y);
    FinishEvent(session);
    return;
  }
  HideTooltip(session);
  PointerState& p = session.input.pointer;
  if (button == RightButton) {
    p.rightHeld = true;
    PressBelowTitleBar(session);
  } else {
    p.titleDrag = false;
    p.pressedTitleButton = NoTitleButton;
    if (Over(session, Control::TitleBar, x, y) || Over(session, Control::About, x, y)) {
      PressTitleBar(session, x, y);
    } else {
      CaptureMouse(session, true);
      p.leftHeld = true;
      PressBelowTitleBar(session);
    }
  }
  FinishEvent(session);
}

void EditorMove(EditorSession& session, int x, int y) {
  TrackPointer(session, x, y);
  PointerState& p = session.input.pointer;
  if (session.overlays.help.releaseSwallowed || session.browser.releaseSwallowed || BrowserOpen(session))
    return;
  if (p.leftHeld || p.rightHeld) {
    if (!p.titleDrag) {
      p.moving = true;
      HandleMouse(session);
    }
  } else {
    if (OverCanvasArea(session.view.layout, x, y))
      ShowResizeHint(session);
    ApplyPanelOverlay(session, y);
    HoverAt(session, x, y);
  }
  FinishEvent(session);
}

void EditorRelease(EditorSession& session, int x, int y, MouseButton button) {
  TrackPointer(session, x, y);
  if (session.overlays.help.releaseSwallowed) {
    session.overlays.help.releaseSwallowed = false;
    return;
  }
  if (session.browser.releaseSwallowed) {
    session.browser.releaseSwallowed = false;
    FinishEvent(session);
    return;
  }
  PointerState& p = session.input.pointer;
  if (button == RightButton) {
    if (!p.titleDrag) {
      OnButtonRelease(session);
      MarkChanged(session, ChangedScreen);
    }
    p.rightHeld = false;
    FinishChange(session);
    FinishEvent(session);
    return;
  }
  if (p.restorePending) {
    if (session.ports.window)
      session.ports.window->Restore();
    p.restorePending = false;
  }
  if (p.titleDrag) {
    p.leftHeld = false;
    p.titleDrag = false;
  } else {
    CaptureMouse(session, false);
    if (p.pressedTitleButton != NoTitleButton) {
      ReleaseTitleButton(session, x, y);
    } else {
      OnButtonRelease(session);
      MarkChanged(session, ChangedScreen);
      p.leftHeld = false;
      FinishChange(session);
    }
  }
  FinishEvent(session);
}

void EditorKeyDown(EditorSession& session, int virtualKey, int x, int y) {
  TrackPointer(session, x, y);
  if (session.overlays.help.open) {
    CloseHelp(session);
    // The key that closes the help screen does nothing else, also when it repeats; a modifier still
    // counts as held.
    const bool modifier = virtualKey == keys::Shift || virtualKey == keys::Ctrl || virtualKey == keys::Alt;
    if (modifier)
      OnKeyDown(session, virtualKey);
    else if (virtualKey >= 0 && virtualKey < VirtualKeyCount)
      session.input.keyboard.down[virtualKey] = true;
  } else if (BrowserOpen(session)) {
    const bool modifier = virtualKey == keys::Shift || virtualKey == keys::Ctrl || virtualKey == keys::Alt;
    if (modifier) {
      OnKeyDown(session, virtualKey);
    } else if (virtualKey == keys::F4 && session.input.keyboard.alt) {
      CloseBrowser(session);
      OnKeyDown(session, virtualKey);
    } else {
      BrowserKeyDown(session, virtualKey);
    }
    FinishChange(session);
  } else {
    HideTooltip(session);
    OnKeyDown(session, virtualKey);
    FinishChange(session);
  }
  FinishEvent(session);
}

void EditorTextInput(EditorSession& session, const std::string& text) {
  if (BrowserOpen(session))
    BrowserText(session, text);
  FinishEvent(session);
}

void EditorCloseRequested(EditorSession& session) {
  CloseBrowser(session);
  RequestQuit(session);
  FinishEvent(session);
}

void EditorKeyUp(EditorSession& session, int virtualKey, int x, int y) {
  TrackPointer(session, x, y);
  OnKeyUp(session, virtualKey);
  FinishEvent(session);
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

// A dropped WAV file, recording or parameter file, opened as its name says, and the notice of how.
// Returns whether a parameter file replaced the document.
bool OpenDroppedFile(EditorSession& session, const std::string& path, int x, int y) {
  SoundDocument& document = session.document;
  // The name is compared without regard to case, but opened as it is: file names here are
  // case-sensitive, and a lower-cased "SOUND.KRVA" would name another file.
  if (EndsWithIgnoringCase(path, "wav")) {
    const ImportResult imported = ImportWav(document, path);
    MarkChanged(session, ChangedCanvas | ChangedFrame | ChangedScreen);
    TellImported(session, imported, path);
    return false;
  }
  if (IsConvertedRecording(path)) {
    ConversionReport report;
    const ConversionResult converted = ImportConvertedSample(document, path, 0, report);
    MarkChanged(session, ChangedCanvas | ChangedFrame | ChangedScreen);
    TellConverted(session, converted, report);
    return false;
  }
  const int countBefore = document.count;
  LoadDetail detail;
  const LoadMode mode = OverCanvasArea(session.view.layout, x, y) ? LoadMode::Merge : LoadMode::Replace;
  const LoadResult loaded = LoadParameterFile(document, path, mode, &detail);
  MarkChanged(session, ChangedCanvas | ChangedFrame | ChangedScreen);
  TellLoaded(session, loaded, detail.damage, countBefore);
  return loaded == LoadResult::Loaded;
}

void DropFile(EditorSession& session, const std::string& path, int x, int y, bool matchAsked) {
  TrackPointer(session, x, y);
  HideTooltip(session);
  CloseVariantsRow(session);
  if (DropAsksForMatch(session, path, matchAsked)) {
    StartMatch(session, path);
  } else {
    CloseBrowser(session);
    const bool opened = OpenDroppedFile(session, path, x, y);
    FinishChange(session);
    // A file just opened is what its file holds.
    if (opened) {
      MarkDocumentSaved(session);
      session.file.ownFile = true;
    }
  }
  if (session.ports.window)
    session.ports.window->BringToFront();
  FinishEvent(session);
}

}  // namespace

void EditorDrop(EditorSession& session, const std::string& path, int x, int y) {
  DropFile(session, path, x, y, false);
}

void EditorDropToMatch(EditorSession& session, const std::string& path, int x, int y) {
  DropFile(session, path, x, y, true);
}

void EditorFocusLost(EditorSession& session) {
  session.input.keyboard = KeyboardState{};
  FinishEvent(session);
}

void EditorPointerLeft(EditorSession& session) {
  HideTooltip(session);
  FinishEvent(session);
}

void EditorPaint(EditorSession& session) {
  MarkChanged(session, ChangedScreen);
  FinishEvent(session);
}

void LoadCommandLineFile(EditorSession& session, const std::string& argument) {
  SoundDocument& document = session.document;
  std::string notice;
  const std::string fileHere = argument + ParameterFileExtension;
  std::error_code error;
  if (EndsWithIgnoringCase(argument, "krva")) {
    LoadParameterFile(document, argument, LoadMode::Replace);
    // Named by the user: a file that could not be read is still the one the first save makes.
    session.file.ownFile = true;
  } else if (std::filesystem::is_regular_file(fileHere, error)) {
    // The user's own file of that name comes before a preset of it, and is what a save writes over.
    if (LoadParameterFile(document, fileHere, LoadMode::Replace) == LoadResult::Loaded) {
      session.file.ownFile = true;
      notice = FindPreset(BuiltInPresets(), argument)
                   ? "Opened " + FileNameOf(fileHere) + " from this folder, not the preset"
                   : "Opened " + FileNameOf(fileHere);
    } else {
      notice = "Not loaded: " + FileNameOf(fileHere) + " is damaged; nothing is written over it";
      session.file.ownFile = false;
    }
  } else if (const Preset* preset = FindPreset(BuiltInPresets(), argument)) {
    OpenPreset(document, *preset, PresetStemInWorkingDirectory(*preset));
    session.file.ownFile = false;
  } else {
    return;
  }
  MarkChanged(session, ChangedCanvas | ChangedFrame | ChangedScreen);
  StartHistory(session);
  if (!notice.empty())
    ShowNotice(session, notice, OpenedNoticeMilliseconds);
  FinishEvent(session);
}

}  // namespace korvane
