// The real program on a virtual display, driven by real pointer and key events: a slider drag undone and
// redone, a deletion undone, a killed editor's work restored in the next one, elements copied from one
// window and pasted into another. Every file it saves is read back with the sound core. The display is
// 1024 × 768, and every wait is for what the screen or the file system shows.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "document/kinds.h"
#include "document/parameter_file.h"
#include "generators/generators.h"
#include "presets/preset_library.h"
#include "program_session.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

constexpr int WindowX = 54, WindowY = 48, ContentX = 40, PanelTop = 350;

std::string ScreenPoint(int clientX, int clientY) {
  return std::to_string(WindowX + clientX) + " " + std::to_string(WindowY + clientY);
}

// Waits until the client pixel shows (or, with showing false, no longer shows) the colour; the session
// fails with the status otherwise.
std::string AwaitPixel(int x, int y, const std::string& hex, bool showing, int failureStatus) {
  return std::string("wait_until ") + (showing ? "shows " : "shows_not ") + ScreenPoint(x, y) + " " + hex +
         " || exit " + std::to_string(failureStatus) + "\n";
}

// Starts the program (with its arguments) into $pid, waits for its window and first frame, and gives
// it the keyboard.
std::string Start(const std::string& arguments, const std::string& log) {
  return "\"$KORVANE\" " + arguments + " > " + log + ".out 2> " + log +
         ".err &\n"
         "pid=$!\n"
         // This program's window, not one another program already shows.
         "wait_until window_shown || { kill $pid 2>/dev/null; exit 10; }\n"
         "wait_until shows 700 57 404040 || { kill $pid; exit 10; }\n"
         "wait_until focus_window || { kill $pid; exit 14; }\n";
}

// Keys reach the editor: F1 shows the help screen's face over the palette's box, and another key
// closes it again. Every key after it is the editor's.
std::string AwaitKeys() {
  return "xdotool key F1\n" + AwaitPixel(440, 38, "303030", true, 15) + "xdotool key Escape\n" +
         AwaitPixel(440, 38, "202020", true, 16);
}

// A left-button drag in steps of 4 pixels, as a hand moves.
std::string Drag(int fromX, int fromY, int toX, int toY) {
  std::string script = "xdotool mousemove --sync " + ScreenPoint(fromX, fromY) + " mousedown 1\n";
  const int steps = std::max(std::abs(toX - fromX), std::abs(toY - fromY)) / 4 + 1;
  for (int i = 1; i <= steps; ++i) {
    script += "xdotool mousemove --sync " +
              ScreenPoint(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps) + "\n";
  }
  return script + "xdotool mouseup 1\n";
}

// Moved to from a pixel beside it: a synchronous move onto the pointer's own place waits for nothing.
// The program takes the events in their order, so what follows acts after the click.
std::string Click(int x, int y) {
  return "xdotool mousemove " + ScreenPoint(x + 1, y) + "\nxdotool mousemove --sync " + ScreenPoint(x, y) +
         " click 1\n";
}

std::string Key(const std::string& keys) {
  return "xdotool key " + keys + "\n";
}

// "PloF", then a copy of what it wrote (the writer puts a file in place only once it is whole).
std::string SaveInto(const std::string& file, const std::string& copy) {
  return "rm -f " + file + "\n" + Click(ContentX + 709 + 22, 34 + 15) + "wait_until has_bytes " + file +
         " || exit 17\ncp " + file + " " + copy + "\n";
}

// The close button, then the program's end.
const char* const CloseAndWait = R"script(
xdotool mousemove 921 57
xdotool mousemove --sync 920 57 click 1
wait_until ended $pid || { kill $pid; exit 11; }
wait $pid
)script";

class DocumentStateEndToEndTest : public ProgramSessionTest {
 protected:
  DocumentStateEndToEndTest() : ProgramSessionTest("state") {}
  void SetUp() override {
    ProgramSessionTest::SetUp();
    fs::create_directories(directory / "state");
    program = CopyProgramInto(directory);
  }

