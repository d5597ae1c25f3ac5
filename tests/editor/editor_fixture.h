// An editor session on a fresh document and engine, with the real artwork, a window that keeps what it
// was shown and a playback device that counts what it was asked to do.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/canvas.h"
#include "editor/commands.h"
#include "editor/frame.h"
#include "editor/notices.h"
#include "editor/panel.h"
#include "editor/session.h"
#include "generators/generators.h"

namespace korvane::testing {

// The window's clock stands still until a test moves it.
struct RecordingWindow final : WindowPort, ClockPort {
  void ShowFrame(const Surface& screen) override {
    shown = screen;
    ++frames;
  }
  void Minimise() override { ++minimised; }
  void Restore() override { ++restored; }
  int64_t NowMilliseconds() override { return now; }
  Surface shown;
  int frames = 0, minimised = 0, restored = 0;
  int64_t now = 0;
};

struct CountingPlayback final : PlaybackDevice {
  void StartPlayback() override { calls += "start "; }
  void StopPlayback() override { calls += "stop "; }
  int HeardSample() override { return heard; }
  std::string calls;
  int heard = -1;  // what the device says is being heard
};

// Text is drawn as a filled box one pixel per byte wide, so tests can see where it went.
struct BoxText final : TextRenderer {
  void DrawText(Surface& surface, int x, int y, const std::string& text, Colour colour,
                int clipWidth) override {
    const int width = std::min(static_cast<int>(text.size()), clipWidth);
    FillBox(surface, x, y, width, 12, colour);
    lastText = text;
  }
  int MeasureText(const std::string& text) override { return static_cast<int>(text.size()); }
  std::string lastText;
};

// A session whose editor starts again from nothing, keeping its document and engine.
inline void RestartEditor(EditorSession& session, const EditorPorts& ports, const Layout& layout,
                          SpriteSheets sheets) {
  session.view = EditorView{};
  session.input = EditorInput{};
  session.interaction = Interaction{};
  session.overlays = Overlays{};
  session.timers = TimerState{};
  session.history = DocumentHistory{};
  session.hasPlayed = false;
  session.openBatches = 0;
  // Each command alone: what play on change adds is tested on its own (play_on_change_test.cpp).
  SetSettingOn(session.settings, PlayOnChangeSetting, false);
  SessionStart start;
  start.layout = layout;
  StartSession(session, ports, start, std::move(sheets));
}

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(ComputeLayout(1024, 768)); }

  void Start(const Layout& layout) {
    SpriteSheets sheets;
    std::string failure;
    ASSERT_TRUE(LoadSpriteSheets(sheets, failure)) << failure;
    RestartEditor(session, Ports(), layout, std::move(sheets));
  }
  EditorPorts Ports() { return {&window, &window, &playback, nullptr, &text}; }

  // An element as the palette drop makes it, at canvas point (x, y).
  int Add(int kind, int x, int y) {
    AddElement(document, kind, x, y);
    return document.count - 1;
  }

  // The timers whose moment has come on the window's clock run, as the shell's loop runs them.
  void RunTimers() { RunDueTimers(session); }

  Colour BackAt(int x, int y) const { return GetPixel(session.view.backBuffer, x, y); }
  Colour CanvasAt(int x, int y) const { return GetPixel(session.view.canvasBuffer, x, y); }

  RecordingWindow window;
  CountingPlayback playback;
  BoxText text;
  EditorSession session{KindGenerators()};
  SoundDocument& document = session.document;
  Engine& engine = session.engine;
};

}  // namespace korvane::testing
