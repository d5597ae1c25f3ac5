#include "shell/editor_app.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "descriptions/parameter_values.h"
#include "editor/editor.h"
#include "editor/recovery.h"
#include "generators/generators.h"
#include "shell/clipboard.h"
#include "shell/default_stem.h"
#include "shell/display_density.h"
#include "shell/event_loop.h"
#include "shell/font.h"
#include "shell/keys.h"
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
// The records of one run. They are large (the engine's buffers), so they live on the heap.
struct Session {
  SoundDocument document;
  Engine engine{KindGenerators()};
  Editor editor;
  EditorNotices notices{editor, document};
  SdlWindow window;
  SdlPlayback playback;
  TtfTextRenderer text;
  SdlClipboard clipboard;
  RecoveryFiles recovery;

  ~Session() { CloseRecoveryFiles(recovery); }
};

MouseButton ButtonOf(uint8_t sdlButton) {
  return sdlButton == SDL_BUTTON_RIGHT ? RightButton : LeftButton;
}

bool IsRoutedButton(uint8_t sdlButton) {
  return sdlButton == SDL_BUTTON_LEFT || sdlButton == SDL_BUTTON_RIGHT;
}

void Dispatch(Session& s, const SDL_Event& event) {
  Editor& editor = s.editor;
  // Mouse events carry their position; keys and drops take the pointer's position as it is now.
  int x = 0, y = 0;
  if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_DROPFILE) {
    s.window.PointerPosition(x, y);
  }
  switch (event.type) {
    case SDL_QUIT:
      editor.running = false;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
        EditorPaint(editor);
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
        EditorFocusLost(editor);
      if (event.window.event == SDL_WINDOWEVENT_CLOSE)
        editor.running = false;
      if (event.window.event == SDL_WINDOWEVENT_LEAVE)
        EditorPointerLeft(editor);
      break;
    case SDL_KEYDOWN:
      if (const int key = VirtualKeyFromSdl(event.key.keysym.sym)) {
        EditorKeyDown(editor, s.document, s.engine, key, x, y);
      }
      break;
    case SDL_KEYUP:
      if (const int key = VirtualKeyFromSdl(event.key.keysym.sym))
        EditorKeyUp(editor, key, x, y);
      break;
    case SDL_MOUSEMOTION:
      EditorMove(editor, s.document, s.engine, s.window.ToClient(event.motion.x),
                 s.window.ToClient(event.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (IsRoutedButton(event.button.button)) {
        EditorPress(editor, s.document, s.engine, s.window.ToClient(event.button.x),
                    s.window.ToClient(event.button.y), ButtonOf(event.button.button));
      }
      break;
    case SDL_MOUSEBUTTONUP:
      if (IsRoutedButton(event.button.button)) {
        EditorRelease(editor, s.document, s.engine, s.window.ToClient(event.button.x),
                      s.window.ToClient(event.button.y), ButtonOf(event.button.button));
      }
      break;
    case SDL_DROPFILE:
      if (event.drop.file != nullptr) {
        const std::string path = event.drop.file;
        SDL_free(event.drop.file);
        EditorDrop(editor, s.document, path, x, y);
      }
      break;
    default:
      break;
  }
}

// Without a state directory the editor runs on without recovery files.
void OpenRecovery(Session& s) {
  OpenRecoveryFiles(s.recovery, RecoveryDirectory(std::getenv("XDG_STATE_HOME"), std::getenv("HOME")),
                    RecoveryProcessName());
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

int Run(Session& s, const EditorArguments& arguments) {
  OpenRecovery(s);
  const bool recover = arguments.recover;
  if (recover && s.recovery.left.empty()) {
    const std::string where = s.recovery.directory.empty() ? "no state directory" : s.recovery.directory;
    std::fprintf(stderr, "korvane: no unsaved work to recover (%s)\n", where.c_str());
    return NothingToRecoverStatus;
  }

  WorkArea area;
  if (!ReadWorkArea(area))
    return Fail(std::string("the display cannot be read: ") + SDL_GetError());
  std::string warning;
  const int scale =
      ChooseScale(arguments.scale, std::getenv("KORVANE_SCALE"), ReadDisplayDpi(), area, warning);
  if (!warning.empty())
    std::fprintf(stderr, "korvane: %s\n", warning.c_str());
  const Layout layout = ScaledLayout(area, scale);
  std::string failure;
  if (!s.window.Create(area, layout, scale, failure))
    return Fail(failure);
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);

  const std::string fontFile = FindFontFile(WindowFontFamily);
  if (fontFile.empty())
    return Fail(std::string("no font matches ") + WindowFontFamily);
  if (!s.text.Open(fontFile, WindowFontCellHeight, failure))
    return Fail(failure);
  SpriteSheets sheets;
  if (!LoadSpriteSheets(sheets, failure))
    return Fail(failure);

  s.document.stem = DefaultStem();
  s.document.notices = &s.notices;
  s.engine.notices = &s.notices;
  // No device, no sound: everything else works the same.
  s.playback.OpenPlayback(s.engine.pcmBuffer.data(), PlaybackBytes);
  StartEditor(s.editor, layout, std::move(sheets), s.text, s.window, s.playback, s.document);
  s.window.SetIcon(s.editor.sheets.windowIcon);

  s.editor.clipboard = &s.clipboard;
  s.editor.overlays.describeValue = DescribeParameterValue;
  s.editor.recovery = &s.recovery;
  if (recover) {
    RestoreRecovery(s.editor, s.document, true);
  } else if (!arguments.file.empty()) {
    LoadCommandLineFile(s.editor, s.document, arguments.file);
  }

  DrawTitleButtons(s.editor);
  s.window.Show();
  RedrawFrame(s.editor, s.document);
  PresentFrame(s.editor);
  if (!recover)
    OfferRecovery(s.editor);
  s.window.FlushFrame();

  // Asleep until something happens; every event that waits is handled as it would be alone, and the
  // frame reaches the screen once they all are, so a burst of pointer movements never queues behind
  // uploads of frames no one would see. The loop also wakes when a timer of the editor is due.
  const auto dispatch = [&s](const SDL_Event& event) { Dispatch(s, event); };
  const auto running = [&s] { return s.editor.running; };
  while (s.editor.running) {
    HandleEventBatch(dispatch, running, MillisecondsToNextTimer(s.editor));
    RunDueTimers(s.editor, s.document, s.engine);
    s.window.FlushFrame();
  }

  QuitRecovery(s.editor, s.document);
  s.playback.ClosePlayback();
  return 0;
}

}  // namespace

int RunEditor(int argc, char** argv) {
  EditorArguments arguments;
  std::string problem;
  if (!ParseEditorArguments(argc, argv, arguments, problem)) {
    std::fprintf(stderr, "korvane: %s; see korvane --help\n", problem.c_str());
    return 1;
  }
  LetWakeupsToClosedWindowsPass();
  if (SDL_Init(SDL_INIT_VIDEO) != 0)
    return Fail(std::string("the display cannot be opened: ") + SDL_GetError());
  ShowFramesWithoutTextures();
  SDL_InitSubSystem(SDL_INIT_AUDIO);  // failing leaves the program without sound
  if (TTF_Init() != 0) {
    SDL_Quit();
    return Fail(std::string("the font renderer cannot start: ") + TTF_GetError());
  }
  int status = 0;
  {
    auto session = std::make_unique<Session>();
    status = Run(*session, arguments);
    session->text.Close();
  }
  TTF_Quit();
  SDL_Quit();
  return status;
}

}  // namespace korvane
