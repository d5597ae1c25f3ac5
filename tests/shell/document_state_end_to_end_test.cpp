// The real program on a virtual display, driven by real pointer and key events: a slider drag undone and
// redone, a deletion undone, a killed editor's work restored in the next one, elements copied from one
// window and pasted into another. Every file it saves is read back with the sound core. The display is
// 1024 × 768 and every wait is bounded.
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
#include "program_session.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

constexpr int WindowX = 54, WindowY = 48, ContentX = 40, PanelTop = 350;

#if defined(__SANITIZE_ADDRESS__)
// The display libraries SDL loads leave allocations no code of ours owns; memory errors still stop it.
constexpr const char* SanitizerOptions = "ASAN_OPTIONS=detect_leaks=0 ";
#else
constexpr const char* SanitizerOptions = "";
#endif

std::string ScreenPoint(int clientX, int clientY) {
  return std::to_string(WindowX + clientX) + " " + std::to_string(WindowY + clientY);
}

// Gives the window $wid the keyboard, asked only while it lacks it: every change of focus makes the
// program forget its held modifiers, and SDL takes the focus in a moment after the window system gives
// it, so each request is given that moment.
const char* const FocusWindow =
    "for i in $(seq 1 20); do\n"
    "  [ \"$(xdotool getwindowfocus 2>/dev/null)\" = \"$wid\" ] && break\n"
    "  xdotool windowfocus --sync \"$wid\" 2>/dev/null\n"
    "  sleep 0.3\n"
    "done\n";

// Starts the program (with its arguments) into $pid and waits for its window and first frame.
std::string Start(const std::string& arguments, const std::string& log) {
  return "\"$KORVANE\" " + arguments + " > " + log + ".out 2> " + log +
         ".err &\n"
         "pid=$!\n"
         // This program's window, not one another program already shows.
         "wid=$(timeout 20 xdotool search --sync --all --onlyvisible --pid $pid --name '^Korvane$' | tail "
         "-1)\n"
         "if [ -z \"$wid\" ]; then kill $pid 2>/dev/null; exit 10; fi\n"
         "for i in $(seq 1 50); do\n"
         "  [ \"$(import -window root -depth 8 -crop 1x1+700+57 rgb:- | od -An -tx1 | tr -d ' \\n')\" = "
         "\"404040\" ] && break\n"
         "  sleep 0.1\n"
         "done\n"
         // The keys go to this window.
         + FocusWindow + "sleep 0.3\n";
}

// Waits, for at most about five seconds, until the client pixel shows (or, with showing false, no longer
// shows) the colour; the session fails with the status otherwise.
std::string AwaitPixel(int x, int y, const std::string& hex, bool showing, int failureStatus) {
  const std::string crop = "1x1+" + std::to_string(WindowX + x) + "+" + std::to_string(WindowY + y);
  return "seen=no\nfor i in $(seq 1 50); do\n"
         "  [ \"$(import -window root -depth 8 -crop " +
         crop + " rgb:- | od -An -tx1 | tr -d ' \\n')\" " + (showing ? "=" : "!=") + " \"" + hex +
         "\" ] && { seen=yes; break; }\n"
         "  sleep 0.1\n"
         "done\n"
         "[ $seen = yes ] || exit " +
         std::to_string(failureStatus) + "\n";
}

// A left-button drag in steps of 4 pixels, as a hand moves.
std::string Drag(int fromX, int fromY, int toX, int toY) {
  std::string script = "xdotool mousemove --sync " + ScreenPoint(fromX, fromY) + " mousedown 1\n";
  const int steps = std::max(std::abs(toX - fromX), std::abs(toY - fromY)) / 4 + 1;
  for (int i = 1; i <= steps; ++i) {
    script += "xdotool mousemove --sync " +
              ScreenPoint(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps) + "\n";
  }
  return script + "xdotool mouseup 1\nsleep 0.2\n";
}