  // Runs the script on a virtual display of its own.
  int RunSession(const std::string& body) {
    return ProgramSessionTest::RunSession("1024x768x24",
                                          "XDG_STATE_HOME='" + (directory / "state").string() +
                                              "' SDL_AUDIODRIVER=dummy KORVANE='" + program.string() + "'",
                                          body);
  }

  std::string Log() const { return Read("session.log") + Read("first.err") + Read("second.err"); }

  SoundDocument Load(const std::string& name) const {
    SoundDocument document;
    EXPECT_EQ(LoadParameterFile(document, (directory / name).string(), LoadMode::Replace), LoadResult::Loaded)
        << name;
    return document;
  }

  fs::path program;
};

// A Swing at start 100, row 125: its block lies at canvas x 100 … 243, rows 120 … 129.
void WriteSwing(const fs::path& path) {
  SoundDocument document;
  AddElement(document, Swing, 100, 120);
  ApplyKindDefaults(document, 0);
  ASSERT_EQ(WriteParameterFile(document, path.string()), SaveResult::Written);
}

TEST_F(DocumentStateEndToEndTest, ASliderDragAndADeletionAreUndoneAndRedone) {
  WriteSwing(directory / "sword.krva");
  fs::copy_file(directory / "sword.krva", directory / "loaded.krva");
  const int sliderX = ContentX + 60 + 50 * 3 + 12;
  const std::string script = Start("sword.krva", "first") + AwaitKeys() +
                             Drag(sliderX, PanelTop + 41 + 90, sliderX, PanelTop + 41 + 30) + Key("ctrl+z") +
                             SaveInto("sword.krva", "undone.krva") + Key("ctrl+y") +
                             SaveInto("sword.krva", "redone.krva") + Click(ContentX + 150, 70 + 125) +
                             Key("Delete") + AwaitPixel(ContentX + 150, 70 + 125, "000000", true, 20) +
                             "import -window root -depth 8 deleted.rgb\n" + Key("ctrl+z") +
                             SaveInto("sword.krva", "restored.krva") + CloseAndWait;
  ASSERT_EQ(RunSession(script), 0) << Log();

  EXPECT_EQ(Read("undone.krva"), Read("loaded.krva"));
  const SoundDocument loaded = Load("loaded.krva"), redone = Load("redone.krva");
  ASSERT_EQ(redone.count, 1);
  ElementParams expected = loaded.elements[0].params;
  expected[3] = 170000;  // the row the drag let go at: (200 − 30) · 1000
  EXPECT_EQ(redone.elements[0].params, expected);
  EXPECT_EQ(redone.elements[0].start, loaded.elements[0].start);
  EXPECT_EQ(redone.elements[0].length, loaded.elements[0].length);
  // The block was gone from the canvas before the undo brought it back.
  const std::string deleted = Read("deleted.rgb");
  ASSERT_EQ(deleted.size(), 3u * 1024 * 768);
  const size_t block = 3 * (static_cast<size_t>(WindowY + 70 + 125) * 1024 + WindowX + ContentX + 150);
  EXPECT_EQ(deleted.substr(block, 3), std::string(3, '\0'));
  EXPECT_EQ(Read("restored.krva"), Read("redone.krva"));
  EXPECT_TRUE(fs::is_empty(directory / "state" / "korvane")) << "saved work leaves no recovery file";
}

