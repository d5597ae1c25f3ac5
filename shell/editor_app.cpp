#include "shell/editor_app.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "cli/option_parser.h"
#include "descriptions/parameter_values.h"
#include "editor/notices.h"
#include "editor/session.h"
#include "generators/generators.h"
#include "shell/clipboard.h"
#include "shell/default_stem.h"
#include "shell/display_density.h"
#include "shell/event_loop.h"
#include "shell/font.h"
#include "shell/held_keys.h"
#include "shell/keys.h"
#include "shell/match_port.h"
#include "shell/playback.h"
#include "shell/scale.h"
#include "shell/window.h"
#include "shell/x11_errors.h"

namespace korvane {

namespace {

int Fail(const std::string& what) {
  std::fprintf(stderr, "korvane: %s\n", what.c_str());
  return 1;
}

constexpr int NothingToRecoverStatus = 2;
constexpr int ScaleNoticeMilliseconds = 6000;

// A display that is not there is the machine's state, not a fault of the command: the same status as a
// file that cannot be read.
constexpr int NoDisplayStatus = 2;

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

// SDL falls back on drivers that draw nowhere when no display answers; the editor would then run
// unseen for ever. Those drivers serve only where they were asked for by name.
bool DrawsNowhereUnasked() {
  const char* current = SDL_GetCurrentVideoDriver();
  if (current == nullptr)
    return true;
  const std::string driver = current;
  if (driver != "offscreen" && driver != "dummy" && driver != "evdev")
    return false;
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  return asked == nullptr || driver != asked;
}

// The ports the desktop gives the session: the SDL window, the audio device, the font, the clipboard
// and the steady clock.
struct DesktopPorts {
  SdlWindow window;
  SdlPlayback playback;
  TtfTextRenderer text;
  SdlClipboard clipboard;
  ClockPort clock;
  LoadedMatchPort match{KORVANE_MATCH_LIBRARY_NAME, KORVANE_MATCH_LIBRARY_FROM_BINARY};

