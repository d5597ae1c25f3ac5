// Open, Save As, the preset browser and the recovery list over the canvas, driven by keys and typed
// text as a user drives them; saving never writes over a file the user did not open; quitting with
// unsaved work asks first.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "editor/document_files.h"
#include "editor/file_browser.h"
#include "engine/render.h"
#include "presets/preset_library.h"
#include "session_fixture.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using testing::TestEditor;

constexpr int Escape = 27, Backspace = 8, Up = 38, Down = 40;

class DocumentFilesTest : public testing::SessionTest {
 public:
  static void Type(TestEditor& s, const std::string& text) { EditorTextInput(s.session, text); }
  static std::string Chosen(const TestEditor& s) {
    const FileBrowser& browser = s.session.browser;
    return browser.chosen < 0 ? "" : browser.rows[browser.chosen].label;
  }
  static std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
  }
};

TEST_F(DocumentFilesTest, OpenListsFoldersAndParameterFilesAndOpensTheChosenOne) {
  TestEditor& s = *a;
  WriteFile("b-sword.krva", {{Swing, 100, 50}});
  WriteFile("a-axe.krva", {{Wood, 200, 50}, {Fire, 300, 80}});
  fs::create_directories(directory / "drafts");
  std::ofstream(directory / "notes.txt") << "not a sound";
  WriteFile("drafts/zap.krva", {{Electric, 10, 10}});

  s.Chord({keys::Ctrl}, keys::O);
  ASSERT_TRUE(BrowserOpen(s.session));
  std::vector<std::string> labels;
  for (const BrowserRow& row : s.session.browser.rows)
    labels.push_back(row.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Presets", "../", "drafts/", "a-axe.krva", "b-sword.krva"}));
  EXPECT_NE(s.window.shown.pixels, s.session.view.backBuffer.pixels) << "drawn over the frame";

  // Keys reach the list, not the editor: Down does not play, A types.
  s.Key(Down);
  s.Key(Down);
  s.Key(Down);
  EXPECT_EQ(Chosen(s), "a-axe.krva");
  s.Key(keys::A);
  EXPECT_EQ(s.playback.calls, "");
  s.Key(keys::Enter);
  EXPECT_FALSE(BrowserOpen(s.session));
  EXPECT_EQ(s.document.count, 2);
  EXPECT_EQ(s.document.stem, Path("a-axe"));
  EXPECT_FALSE(HasUnsavedChanges(s.session));
  EXPECT_EQ(s.window.shown.pixels, s.session.view.backBuffer.pixels) << "closed: the frame alone";
  s.Undo();
  EXPECT_EQ(s.document.count, 0) << "an open is one undo step";

  // A typed name picks its row as it is typed; a folder's name goes into it.
  s.Chord({keys::Ctrl}, keys::O);
  Type(s, "dr");
  EXPECT_EQ(Chosen(s), "drafts/");
  Type(s, "afts");
  s.Key(keys::Enter);
  EXPECT_EQ(s.session.browser.folder, Path("drafts"));
  s.Key(Backspace);  // nothing typed: the folder above
  EXPECT_EQ(s.session.browser.folder, directory.string());
  Type(s, "drafts/zap");
  s.Key(keys::Enter);
  EXPECT_EQ(s.document.count, 1);
  EXPECT_EQ(s.document.elements[0].kind, Electric);
}

TEST_F(DocumentFilesTest, ThePresetBrowserPlaysEachChosenPresetAndEnterOpensIt) {
  TestEditor& s = *a;
  s.Add(Swing, 100, 100);
  s.Key(keys::Enter);
  const std::vector<int16_t> played = s.engine.pcmBuffer;
  const std::vector<uint8_t> document = s.Saved();
  s.playback.calls.clear();

  s.Chord({keys::Ctrl, keys::Shift}, keys::O);
  const FileBrowser& browser = s.session.browser;
  ASSERT_EQ(browser.mode, BrowserMode::Presets);
  const PresetLibrary& library = BuiltInPresets();
  EXPECT_EQ(browser.rows[0].kind, RowKind::Heading);
  EXPECT_EQ(browser.rows[0].label, library.categories[0].title);
  EXPECT_EQ(browser.rows.size(), library.categories.size() + library.presets.size());
  EXPECT_EQ(browser.rows[browser.chosen].detail, library.presets[0].description);

  // Down moves to the next preset and plays it; what is played is the preset's render.
  s.Key(Down);
  EXPECT_EQ(s.playback.calls, "stop start ");
  const Preset& second = library.presets[1];
  EXPECT_EQ(Chosen(s), second.name);
  SoundDocument trial;
  ASSERT_EQ(LoadParameterBytes(trial, second.bytes.data(), second.bytes.size(), LoadMode::Replace),
            LoadResult::Loaded);
  Engine engine(KindGenerators());
  RenderAndMix(trial, engine);
  EXPECT_EQ(s.engine.pcmBuffer, engine.pcmBuffer);
  EXPECT_EQ(s.Saved(), document) << "auditions leave the document alone";

  // Esc: the document's own last sound is the last played again, so W exports it.
  s.Key(Escape);
  EXPECT_EQ(s.engine.pcmBuffer, played);
  EXPECT_EQ(s.Saved(), document);

  s.Chord({keys::Ctrl, keys::Shift}, keys::O);
  s.Key(Down);
  s.Key(keys::Enter);
  EXPECT_EQ(ParameterFileBytes(s.document), second.bytes);
  EXPECT_EQ(s.engine.pcmBuffer, engine.pcmBuffer) << "the preset heard is the one opened";
  EXPECT_EQ(s.Notice(), "Opened the preset " + second.name);
}

TEST_F(DocumentFilesTest, SaveAsWritesTheTypedNameAndAsksBeforeReplacingAnotherFile) {
  TestEditor& s = *a;
  s.Add(Magic, 100, 100);
  const std::vector<uint8_t> other = Bytes(WriteFile("taken.krva", {{Wood, 1, 1}}));

  s.Chord({keys::Ctrl, keys::Shift}, keys::S);
  ASSERT_EQ(s.session.browser.mode, BrowserMode::SaveAs);
  EXPECT_EQ(s.session.browser.typed, "new.krva") << "the name it has, to change";
  EXPECT_TRUE(s.playback.calls.empty()) << "Ctrl+Shift+S does not play solo";
  for (int i = 0; i < 9; ++i)
    s.Key(Backspace);
  EXPECT_EQ(s.session.browser.folder, directory.string()) << "a press too many keeps the folder";
  Type(s, "zap-heavy");
  s.Key(keys::Enter);
  EXPECT_FALSE(BrowserOpen(s.session));
  EXPECT_EQ(Bytes(Path("zap-heavy.krva")), s.Saved());
  EXPECT_EQ(s.document.stem, Path("zap-heavy"));
  EXPECT_EQ(s.session.view.title.name, DocumentNameText(Path("zap-heavy")));

  // Another file of the name: the first Enter asks, Esc keeps it; a second Enter replaces it.
  s.Chord({keys::Ctrl, keys::Shift}, keys::S);
  for (int i = 0; i < 14; ++i)
    s.Key(Backspace);
  Type(s, "taken");
  s.Key(keys::Enter);
  EXPECT_TRUE(BrowserOpen(s.session));
  EXPECT_EQ(s.Notice(), "taken.krva exists: Enter again replaces it, Esc keeps it");
  s.Key(Escape);
  EXPECT_EQ(Bytes(Path("taken.krva")), other);
  s.Chord({keys::Ctrl, keys::Shift}, keys::S);
  for (int i = 0; i < 14; ++i)
    s.Key(Backspace);
  Type(s, "taken");
  s.Key(keys::Enter);
  s.Key(keys::Enter);
  EXPECT_EQ(Bytes(Path("taken.krva")), s.Saved());
}

// A composition with no file of its own takes a free name when its own is another file's; one opened
// from its file is saved over it.
TEST_F(DocumentFilesTest, SavingNeverWritesOverAFileTheUserDidNotOpen) {
  TestEditor& s = *a;
  const std::vector<uint8_t> someoneElse = Bytes(WriteFile("new.krva", {{Wood, 5, 5}}));
  WriteFile("new-2.krva", {{Wood, 6, 6}});
  s.Add(Fire, 100, 100);
  s.Click(testing::SaveButtonX, testing::FileButtonY);
  EXPECT_EQ(Bytes(Path("new.krva")), someoneElse);
  EXPECT_EQ(Bytes(Path("new-3.krva")), s.Saved());
  EXPECT_EQ(s.Notice(), "Saved new-3.krva: new.krva is another file, kept as it is");
  // From then on it is the document's own file.
  s.Click(testing::SliderX(2), testing::SliderY(80000));
  s.Click(testing::SaveButtonX, testing::FileButtonY);
  EXPECT_EQ(Bytes(Path("new-3.krva")), s.Saved());

  auto b = NewSession();
  b->Drop(Path("new.krva"), 10, 600);
  b->Click(testing::SliderX(2), testing::SliderY(90000));
  b->Click(testing::SaveButtonX, testing::FileButtonY);
  EXPECT_EQ(Bytes(Path("new.krva")), b->Saved()) << "opened, so the user's own";
}

TEST_F(DocumentFilesTest, TheCommandLineOpensTheFileOfAPresetsNameBeforeThePreset) {
  TestEditor& s = *a;
  const std::string before = fs::current_path().string();
  ASSERT_EQ(::chdir(directory.c_str()), 0);
  const std::vector<uint8_t> customised = Bytes(WriteFile("sword-heavy.krva", {{Swing, 7, 7}}));
  LoadCommandLineFile(s.session, "sword-heavy");
  EXPECT_EQ(s.Saved(), customised);
  EXPECT_EQ(s.Notice(), "Opened sword-heavy.krva from this folder, not the preset");
  s.Click(testing::SliderX(2), testing::SliderY(80000));
  s.Click(testing::SaveButtonX, testing::FileButtonY);
  EXPECT_EQ(Bytes(Path("sword-heavy.krva")), s.Saved()) << "the user's file and their edit";

  // Without such a file the preset opens, and its first save writes NAME.krva.
  auto b = NewSession();
  LoadCommandLineFile(b->session, "axe-swing");
  const Preset* preset = FindPreset(BuiltInPresets(), "axe-swing");
  ASSERT_NE(preset, nullptr);
  EXPECT_EQ(b->Saved(), preset->bytes);
  b->Click(testing::SaveButtonX, testing::FileButtonY);
  EXPECT_EQ(Bytes(Path("axe-swing.krva")), preset->bytes);
  ASSERT_EQ(::chdir(before.c_str()), 0);
}

TEST_F(DocumentFilesTest, QuittingWithUnsavedWorkAsksFirst) {
  TestEditor& s = *a;
  s.Chord({keys::Alt}, keys::F4);
  EXPECT_FALSE(s.session.running) << "nothing unsaved: at once";

  auto b = NewSession();
  b->Add(Swing, 100, 100);
  b->Click(testing::SliderX(2), testing::SliderY(80000));
  b->Chord({keys::Alt}, keys::F4);
  EXPECT_TRUE(b->session.running);
  EXPECT_EQ(b->Notice(), "Unsaved changes: Alt+F4 or the close box again quits, PloF saves");
  EXPECT_NE(b->session.view.title.name.find("new.krva"), std::string::npos);
  EXPECT_TRUE(b->session.view.title.unsavedMark);
  b->Advance(QuitConfirmMilliseconds + 1);
  b->Chord({keys::Alt}, keys::F4);
  EXPECT_TRUE(b->session.running) << "asked again after the moment passed";
  b->Advance(1000);
  b->Click(866, 8);  // the close box
  EXPECT_FALSE(b->session.running);

  auto c = NewSession();
  c->Add(Swing, 100, 100);
  c->Click(testing::SliderX(2), testing::SliderY(80000));
  EditorCloseRequested(c->session);
  EXPECT_TRUE(c->session.running);
  c->Click(testing::SaveButtonX, testing::FileButtonY);
  EXPECT_FALSE(c->session.view.title.unsavedMark);
  EditorCloseRequested(c->session);
  EXPECT_FALSE(c->session.running) << "saved: the close quits";
}

}  // namespace
}  // namespace korvane
