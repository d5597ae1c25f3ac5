// An editor on a fresh document and engine, with the real artwork, a window that keeps what it was
// shown and a playback device that counts what it was asked to do.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/editor.h"
#include "generators/generators.h"

namespace korvane::testing {

struct RecordingWindow final : WindowPort {
  void ShowFrame(const Surface& screen) override {
    shown = screen;
    ++frames;
  }
  void Minimise() override { ++minimised; }
  void Restore() override { ++restored; }
  int64_t NowMilliseconds() override { return now; }
  Surface shown;
  int frames = 0, minimised = 0, restored = 0;
  int64_t now = 0;  // the clock stands still until a test moves it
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

class EditorTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(ComputeLayout(1024, 768)); }

  void Start(const Layout& layout) {
    editor = Editor{};
    SpriteSheets sheets;
    std::string failure;
    ASSERT_TRUE(LoadSpriteSheets(sheets, failure)) << failure;
    document.notices = &notices;
    engine.notices = &notices;
    StartEditor(editor, layout, std::move(sheets), text, window, playback, document);
  }

  // An element as the palette drop makes it, at canvas point (x, y).
  int Add(int kind, int x, int y) {
    AddElement(document, kind, x, y);
    return document.count - 1;
  }

  // The timers whose moment has come on the window's clock run, as the shell's loop runs them.
  void RunTimers() { RunDueTimers(editor, document, engine); }

  Colour BackAt(int x, int y) const { return GetPixel(editor.backBuffer, x, y); }
  Colour CanvasAt(int x, int y) const { return GetPixel(editor.canvasBuffer, x, y); }

  SoundDocument document;
  Engine engine{KindGenerators()};
  Editor editor;
  EditorNotices notices{editor, document};
  RecordingWindow window;
  CountingPlayback playback;
  BoxText text;
};

}  // namespace korvane::testing
