// The real program left alone on a virtual display sleeps until the window system wakes it; woken by a
// palette drag, it shows the icon under the pointer and then the new block, each without waiting for any
// later event. The display is 1024 × 768; every wait is bounded.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "document/parameter_file.h"
#include "editor/layout.h"
#include "editor/sprites.h"
#include "program_session.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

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

std::string Hex(Colour colour) {
  char text[8];
  std::snprintf(text, sizeof text, "%06x", colour & 0xFFFFFFu);
  return text;
}

// Waits, polling the screen for at most about three seconds, until the client pixel (x, y) shows the
// colour; otherwise kills the program and exits with the status.
std::string AwaitPixel(int clientX, int clientY, Colour colour, int failureStatus) {
  const std::string crop =
      "1x1+" + std::to_string(WindowX + clientX) + "+" + std::to_string(WindowY + clientY);
  return "shown=no\n"
         "for i in $(seq 1 30); do\n"
         "  [ \"$(import -window root -depth 8 -crop " +
         crop + " rgb:- | od -An -tx1 | tr -d ' \\n')\" = \"" + Hex(colour) +
         "\" ] && { shown=yes; break; }\n"
         "  sleep 0.1\n"
         "done\n"
         "if [ $shown = no ]; then kill $pid; exit " +
         std::to_string(failureStatus) + "; fi\n";
}

class IdleEndToEndTest : public ProgramSessionTest {
 protected:
  IdleEndToEndTest() : ProgramSessionTest("idle") {}
  void SetUp() override {
    ProgramSessionTest::SetUp();
    program = CopyProgramInto(directory);
  }

  int RunSession(const std::string& body) {
    std::ofstream(directory / "session.sh") << "set -u\n" << body;
    const int firstDisplay = 100 + static_cast<int>((::getpid() + 125) % 500);
    std::ostringstream command;
    command << "cd '" << directory.string() << "' && "
            << SanitizerOptions
            // Recovery files of its own, never the user's.
            << "XDG_STATE_HOME='" << (directory / "state").string() << "' "
            << "SDL_AUDIODRIVER=dummy KORVANE='" << program.string() << "' timeout 40 xvfb-run -a -n "
            << firstDisplay << " -s '-screen 0 1024x768x24' bash session.sh > session.log 2>&1";
    const int status = std::system(command.str().c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::string Log() const { return Read("session.log") + Read("korvane.err"); }

  fs::path program;
};

TEST_F(IdleEndToEndTest, AProgramLeftAloneAnswersAPaletteDragAtOnce) {
  SpriteSheets sheets;
  std::string failure;
  ASSERT_TRUE(LoadSpriteSheets(sheets, failure)) << failure;

  // Swing's icon, carried to canvas point (300, 120) of an empty composition and let go there. A pixel
  // of the lit icon that is not black tells that the carried icon is on the screen over the canvas.
  const Rect icon = PlaceOf(ComputeLayout(1024, 768), {}, {Control::PaletteIcon, Swing}).picture;
  const int dropX = ContentX + 300, dropY = CanvasTop + 120;
  int iconPixelX = -1, iconPixelY = -1;
  for (int j = 0; j < IconHeight && iconPixelX < 0; ++j) {
    for (int i = 0; i < IconWidth && iconPixelX < 0; ++i) {
      const Colour c = GetPixel(sheets.iconStrip, IconWidth * Swing + i, j);
      if (c != 0x000000) {
        iconPixelX = i;
        iconPixelY = j;
      }
    }
  }
  ASSERT_GE(iconPixelX, 0);
  const Colour iconPixel = GetPixel(sheets.iconStrip, IconWidth * Swing + iconPixelX, iconPixelY);
  const Colour blockEdge = GetPixel(sheets.swatchStrip, 2 * Swing, BlockHeight + 4);

  const std::string script =
      "\"$KORVANE\" > korvane.out 2> korvane.err &\n"
      "pid=$!\n"
      "wid=$(timeout 10 xdotool search --sync --onlyvisible --name '^Korvane$' | head -1)\n"
      "if [ -z \"$wid\" ]; then kill $pid 2>/dev/null; exit 10; fi\n" +
      AwaitPixel(646, 9, 0x404040, 10) +  // the title strip of the first frame
      "xdotool windowfocus --sync \"$wid\" 2>/dev/null || true\n"
      "sleep 2\n"  // long enough for the program to be asleep in its wait
      "xdotool mousemove --sync " +
      ScreenPoint(icon.x + 14, icon.y + 12) + " mousedown 1\n" + "xdotool mousemove --sync " +
      ScreenPoint(dropX - 100, dropY - 40) + "\n" + "xdotool mousemove --sync " + ScreenPoint(dropX, dropY) +
      "\n" +
      AwaitPixel(dropX - IconWidth / 2 + iconPixelX, dropY - IconHeight / 2 + iconPixelY, iconPixel, 12) +
      "xdotool mouseup 1\n" + AwaitPixel(dropX, dropY + 4, blockEdge, 13) +
      "import -window root -depth 8 rgb:dropped.rgb\n"
      "xdotool mousemove --sync 920 57 click 1\n"
      "for i in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
      "if kill -0 $pid 2>/dev/null; then kill $pid; exit 11; fi\n"
      "wait $pid\n"
      "echo $? > status.txt\n";
  const int status = RunSession(script);
  ASSERT_NE(status, 12) << "the carried icon did not reach the screen\n" << Log();
  ASSERT_NE(status, 13) << "the new block did not reach the screen\n" << Log();
  ASSERT_EQ(status, 0) << Log();
  EXPECT_EQ(Read("status.txt"), "0\n") << Log();

  // The new block, selected, across its 144 pixels, and nothing of the carried icon left behind.
  const std::string screen = Read("dropped.rgb");
  ASSERT_EQ(screen.size(), 3u * 1024 * 768);
  auto at = [&](int clientX, int clientY) {
    const size_t i = 3 * (static_cast<size_t>(WindowY + clientY) * 1024 + WindowX + clientX);
    return static_cast<Colour>((static_cast<uint8_t>(screen[i]) << 16) |
                               (static_cast<uint8_t>(screen[i + 1]) << 8) |
                               static_cast<uint8_t>(screen[i + 2]));
  };
  EXPECT_EQ(at(dropX, dropY + 4), blockEdge);
  EXPECT_EQ(at(dropX + 143, dropY + 4), GetPixel(sheets.swatchStrip, 2 * Swing + 1, BlockHeight + 4));
  EXPECT_EQ(at(dropX + 144, dropY + 4), 0x000000u);
  EXPECT_EQ(at(dropX - 20, dropY - 20), 0x000000u);
}

}  // namespace
}  // namespace korvane
