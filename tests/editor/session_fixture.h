// Whole editors, as many as a test needs, each with its own document, engine and window, sharing one
// clipboard as windows on one desktop do, driven only through the editor's input interface. Their
// window's clock stands still until the test moves it (Advance), which also runs the timers then due.
// The window is the 880 × 640 one of a 1024 × 768 desktop (ContentX 40, panel at 350).
#pragma once

#include <unistd.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/parameter_file.h"
#include "editor_fixture.h"
#include "generators/generators.h"

namespace korvane::testing {

struct ClockedWindow final : WindowPort, ClockPort {
  void ShowFrame(const Surface& screen) override {
    shown = screen;
    ++frames;
  }
  // What is put on the screen while the window's thread is held.
  void FlushFrame() override { flushed.push_back(shown); }
  void Pause(int /*milliseconds*/) override {}
  int64_t NowMilliseconds() override { return now; }
  Surface shown;
  int frames = 0;
  std::vector<Surface> flushed;
  int64_t now = 1000;
};

struct SharedClipboard final : ClipboardPort {
  void SetText(const std::string& value) override { text = value; }
  std::string Text() override { return text; }
  std::string text;
};

// Client coordinates of the controls the tests use.
constexpr int ContentX = 40, PanelTop = 350;
constexpr int SaveButtonX = ContentX + 709 + 22, FileButtonY = 34 + 15;
// Slider column i: its track's middle, and the pointer row of a value (200 − value / 1000 rows down).
inline int SliderX(int column) {
  return ContentX + 60 + 50 * column + 12;
}
inline int SliderY(int32_t value) {
  return PanelTop + 41 + 200 - value / 1000;
}
inline int GlyphY() {
  return PanelTop + 8 + 12;
}
// The middle of where a control takes the pointer, where the session has it now.
inline Point Centre(const EditorSession& session, ControlId id) {
  const Rect r = PlaceOf(session, id).reach;
  return {r.x + r.width / 2, r.y + r.height / 2};
}

class TestEditor {
 public:
  explicit TestEditor(SharedClipboard& clipboard) {
    SpriteSheets sheets;
    std::string failure;
    EXPECT_TRUE(LoadSpriteSheets(sheets, failure)) << failure;
    const EditorPorts ports{&window, &window, &playback, &clipboard, &text};
    SessionStart start;
    start.layout = ComputeLayout(1024, 768);
    // Each command alone: what play on change adds is tested on its own (play_on_change_test.cpp).
    SetSettingOn(session.settings, PlayOnChangeSetting, false);
    StartSession(session, ports, start, std::move(sheets));
  }

  // An element as the palette drop makes it, drawn on the canvas, and the start of the history.
  int Add(int kind, int canvasX, int canvasY) {
    AddElement(document, kind, canvasX, canvasY);
    const int slot = document.count - 1;
    if (kind != Sample)
      ApplyKindDefaults(document, slot);
    ComposeCanvas(session);
    DrawParameterPanel(session);
    RedrawFrame(session);
    StartHistory(session);
    return slot;
  }

  void Press(int x, int y, MouseButton button = LeftButton) {
    EditorPress(session, x, y, button);
    lastX = x;
    lastY = y;
  }
  // In steps of at most 4 pixels, as a hand moves.
  void MoveTo(int x, int y) {
    const int steps = std::max(1, (std::max(std::abs(x - lastX), std::abs(y - lastY)) + 3) / 4);
    const int fromX = lastX, fromY = lastY;
    for (int i = 1; i <= steps; ++i)
      EditorMove(session, fromX + (x - fromX) * i / steps, fromY + (y - fromY) * i / steps);
    lastX = x;
    lastY = y;
  }
  void Release(MouseButton button = LeftButton) { EditorRelease(session, lastX, lastY, button); }
  void Drag(int fromX, int fromY, int toX, int toY, MouseButton button = LeftButton) {
    Press(fromX, fromY, button);
    MoveTo(toX, toY);
    Release(button);
  }
  void Click(int x, int y, MouseButton button = LeftButton) {
    Press(x, y, button);
    Release(button);
  }
  void ClickCanvas(int cx, int cy, MouseButton button = LeftButton) {
    Click(ContentX + cx, CanvasTop + cy, button);
  }

  void KeyDown(int key) { EditorKeyDown(session, key, lastX, lastY); }
  void KeyUp(int key) { EditorKeyUp(session, key, lastX, lastY); }
  void Key(int key) {
    KeyDown(key);
    KeyUp(key);
  }
  // The key with the modifiers held around it.
  void Chord(std::initializer_list<int> modifiers, int key) {
    for (int modifier : modifiers)
      KeyDown(modifier);
    Key(key);
    for (int modifier : modifiers)
      KeyUp(modifier);
  }
  void Undo() { Chord({keys::Ctrl}, keys::Z); }
  void Redo() { Chord({keys::Ctrl}, keys::Y); }
  void Drop(const std::string& path, int x, int y) { EditorDrop(session, path, x, y); }

  // The clock moves on; the timers due by then run.
  void Advance(int milliseconds) {
    window.now += milliseconds;
    RunDueTimers(session);
  }

  // What a save would write, and the name it would write it under.
  std::vector<uint8_t> Saved() const { return ParameterFileBytes(document); }
  std::string Notice() const {
    const TitleState& title = session.view.title;
    return title.noticeShown ? title.notice : "";
  }

  ClockedWindow window;
  CountingPlayback playback;
  BoxText text;
  EditorSession session{KindGenerators()};
  SoundDocument& document = session.document;
  Engine& engine = session.engine;
  int lastX = 0, lastY = 0;
};

// A test with a directory of its own and one editor (more on request).
class SessionTest : public ::testing::Test {
 public:
  void SetUp() override {
    directory = std::filesystem::temp_directory_path() /
                ("korvane-session-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    a = NewSession();
  }
  void TearDown() override { std::filesystem::remove_all(directory); }

  std::unique_ptr<TestEditor> NewSession() {
    auto editor = std::make_unique<TestEditor>(clipboard);
    editor->document.stem = (directory / "new").string();
    StartHistory(editor->session);
    return editor;
  }

  // A parameter file of the given elements (kind, start, canvas y), written into the directory.
  std::string WriteFile(const std::string& name, std::initializer_list<std::array<int, 3>> elements) {
    SoundDocument file;
    for (const auto& e : elements) {
      AddElement(file, e[0], e[1], e[2]);
      ApplyKindDefaults(file, file.count - 1);
    }
    const std::string path = (directory / name).string();
    EXPECT_EQ(WriteParameterFile(file, path), SaveResult::Written);
    return path;
  }
  std::string Path(const std::string& name) const { return (directory / name).string(); }
  // A WAV file of the readers' fuzz corpus: "24bit-extensible-44100.wav" …
  static std::string Corpus(const std::string& name) {
    return std::string(KORVANE_FUZZ_CORPUS) + "/wav_import/" + name;
  }

  SharedClipboard clipboard;
  std::filesystem::path directory;
  std::unique_ptr<TestEditor> a;
};

}  // namespace korvane::testing
