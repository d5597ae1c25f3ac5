// The editor's shell in a browser, in place of SDL: the page's JavaScript (web/page/shell.js) hands
// it pointer, key and drop events through the functions below and shows the frames it presents on a
// canvas; text comes from the canvas' own font, sound from Web Audio, the clipboard's text from the
// page. Files live in the module's memory file system: a dropped file is written under /korvane before
// it is opened, whatever the editor writes there (save, export) the page offers as a download, and the
// recovery files' directory is kept in the page's localStorage. So Open (Ctrl+O) lists what was
// dropped, saved and exported in /korvane and the presets, and Save As (Ctrl+Shift+S) writes there,
// which the page offers as a download.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "descriptions/parameter_values.h"
#include "editor/session.h"
#include "engine/render_path.h"
#include "generators/generators.h"

namespace korvane {

namespace {

constexpr const char* NewDocumentStem = "/korvane/new";
constexpr const char* RecoveryDirectoryPath = "/state/korvane";         // the page mirrors it to localStorage
constexpr const char* SettingsFilePath = "/state/korvane/editor.conf";  // so it lives there too

// [SECTION] What the page does for the shell

// The page's JavaScript, kept as written (it is not C++).
// clang-format off
// The frame is copied to the canvas when the browser next paints.
EM_JS(void, PageShowFrame, (const Colour* pixels, int width, int height), {
  Module.korvanePage.showFrame(pixels, width, height);
})
EM_JS(void, PagePlay, (const int16_t* samples, int count), { Module.korvanePage.play(samples, count); })
EM_JS(void, PageStop, (), { Module.korvanePage.stop(); })
EM_JS(int, PageHeardSample, (), { return Module.korvanePage.heardSample(); })
EM_JS(void, PageCapturePointer, (int captured), { Module.korvanePage.capturePointer(captured != 0); })
// Draws the text in white on transparent with the page's monospace font into coverage (width × height
// bytes, 0 … 255) and returns the width it took, at most width.
EM_JS(int, PageTextCoverage, (const char* text, uint8_t* coverage, int width, int height), {
  return Module.korvanePage.textCoverage(UTF8ToString(text), coverage, width, height);
})
EM_JS(void, PageSetClipboard, (const char* text), { Module.korvanePage.setClipboard(UTF8ToString(text)); })
// The clipboard's text as the page last knew it, in memory of malloc's that the caller frees.
EM_JS(char*, PageClipboardText, (), {
  const text = Module.korvanePage.clipboard();
  const bytes = lengthBytesUTF8(text) + 1;
  const copy = _malloc(bytes);
  stringToUTF8(text, copy, bytes);
  return copy;
})
// clang-format on

class PageWindow final : public WindowPort {
 public:
  void ShowFrame(const Surface& screen) override {
    PageShowFrame(screen.pixels.data(), screen.width, screen.height);
  }
  void CaptureMouse(bool captured) override { PageCapturePointer(captured ? 1 : 0); }
  // The page cannot be held: the browser paints only after the handler returns. The frame is
  // already on its way; the flash of a key is not seen.
  void Pause(int /*milliseconds*/) override {}
};

class PageClipboard final : public ClipboardPort {
 public:
  void SetText(const std::string& text) override { PageSetClipboard(text.c_str()); }
  std::string Text() override {
    char* text = PageClipboardText();
    std::string copy = text != nullptr ? text : "";
    std::free(text);
    return copy;
  }
};

class PagePlayback final : public PlaybackDevice {
 public:
  explicit PagePlayback(const int16_t* buffer) : buffer_(buffer) {}
  void StartPlayback() override { PagePlay(buffer_, OutputSamples); }
  void StopPlayback() override { PageStop(); }
  int HeardSample() override { return PageHeardSample(); }

 private:
  static constexpr int OutputSamples = 88200;  // two seconds at 44100 Hz: the PcmBuffer's output
  const int16_t* buffer_;
};

// The window's 12-pixel line of text, blended over the surface as the desktop's font renderer does.
class PageText final : public TextRenderer {
 public:
  void DrawText(Surface& surface, int x, int y, const std::string& text, Colour colour,
                int clipWidth) override {
    if (text.empty())
      return;
    const int room = std::min(std::max(0, clipWidth), surface.width - x);
    if (room <= 0)
      return;
    coverage_.assign(static_cast<size_t>(room) * CellHeight, 0);
    const int drawn = PageTextCoverage(text.c_str(), coverage_.data(), room, CellHeight);
    for (int row = std::max(0, y); row < std::min(surface.height, y + CellHeight); ++row) {
      for (int column = std::max(0, x); column < x + drawn; ++column) {
        const int alpha = coverage_[static_cast<size_t>(row - y) * room + (column - x)];
        if (alpha != 0)
          BlendPixel(surface, column, row, colour, alpha);
      }
    }
  }