TEST_F(DocumentStateEndToEndTest, AKilledEditorsWorkIsRestoredInTheNextOne) {
  // Swing's icon is the first of the palette; it is let go at canvas point (300, 120).
  const std::string dropSwing = Drag(ContentX + 60 + 14, 40 + 12, ContentX + 300, 70 + 120);
  // The offer: light text in the strip where a fresh editor shows none. It shows for a few seconds
  // from the next editor's first frame, so the screen is watched from before that editor starts.
  const std::string strip = "370x12+" + std::to_string(WindowX + 230) + "+" + std::to_string(WindowY + 4);
  const std::string offerShown =
      "offer_shown() {\n"
      "  import -window root -depth 8 rgb:offer-try.rgb 2>/dev/null || return 1\n"
      "  [ \"$(convert -size 1024x768 -depth 8 rgb:offer-try.rgb -crop " +
      strip +
      " -depth 8 rgb:- | od -An -v -tu1 -w3 | awk '$1 > 160 {n++} END {print n+0}')\" -gt 200 ] &&\n"
      "    mv offer-try.rgb offered.rgb\n"
      "}\n";
  const std::string script = offerShown + Start("", "first") + dropSwing +
                             // The work kept a moment after the drop, through the writer.
                             "recovery_kept() { has_bytes \"$(ls state/korvane/recovery-*.krva 2>/dev/null | "
                             "head -1)\"; }\n"
                             "wait_until recovery_kept || exit 20\n"
                             "cp state/korvane/recovery-*.krva left.krva\n"
                             "kill -9 $pid\nwait $pid 2>/dev/null\n"
                             "wait_until offer_shown &\n"
                             "watch=$!\n" +
                             // The next editor offers the work in its title strip.
                             Start("", "second") + "wait $watch || exit 21\n" + AwaitKeys() +
                             Key("ctrl+shift+r") + SaveInto("new.krva", "restored.krva") + CloseAndWait +
                             // Every change saved, nothing is left to recover.
                             "\"$KORVANE\" --recover > third.out 2> third.err; echo $? > third.status\n";
  ASSERT_EQ(RunSession(script), 0) << Log();

  const SoundDocument restored = Load("restored.krva");
  ASSERT_EQ(restored.count, 1);
  EXPECT_EQ(restored.elements[0].kind, Swing);
  EXPECT_EQ(restored.elements[0].start, 300);
  EXPECT_EQ(Read("restored.krva"), Read("left.krva").substr(0, Read("restored.krva").size()));
  // Text in the strip where a fresh editor shows none: the offer.
  const std::string offered = Read("offered.rgb");
  ASSERT_EQ(offered.size(), 3u * 1024 * 768);
  int light = 0;
  for (int y = WindowY + 4; y < WindowY + 16; ++y) {
    for (int x = WindowX + 230; x < WindowX + 600; ++x)
      light += static_cast<uint8_t>(offered[3 * (y * 1024 + x)]) > 0xA0;
  }
  EXPECT_GT(light, 200);
  EXPECT_EQ(Read("third.status"), "2\n");
  EXPECT_NE(Read("third.err").find("no unsaved work to recover"), std::string::npos) << Read("third.err");
}

TEST_F(DocumentStateEndToEndTest, ElementsCopiedInOneWindowArePastedIntoAnother) {
  fs::create_directories(directory / "other");
  CopyProgramInto(directory / "other");
  WriteSwing(directory / "sword.krva");
  // The second window opens over the first: its empty canvas hides the first one's block, and the
  // pasted block appears there.
  const int blockX = ContentX + 150, blockY = 70 + 125;
  const std::string script = Start("sword.krva", "first") + AwaitKeys() + Click(blockX, blockY) +
                             Key("ctrl+c") + "first=$pid\nKORVANE=other/korvane\n" + Start("", "second") +
                             AwaitPixel(blockX, blockY, "000000", true, 20) + AwaitKeys() + Key("ctrl+v") +
                             AwaitPixel(blockX, blockY, "000000", false, 21) +
                             SaveInto("new.krva", "pasted.krva") + CloseAndWait + "pid=$first\n" +
                             CloseAndWait;
  ASSERT_EQ(RunSession(script), 0) << Log();
  // Untitled work lands in the working directory, never beside the program, though its folder is
  // writable.
  EXPECT_FALSE(fs::exists(directory / "other" / "new.krva"));
  const SoundDocument sword = Load("sword.krva"), pasted = Load("pasted.krva");
  ASSERT_EQ(pasted.count, 1);
  EXPECT_EQ(pasted.elements[0].kind, Swing);
  EXPECT_EQ(pasted.elements[0].start, sword.elements[0].start);
  EXPECT_EQ(pasted.elements[0].params, sword.elements[0].params);
}