// Moved to from a pixel beside it: a synchronous move onto the pointer's own place waits for nothing.
std::string Click(int x, int y) {
  return "xdotool mousemove " + ScreenPoint(x + 1, y) + "\nxdotool mousemove --sync " + ScreenPoint(x, y) +
         " click 1\nsleep 0.2\n";
}

std::string Key(const std::string& keys) {
  return "xdotool key " + keys + "\nsleep 0.2\n";
}

// "PloF", then a copy of what it wrote.
std::string SaveInto(const std::string& file, const std::string& copy) {
  return "rm -f " + file + "\n" + Click(ContentX + 709 + 22, 34 + 15) + "for i in $(seq 1 50); do [ -s " +
         file + " ] && break; sleep 0.1; done\ncp " + file + " " + copy + "\n";
}

// The close button, then the program's end.
const char* const CloseAndWait = R"script(
xdotool mousemove 921 57
xdotool mousemove --sync 920 57 click 1
for i in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then kill $pid; exit 11; fi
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

  // Runs the script on a virtual display of its own. The server picks a free display number itself
  // (-displayfd), so sessions started side by side never race for one.
  int RunSession(const std::string& body) {
    std::ofstream(directory / "session.sh") << "set -u\n" << body;
    std::ofstream(directory / "display.sh")
        << "Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> display.txt 2> xvfb.log &\n"
           "server=$!\n"
           "for i in $(seq 1 100); do [ -s display.txt ] && break; sleep 0.1; done\n"
           "[ -s display.txt ] || { kill $server; exit 12; }\n"
           "DISPLAY=:$(head -1 display.txt) bash session.sh\n"
           "status=$?\n"
           "kill $server\n"
           "wait $server 2>/dev/null\n"
           "exit $status\n";
    std::ostringstream command;
    command << "cd '" << directory.string() << "' && " << SanitizerOptions << "XDG_STATE_HOME='"
            << (directory / "state").string() << "' SDL_AUDIODRIVER=dummy KORVANE='" << program.string()
            << "' timeout 60 bash display.sh > session.log 2>&1";
    const int status = std::system(command.str().c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
  const std::string script = Start("sword.krva", "first") +
                             Drag(sliderX, PanelTop + 41 + 90, sliderX, PanelTop + 41 + 30) + Key("ctrl+z") +
                             SaveInto("sword.krva", "undone.krva") + Key("ctrl+y") +
                             SaveInto("sword.krva", "redone.krva") + Click(ContentX + 150, 70 + 125) +
                             Key("Delete") + "import -window root -depth 8 deleted.rgb\n" + Key("ctrl+z") +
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
  const std::string script = Start("", "first") + dropSwing +
                             "sleep 1\ncp state/korvane/recovery-*.krva left.krva\n" +
                             "kill -9 $pid\nwait $pid 2>/dev/null\n" +
                             // The next editor offers the work in its title strip.
                             Start("", "second") + "import -window root -depth 8 offered.rgb\n" +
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
  const std::string script = Start("sword.krva", "first") + Click(blockX, blockY) + Key("ctrl+c") +
                             "first=$pid\nKORVANE=other/korvane\n" + Start("", "second") +
                             AwaitPixel(blockX, blockY, "000000", true, 20) + Key("ctrl+v") +
                             AwaitPixel(blockX, blockY, "000000", false, 21) +
                             SaveInto("other/new.krva", "pasted.krva") + CloseAndWait + "pid=$first\n" +
                             CloseAndWait;
  ASSERT_EQ(RunSession(script), 0) << Log();
  const SoundDocument sword = Load("sword.krva"), pasted = Load("pasted.krva");
  ASSERT_EQ(pasted.count, 1);
  EXPECT_EQ(pasted.elements[0].kind, Swing);
  EXPECT_EQ(pasted.elements[0].start, sword.elements[0].start);
  EXPECT_EQ(pasted.elements[0].params, sword.elements[0].params);
}

}  // namespace
}  // namespace korvane