 private:
  static constexpr int CellHeight = 12;
  std::vector<uint8_t> coverage_;
};

// [SECTION] The session

// The ports the page gives the session; the clock is the steady one.
struct PagePorts {
  PageWindow window;
  PagePlayback playback;
  PageText text;
  PageClipboard clipboard;
  ClockPort clock;

  explicit PagePorts(const int16_t* output) : playback(output) {}
  EditorPorts Ports() { return {&window, &clock, &playback, &clipboard, &text}; }
};

// The one editor the page runs, and its ports. The session is large (the engine's buffers), so both
// live on the heap.
std::unique_ptr<EditorSession> session;
std::unique_ptr<PagePorts> ports;

MouseButton ButtonOf(int button) {
  return button == 2 ? RightButton : LeftButton;
}

}  // namespace

}  // namespace korvane

using korvane::session;

extern "C" {

// Starts the editor for a work area of the given size (the page's viewport) and draws the first
// frame. Returns 0, or 1 when the artwork cannot be read.
EMSCRIPTEN_KEEPALIVE int korvane_page_start(int workWidth, int workHeight) {
  using namespace korvane;
  session = std::make_unique<EditorSession>(KindGenerators());
  ports = std::make_unique<PagePorts>(session->engine.pcmBuffer.data());
  // The caller's thread alone: WebAssembly here has no shared memory. The bytes are those of any
  // thread count.
  FastPathOptions options;
  options.threads = 1;
  UseFastPath(session->engine, options);
  SpriteSheets sheets;
  std::string failure;
  if (!LoadSpriteSheets(sheets, failure))
    return 1;
  // Without the directory the editor runs on without recovery files.
  OpenRecoveryStore(*session, RecoveryDirectoryPath);
  SessionStart start;
  start.layout = ComputeLayout(workWidth, workHeight);
  start.stem = NewDocumentStem;
  start.describeValue = DescribeParameterValue;
  start.unitsValue = ShortParameterValue;
  start.unitsHeading = ParameterHeading;
  start.settingsFile = SettingsFilePath;
  StartSession(*session, ports->Ports(), start, std::move(sheets));
  ShowFirstFrame(*session, true);
  return 0;
}

// The page closes, or the editor did: the recovery file goes when every change is saved.
EMSCRIPTEN_KEEPALIVE void korvane_page_quit() {
  korvane::EndSession(*session);
}

// Milliseconds until the editor's next timer is due, −1 when none is set.
EMSCRIPTEN_KEEPALIVE int korvane_page_next_timer() {
  return korvane::MillisecondsToNextTimer(*session);
}
EMSCRIPTEN_KEEPALIVE void korvane_page_run_timers() {
  korvane::RunDueTimers(*session);
}

EMSCRIPTEN_KEEPALIVE int korvane_page_width() {
  return session->view.layout.clientWidth;
}
EMSCRIPTEN_KEEPALIVE int korvane_page_height() {
  return session->view.layout.clientHeight;
}
// 0 once the editor's close button has ended it.
EMSCRIPTEN_KEEPALIVE int korvane_page_running() {
  return session->running ? 1 : 0;
}

// Opens a file of the memory file system, or a preset by name, as the command line's argument does.
EMSCRIPTEN_KEEPALIVE void korvane_page_open(const char* argument) {
  korvane::LoadCommandLineFile(*session, argument);
}

// button: 0 left, 2 right (the DOM's numbering).
EMSCRIPTEN_KEEPALIVE void korvane_page_press(int x, int y, int button) {
  EditorPress(*session, x, y, korvane::ButtonOf(button));
}
EMSCRIPTEN_KEEPALIVE void korvane_page_release(int x, int y, int button) {
  EditorRelease(*session, x, y, korvane::ButtonOf(button));
}
EMSCRIPTEN_KEEPALIVE void korvane_page_move(int x, int y) {
  EditorMove(*session, x, y);
}
// virtualKey: the Windows virtual-key number the page mapped the key to.
EMSCRIPTEN_KEEPALIVE void korvane_page_key_down(int virtualKey, int x, int y) {
  EditorKeyDown(*session, virtualKey, x, y);
}
EMSCRIPTEN_KEEPALIVE void korvane_page_key_up(int virtualKey, int x, int y) {
  EditorKeyUp(*session, virtualKey, x, y);
}
// Text the key typed, as UTF-8.
EMSCRIPTEN_KEEPALIVE void korvane_page_text(const char* text) {
  EditorTextInput(*session, text);
}
EMSCRIPTEN_KEEPALIVE void korvane_page_drop(const char* path, int x, int y) {
  EditorDrop(*session, path, x, y);
}
EMSCRIPTEN_KEEPALIVE void korvane_page_focus_lost() {
  EditorFocusLost(*session);
}
EMSCRIPTEN_KEEPALIVE void korvane_page_paint() {
  EditorPaint(*session);
}

}  // extern "C"
