// One editor session: the document, the engine that renders it, and the editor's state split by what
// it is (the view, the input, the interaction under way, the overlays, the timers, the history), with
// the ports the shell runs it through. Both shells start and drive a session the same way: the
// desktop's (shell/editor_app.cpp) turns SDL's events into the input below, the browser's
// (web/editor/browser_shell.cpp) the page's.
//
// Every input below is one event: it changes the state, marks what it changed on the screen, and at
// its end the changed parts are drawn once and the frame is presented. Between BeginEventBatch and
// EndEventBatch the drawing waits for the batch's end, so a burst of pointer movements is drawn once.
// What must be seen while the window's thread is held (the "Mixing" label during a render, a keypad
// key flashing down) is drawn and shown at that moment.
#pragma once

#include <memory>
#include <string>

#include "document/sound_document.h"
#include "document/variation.h"
#include "document/wav_export.h"
#include "editor/document_files.h"
#include "editor/file_browser.h"
#include "editor/interaction.h"
#include "editor/last_sound.h"
#include "editor/layout.h"
#include "editor/overlays.h"
#include "editor/parameter_text.h"
#include "editor/ports.h"
#include "editor/recovery.h"
#include "editor/settings.h"
#include "editor/sprites.h"
#include "editor/timers.h"
#include "editor/undo.h"
#include "editor/view.h"
#include "engine/engine.h"

namespace korvane {

struct EditorSession;
struct MatchRun;  // editor/match_drop.h

// The sound core's notices, delivered to the session's view.
class SessionNotices final : public DocumentNotices, public RenderNotices {
 public:
  explicit SessionNotices(EditorSession& session) : session_(session) {}
  void SelectionDeleted() override;
  void ShowDocumentName(const std::string& text) override;
  void ClearCanvasBackground() override;
  void ShowMixingIndicator() override;
  void ShowMixWaveform(const int16_t* output) override;

 private:
  EditorSession& session_;
};

struct EditorSession {
  // The engine renders with the generators the shell hands over (the editor does not know them).
  // The session is large (the engine's buffers): shells keep it on the heap.
  explicit EditorSession(const GeneratorTable& generators);
  ~EditorSession();
  EditorSession(const EditorSession&) = delete;
  EditorSession& operator=(const EditorSession&) = delete;

  SoundDocument document;
  Engine engine;
  EditorPorts ports;
  EditorView view;
  EditorInput input;
  Interaction interaction;
  Overlays overlays;  // tooltip, help screen and playhead: drawn over the presented frame only
  TimerState timers;
  DocumentHistory history;
  RecoveryFiles recovery;  // none open: the session keeps no recovery file
  DocumentFileState file;
  FileBrowser browser;  // Open, Save As, the presets and the recovery files, over the canvas
  SessionNotices notices{*this};
  WavHeaderTemplate wavHeader{};
  // New seeds and mutations draw from here, never from the engine's generator, whose sequence is part
  // of every stored sound.
  VariationRandom variation;
  std::unique_ptr<MatchRun> match;  // a dropped recording being matched; none most of the time
  EditorSettings settings;
  bool hasPlayed = false;
  LastSound lastSound;
  bool running = false;  // the shell's loop goes on while set
  int openBatches = 0;   // BeginEventBatch calls not yet ended
};

// [SECTION] Start-up and shut-down

// What the shell says besides the ports when it starts a session.
struct SessionStart {
  Layout layout;
  std::string stem;  // the document's name before it has a file; empty keeps the document's own
  // A slider's value in the sound's units, for its tooltip; the shell hands it over as it hands the
  // engine its generators. Without it the tooltip names the slider's role.
  ParameterValueFunction describeValue = nullptr;
  // The units view's short value under a slider and its heading above it (an Eq band's frequency);
  // without them the view has nothing to show and stays off.
  ParameterValueFunction unitsValue = nullptr;
  ParameterValueFunction unitsHeading = nullptr;
  std::string settingsFile;  // where the editor's settings outlive the run; empty: nowhere
};

// The recovery store: this session's recovery file and those that ended editors left, in the
// directory the shell names (empty: none). False, with recovery off, when it cannot be had. The
// editor's settings are read from the same directory.
bool OpenRecoveryStore(EditorSession& session, const std::string& directory);

// From BackBuffer to the first frame's drawing: the frame and title, the title buttons, the canvas
// surfaces, the WAV header, the initial state of every interaction. The sheets must have been loaded.
// Nothing is presented yet.
void StartSession(EditorSession& session, const EditorPorts& ports, const SessionStart& start,
                  SpriteSheets sheets);

// The command-line argument: a path whose last four characters are "krva" in any case is loaded,
// replacing the composition. Otherwise a NAME.krva in the working directory is opened when there is
// one (the title strip says so), else the built-in preset of that name, named after it in the working
// directory (its first save writes NAME.krva there, or a free name beside it); anything else is
// ignored.
void LoadCommandLineFile(EditorSession& session, const std::string& argument);

// The first frame is presented, with the title strip's offer of work an ended editor left unsaved
// when offerRecovery is set.
void ShowFirstFrame(EditorSession& session, bool offerRecovery);

// The session closes: its recovery file goes when every change is saved, and stays otherwise.
void EndSession(EditorSession& session);

// [SECTION] Input from the shell, routed as the window's messages are

void EditorPress(EditorSession& session, int x, int y, MouseButton button);
void EditorMove(EditorSession& session, int x, int y);
void EditorRelease(EditorSession& session, int x, int y, MouseButton button);
// virtualKey: the Windows virtual-key number of the key.
void EditorKeyDown(EditorSession& session, int virtualKey, int x, int y);
void EditorKeyUp(EditorSession& session, int virtualKey, int x, int y);
void EditorDrop(EditorSession& session, const std::string& path, int x, int y);
// A drop with the match asked for (Tab held where the shell saw it): a recording is matched, not
// imported (editor/match_drop.h); a parameter file opens as EditorDrop opens it.
void EditorDropToMatch(EditorSession& session, const std::string& path, int x, int y);
// Text typed on the keyboard, as UTF-8 (a name in the Open and Save As lists); the keys that typed it
// arrive as key-downs too.
void EditorTextInput(EditorSession& session, const std::string& text);
// The window system asks the window to close: with unsaved work, only the second request in a row
// quits.
void EditorCloseRequested(EditorSession& session);
// The window lost the keyboard: no key or modifier stays held.
void EditorFocusLost(EditorSession& session);
// The pointer left the window: nothing under it is described any more.
void EditorPointerLeft(EditorSession& session);
// The window system asks for the window's picture again.
void EditorPaint(EditorSession& session);

void BeginEventBatch(EditorSession& session);
void EndEventBatch(EditorSession& session);
// Every input above ends with it: what the event marked is drawn and presented, unless a batch is
// open, whose end draws it.
void FinishEvent(EditorSession& session);

// [SECTION] Controls, where they stand now

ControlOrigins OriginsOf(const EditorSession& session);
ControlPlace PlaceOf(const EditorSession& session, ControlId id);
// Every control on the screen, front to back, with as many slider columns as the current element shows.
std::vector<ControlPlace> ControlsOnScreen(const EditorSession& session);

}  // namespace korvane