  EditorPorts Ports() { return {&window, &clock, &playback, &clipboard, &text, &match}; }
};

MouseButton ButtonOf(uint8_t sdlButton) {
  return sdlButton == SDL_BUTTON_RIGHT ? RightButton : LeftButton;
}

bool IsRoutedButton(uint8_t sdlButton) {
  return sdlButton == SDL_BUTTON_LEFT || sdlButton == SDL_BUTTON_RIGHT;
}

void Dispatch(EditorSession& session, SdlWindow& window, const SDL_Event& event) {
  // Mouse events carry their position; keys and drops take the pointer's position as it is now.
  int x = 0, y = 0;
  if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_DROPFILE) {
    window.PointerPosition(x, y);
  }
  switch (event.type) {
    case SDL_QUIT:
      session.running = false;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
        EditorPaint(session);
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        EditorFocusLost(session);
      // The window manager's close asks as Alt+F4 does; SDL_QUIT (a signal) ends at once, the work
      // kept in its recovery file.
      if (event.window.event == SDL_WINDOWEVENT_CLOSE)
        EditorCloseRequested(session);
      if (event.window.event == SDL_WINDOWEVENT_LEAVE)
        EditorPointerLeft(session);
      break;
    case SDL_KEYDOWN:
      if (const int key = VirtualKeyFromSdl(event.key.keysym.sym))
        EditorKeyDown(session, key, x, y);
      break;
    case SDL_KEYUP:
      if (const int key = VirtualKeyFromSdl(event.key.keysym.sym))
        EditorKeyUp(session, key, x, y);
      break;
    case SDL_TEXTINPUT:
      EditorTextInput(session, event.text.text);
      break;
    case SDL_MOUSEMOTION:
      EditorMove(session, window.ToClient(event.motion.x), window.ToClient(event.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (IsRoutedButton(event.button.button)) {
        EditorPress(session, window.ToClient(event.button.x), window.ToClient(event.button.y),
                    ButtonOf(event.button.button));
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (IsRoutedButton(event.button.button)) {
        EditorRelease(session, window.ToClient(event.button.x), window.ToClient(event.button.y),
                      ButtonOf(event.button.button));
      }
      break;
    case SDL_DROPFILE:
      if (event.drop.file != nullptr) {
        const std::string path = event.drop.file;
        SDL_free(event.drop.file);
        // Tab held with the drop matches a recording instead of importing it.
        if (session.ports.match != nullptr && TabHeldDown(window.handle()))
          EditorDropToMatch(session, path, x, y);
        else
          EditorDrop(session, path, x, y);
      }
      break;
    default:
      break;
  }
}

// The frame is drawn in memory and shown whole. On X11 SDL would otherwise upload every frame as an
// OpenGL texture, which on a software renderer costs a third of a core while the playhead moves at sixty
// frames a second; the X server's own shared images show it for a tenth of that. Elsewhere (Wayland)
// the window has no other framebuffer, and a user's own SDL_FRAMEBUFFER_ACCELERATION still counts.
void ShowFramesWithoutTextures() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && std::string(driver) == "x11")
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
}

// Asleep until something happens; the events that wait are handled as one batch, the timers then due
// with them, and the frame is drawn and reaches the screen once they all are, so a burst of pointer
// movements never queues behind frames no one would see.
void RunLoop(EditorSession& session, SdlWindow& window) {
  const auto dispatch = [&](const SDL_Event& event) { Dispatch(session, window, event); };
  const auto running = [&session] { return session.running; };
  while (session.running) {
    BeginEventBatch(session);
    HandleEventBatch(dispatch, running, MillisecondsToNextTimer(session));
    RunDueTimers(session);
    EndEventBatch(session);
    window.FlushFrame();
  }
}

// SDL's video and audio and the font renderer; a display that is not there is said in one line.
// Returns 0, or the status to end with.
int StartPlatform() {
  const char* noDisplay =
      "no display to open the editor on (neither DISPLAY nor WAYLAND_DISPLAY answers); the "
      "commands work without one, see korvane --help";
  if (!Set("SDL_VIDEODRIVER") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
    Fail(noDisplay);
    return NoDisplayStatus;
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    Fail(std::string("the display cannot be opened: ") + SDL_GetError());
    return NoDisplayStatus;
  }
  if (DrawsNowhereUnasked()) {
    Fail(noDisplay);
    return NoDisplayStatus;
  }
  ShowFramesWithoutTextures();
  // Closing the window is a request the editor may answer with a question; SDL would otherwise end
  // the loop with SDL_QUIT behind it.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  SDL_InitSubSystem(SDL_INIT_AUDIO);  // failing leaves the program without sound
  if (TTF_Init() != 0)
    return Fail(std::string("the font renderer cannot start: ") + TTF_GetError());
  return 0;
}

int Run(EditorSession& session, DesktopPorts& ports, const EditorArguments& arguments) {
  // Without a state directory the editor runs on without recovery files.
  OpenRecoveryStore(session, RecoveryDirectory(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")));
  const bool recover = arguments.recover;
  if (recover && session.recovery.left.empty()) {
    const std::string& directory = session.recovery.directory;
    const std::string where = directory.empty() ? "no state directory" : directory;
    std::fprintf(stderr, "korvane: no unsaved work to recover (%s)\n", where.c_str());
    return NothingToRecoverStatus;
  }
  // The recovery store is read before the display is opened: "nothing to recover" needs no display.
  if (const int status = StartPlatform(); status != 0)
    return status;

  WorkArea area;
  if (!ReadWorkArea(area))
    return Fail(std::string("the display cannot be read: ") + SDL_GetError());
  std::string warning;
  const int scale =
      ChooseScale(arguments.scale, std::getenv("KORVANE_SCALE"), ReadDisplayDpi(), area, warning);
  const std::string scaleWarning = warning;
  if (!warning.empty())
    std::fprintf(stderr, "korvane: %s\n", warning.c_str());
  const Layout layout = ScaledLayout(area, scale);
  std::string failure;
  if (!ports.window.Create(area, layout, scale, failure))
    return Fail(failure);
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);

  const std::string fontFile = FindFontFile(WindowFontFamily);
  if (fontFile.empty())
    return Fail(std::string("no font matches ") + WindowFontFamily);
  if (!ports.text.Open(fontFile, WindowFontCellHeight, failure))
    return Fail(failure);
  SpriteSheets sheets;
  if (!LoadSpriteSheets(sheets, failure))
    return Fail(failure);

  // No device, no sound: everything else works the same.
  ports.playback.OpenPlayback(session.engine.pcmBuffer.data(), PlaybackBytes);
  SessionStart start;
  start.layout = layout;
  start.stem = DefaultStem();
  start.describeValue = DescribeParameterValue;
  start.unitsValue = ShortParameterValue;
  start.unitsHeading = ParameterHeading;
  start.settingsFile = SettingsFile(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  StartSession(session, ports.Ports(), start, std::move(sheets));
  ports.window.SetIcon(session.view.sheets.windowIcon);
  if (recover) {
    RestoreRecovery(session, true);
  } else if (!arguments.file.empty()) {
    LoadCommandLineFile(session, arguments.file);
  }
  ports.window.Show();
  // The scale's notice gives way to the offer of unsaved work, which the user must not miss.
  if (!scaleWarning.empty())
    ShowNotice(session, scaleWarning, ScaleNoticeMilliseconds);
  ShowFirstFrame(session, !recover);
  ports.window.FlushFrame();

  RunLoop(session, ports.window);
  EndSession(session);
  ports.playback.ClosePlayback();
  return 0;
}

}  // namespace

int RunEditor(int argc, char** argv) {
  EditorArguments arguments;
  std::string problem;
  if (!ParseEditorArguments(argc, argv, arguments, problem)) {
    return ReportUsageError(ProgramCommandLine(), problem);
  }
  LetWakeupsToClosedWindowsPass();
  int status = 0;
  {
    // Large (the engine's buffers), so on the heap; the ports outlive the session that uses them.
    auto ports = std::make_unique<DesktopPorts>();
    auto session = std::make_unique<EditorSession>(KindGenerators());
    status = Run(*session, *ports, arguments);
    session.reset();
    ports->text.Close();
  }
  TTF_Quit();
  SDL_Quit();
  return status;
}

}  // namespace korvane