// Ctrl+O, its way to the presets, Down (which plays the next preset) and Enter open a preset; Ctrl+Shift+S
// with a name typed writes that file.
TEST_F(DocumentStateEndToEndTest, APresetOpenedFromTheKeyboardIsSavedUnderATypedName) {
  // Over the canvas, where it is black without a list.
  const int listX = 440, listY = 200;
  const std::string erase = "xdotool key" + [] {
    std::string keys;
    for (int i = 0; i < 20; ++i)
      keys += " BackSpace";
    return keys;
  }() + "\n";
  const std::string script =
      Start("", "first") + AwaitKeys() + Key("ctrl+o") + AwaitPixel(listX, listY, "303030", true, 20) +
      // The chooser's first row leads to the presets; the second preset is chosen.
      Key("Return") + Key("Down") + Key("Return") + AwaitPixel(listX, listY, "303030", false, 21) +
      Key("ctrl+shift+s") + AwaitPixel(listX, listY, "303030", true, 22) + erase + "xdotool type mine\n" +
      Key("Return") + "wait_until has_bytes mine.krva || exit 23\n" + CloseAndWait;
  ASSERT_EQ(RunSession(script), 0) << Log();
  const PresetLibrary& library = BuiltInPresets();
  const Preset& second = library.presets[1];
  EXPECT_EQ(Read("mine.krva"), std::string(second.bytes.begin(), second.bytes.end()));
}

// korvane NAME where NAME.krva is the user's opens that file, not the preset; Alt+F4 with an unsaved
// change keeps the window until it is asked again; a save leaves the file as the user made it plus
// the edit.
TEST_F(DocumentStateEndToEndTest, ThePresetsNameOpensTheUsersFileAndQuittingUnsavedAsksFirst) {
  WriteSwing(directory / "sword-heavy.krva");
  fs::copy_file(directory / "sword-heavy.krva", directory / "customised.krva");
  const int sliderX = ContentX + 60 + 50 * 3 + 12;
  const std::string edit = Drag(sliderX, PanelTop + 41 + 90, sliderX, PanelTop + 41 + 30);
  // Two Alt+F4 close together quit; polled, so a busy machine's delay between them cannot part them.
  const std::string quitTwice =
      "quit_confirmed() { xdotool key alt+F4 alt+F4 2>/dev/null; sleep 0.2; ended $pid; }\n"
      "wait_until quit_confirmed || { kill $pid; exit 31; }\nwait $pid\n";
  const std::string script = Start("sword-heavy", "first") + AwaitKeys() + edit + Key("alt+F4") +
                             // Still there: the help screen opens and closes after the Alt+F4.
                             AwaitKeys() + "kill -0 $pid || exit 30\n" + quitTwice +
                             "cmp sword-heavy.krva customised.krva || exit 32\n" +
                             Start("sword-heavy", "second") + AwaitKeys() + edit +
                             SaveInto("sword-heavy.krva", "saved.krva") + CloseAndWait;
  ASSERT_EQ(RunSession(script), 0) << Log();
  const SoundDocument customised = Load("customised.krva"), saved = Load("saved.krva");
  ASSERT_EQ(saved.count, 1);
  EXPECT_EQ(saved.elements[0].kind, Swing);
  EXPECT_EQ(saved.elements[0].start, customised.elements[0].start);
  ElementParams expected = customised.elements[0].params;
  expected[3] = 170000;  // the row the drag let go at
  EXPECT_EQ(saved.elements[0].params, expected);
}

}  // namespace
}  // namespace korvane
