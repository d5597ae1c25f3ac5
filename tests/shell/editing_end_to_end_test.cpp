// A session with the real program on a virtual display, driven by real pointer and key events: a palette
// icon dragged onto the canvas, Enter, W, a click on "PloF". The files it writes must be what the command
// line makes of the same composition. Every wait is bounded; the display is 1024 × 768.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "document/parameter_file.h"
#include "editor/sprites.h"
#include "program_session.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// The window's place on this screen, and the content column's left edge inside it.
constexpr int WindowX = 54, WindowY = 48, ContentX = 40;

#if defined(__SANITIZE_ADDRESS__)
// The display libraries SDL loads leave allocations no code of ours owns; memory errors still stop it.
constexpr const char* SanitizerOptions = "ASAN_OPTIONS=detect_leaks=0 ";
#else
constexpr const char* SanitizerOptions = "";
#endif

std::string ScreenPoint(int clientX, int clientY) {
  return std::to_string(WindowX + clientX) + " " + std::to_string(WindowY + clientY);
}

class EditingEndToEndTest : public ProgramSessionTest {
 protected:
  EditingEndToEndTest() : ProgramSessionTest("editing") {}
  void SetUp() override {
    ProgramSessionTest::SetUp();
    program = CopyProgramInto(directory);
  }

  // Runs the script under xvfb-run in the test's directory, bounded as a whole; returns its status.
  int RunSession(const std::string& body) {
    std::ofstream(directory / "session.sh") << "set -u\n" << body;
    const int firstDisplay = 100 + static_cast<int>((::getpid() + 250) % 500);
    std::ostringstream command;
    command << "cd '" << directory.string() << "' && "
            << SanitizerOptions
            // Recovery files of its own, never the user's.
            << "XDG_STATE_HOME='" << (directory / "state").string() << "' "
            << "SDL_AUDIODRIVER=dummy KORVANE='" << program.string() << "' timeout 25 xvfb-run -a -n "
            << firstDisplay << " -s '-screen 0 1024x768x24' bash session.sh > session.log 2>&1";
    const int status = std::system(command.str().c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Log() const { return Read("session.log") + Read("korvane.err"); }

  fs::path program;
};

TEST_F(EditingEndToEndTest, PaletteDragPlayExportAndSaveMatchTheCommandLineRender) {
  // Swing's icon is the first of the palette; it is let go at canvas point (300, 120).
  const std::string icon = ScreenPoint(ContentX + 20 + 40 + 14, 40 + 12);
  const std::string saveButton = ScreenPoint(ContentX + 709 + 22, 34 + 15);
  std::string carry;
  for (int step = 1; step <= 8; ++step) {
    const int x = ContentX + 74 + (300 - 74) * step / 8, y = 52 + (190 - 52) * step / 8;
    carry += "xdotool mousemove --sync " + ScreenPoint(x, y) + "\n";
  }
  const std::string script =
      "\"$KORVANE\" > korvane.out 2> korvane.err &\n"
      "pid=$!\n"
      // The window, then its first frame: the title strip's grey.
      "wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^Korvane$' | head -1)\n"
      "if [ -z \"$wid\" ]; then kill $pid 2>/dev/null; exit 10; fi\n"
      "for i in $(seq 1 50); do\n"
      "  [ \"$(import -window root -depth 8 -crop 1x1+700+57 rgb:- | od -An -tx1 | tr -d ' \\n')\" = "
      "\"404040\" ] && break\n"
      "  sleep 0.1\n"
      "done\n"
      "xdotool windowfocus --sync \"$wid\" 2>/dev/null || true\n"
      "xdotool mousemove --sync " +
      icon + " mousedown 1\n" + carry +
      "xdotool mouseup 1\n"
      "sleep 0.2\n"
      "import -window root -depth 8 rgb:dropped.rgb\n"
      "xdotool key Return\n"
      "xdotool key w\n"
      "for i in $(seq 1 100); do [ -s new.wav ] && break; sleep 0.1; done\n"
      "xdotool mousemove --sync " +
      saveButton +
      " click 1\n"
      "for i in $(seq 1 100); do [ -s new.krva ] && break; sleep 0.1; done\n"
      // The close button; then the program's end, waited for with a limit.
      "xdotool mousemove --sync 920 57 click 1\n"
      "for i in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
      "if kill -0 $pid 2>/dev/null; then kill $pid; exit 11; fi\n"
      "wait $pid\n"
      "echo $? > status.txt\n";
  ASSERT_EQ(RunSession(script), 0) << Log();
  EXPECT_EQ(Read("status.txt"), "0\n") << Log();

  // The new block on the screen, selected, where the icon was let go.
  const std::string screen = Read("dropped.rgb");
  ASSERT_EQ(screen.size(), 3u * 1024 * 768) << Log();
  SpriteSheets sheets;
  std::string failure;
  ASSERT_TRUE(LoadSpriteSheets(sheets, failure)) << failure;
  const size_t at = 3 * (static_cast<size_t>(WindowY + 70 + 124) * 1024 + WindowX + ContentX + 300);
  const Colour shown = (static_cast<uint8_t>(screen[at]) << 16) |
                       (static_cast<uint8_t>(screen[at + 1]) << 8) | static_cast<uint8_t>(screen[at + 2]);
  EXPECT_EQ(shown, GetPixel(sheets.swatchStrip, 2 * 1, 10 + 4));

  // The saved composition: one Swing at the drop point.
  ASSERT_TRUE(fs::exists(directory / "new.krva")) << Log();
  SoundDocument saved;
  ASSERT_EQ(LoadParameterFile(saved, (directory / "new.krva").string(), LoadMode::Replace),
            LoadResult::Loaded);
  ASSERT_EQ(saved.count, 1);
  EXPECT_EQ(saved.elements[0].kind, 1);
  EXPECT_EQ(saved.elements[0].start, 300);
  EXPECT_EQ(saved.elements[0].row, 125);

  // The command line renders the saved file to the very bytes the editor exported.
  const std::string exported = Read("new.wav");
  ASSERT_GT(exported.size(), 44u + 2 * 1000) << Log();
  const std::string render = "cd '" + directory.string() + "' && " + SanitizerOptions + "'" +
                             KORVANE_EXECUTABLE + "' render new.krva -o rendered.wav > render.log 2>&1";
  const int status = std::system(render.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read("render.log");
  EXPECT_TRUE(Read("rendered.wav") == exported);
}

}  // namespace
}  // namespace korvane
