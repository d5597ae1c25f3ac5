// The real program left alone on a virtual display sleeps until the window system wakes it; woken by a
// palette drag, it shows the icon under the pointer and then the new block, each without waiting for any
// later event. The display is 1024 × 768; every wait is for what the screen or the system shows.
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

std::string ScreenPoint(int clientX, int clientY) {
  return std::to_string(WindowX + clientX) + " " + std::to_string(WindowY + clientY);
}

// Waits until the client pixel (x, y) shows the colour; otherwise kills the program and exits with the
// status.
std::string AwaitPixel(int clientX, int clientY, Colour colour, int failureStatus) {
  return "wait_until shows " + ScreenPoint(clientX, clientY) + " " + HexColour(colour) +
         " || { kill $pid; exit " + std::to_string(failureStatus) + "; }\n";
}

class IdleEndToEndTest : public ProgramSessionTest {
 protected:
  IdleEndToEndTest() : ProgramSessionTest("idle") {}
  void SetUp() override {
    ProgramSessionTest::SetUp();
    program = CopyProgramInto(directory);
  }

  int RunSession(const std::string& body) {
    // Recovery files of its own, never the user's.
    return ProgramSessionTest::RunSession("1024x768x24",
                                          "XDG_STATE_HOME='" + (directory / "state").string() +
                                              "' SDL_AUDIODRIVER=dummy KORVANE='" + program.string() + "'",
                                          body);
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
      "wait_until window_shown || { kill $pid 2>/dev/null; exit 10; }\n" +
      AwaitPixel(646, 9, 0x404040, 10) +  // the title strip of the first frame
      "wait_until focus_window || { kill $pid; exit 14; }\n"
      // Asleep in its wait, every thread of it.
      "wait_until asleep $pid || { kill $pid; exit 15; }\n"
      "xdotool mousemove --sync " +
      ScreenPoint(icon.x + 14, icon.y + 12) + " mousedown 1\n" + "xdotool mousemove --sync " +
      ScreenPoint(dropX - 100, dropY - 40) + "\n" + "xdotool mousemove --sync " + ScreenPoint(dropX, dropY) +
      "\n" +
      AwaitPixel(dropX - IconWidth / 2 + iconPixelX, dropY - IconHeight / 2 + iconPixelY, iconPixel, 12) +
      "xdotool mouseup 1\n" + AwaitPixel(dropX, dropY + 4, blockEdge, 13) +
      "import -window root -depth 8 rgb:dropped.rgb\n"
      // The new block is unsaved work: the close box asks first, and a second click quits.
      "close_confirmed() { xdotool mousemove --sync 920 57 click 1 click 1; sleep 0.2; ended $pid; }\n"
      "wait_until close_confirmed || { kill $pid; exit 11; }\n"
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
