// The real program on a virtual display: it opens its window, draws a composition named on the command
// line, plays, exports and closes. Every wait is for what the screen or the file system shows; the
// display is 1024 × 768.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "document/kinds.h"
#include "document/parameter_file.h"
#include "editor/sprites.h"
#include "generators/generators.h"
#include "program_session.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

constexpr int ScreenWidth = 1024, ScreenHeight = 768;
constexpr int WindowX = 54, WindowY = 48;  // the window's place on this screen
constexpr int ContentX = 40;

// Waits for the window and for its first frame (the title strip grey), then leaves $wid set and the
// frame in screen.rgb.
const char* const WaitForWindow = R"script(
wait_until window_shown || { kill $pid 2>/dev/null; exit 10; }
wait_until shows 500 57 404040 || { kill $pid 2>/dev/null; exit 10; }
import -window root -depth 8 rgb:screen.rgb
)script";

// Clicks the close button and waits for the program to end; its status goes to status.txt.
const char* const CloseAndWait = R"script(
xdotool mousemove --sync 920 57 click 1
wait_until ended $pid || { kill $pid; exit 11; }
wait $pid
echo $? > status.txt
)script";

class EndToEndTest : public ProgramSessionTest {
 protected:
  EndToEndTest() : ProgramSessionTest("plain") {}

  // A composition of three generators at known places, saved with the sound core.
  std::string WriteComposition(const std::string& name) {
    SoundDocument document;
    const int kinds[3] = {Swing, Explosion, Magic};
    const int starts[3] = {60, 300, 520};
    const int ys[3] = {40, 120, 200};
    for (int i = 0; i < 3; ++i) {
      AddElement(document, kinds[i], starts[i], ys[i]);
      ApplyKindDefaults(document, i);
    }
    const std::string path = (directory / name).string();
    EXPECT_EQ(WriteParameterFile(document, path), SaveResult::Written);
    return path;
  }

  // Runs the session script on a display of its own in the test's directory; returns its status.
  int RunSession(const std::string& body, const std::string& audioDriver = "dummy") {
    // Recovery files of its own, never the user's.
    return ProgramSessionTest::RunSession("1024x768x24",
                                          "XDG_STATE_HOME='" + (directory / "state").string() +
                                              "' SDL_AUDIODRIVER=" + audioDriver + " KORVANE='" +
                                              KORVANE_EXECUTABLE + "'",
                                          body);
  }

  std::string Log() const { return Read("session.log") + Read("korvane.err"); }
};

struct Screen {
  std::string rgb;
  uint32_t At(int x, int y) const {
    const size_t i = 3 * (static_cast<size_t>(y) * ScreenWidth + x);
    return (static_cast<uint8_t>(rgb[i]) << 16) | (static_cast<uint8_t>(rgb[i + 1]) << 8) |
           static_cast<uint8_t>(rgb[i + 2]);
  }
  // A point of the window's client area.
  uint32_t Client(int x, int y) const { return At(WindowX + x, WindowY + y); }
};

TEST_F(EndToEndTest, OpensTheWindowAndDrawsTheCompositionNamedOnTheCommandLine) {
  // The extension in capitals is recognised; the file is opened under its own name.
  const std::string file = WriteComposition("blocks.KRVA");
  const std::string script = std::string("\"$KORVANE\" '") + file +
                             "' > korvane.out 2> korvane.err &\npid=$!\n" + WaitForWindow +
                             "xdotool getwindowgeometry --shell \"$wid\" > geometry.txt\n"
                             "convert -size 1024x768 -depth 8 rgb:screen.rgb screen.png\n" +
                             CloseAndWait;
  ASSERT_EQ(RunSession(script), 0) << Log();
  EXPECT_EQ(Read("status.txt"), "0\n") << Log();

  const auto geometry = ShellVariables(Read("geometry.txt"));
  EXPECT_EQ(geometry.at("WIDTH"), "880");
  EXPECT_EQ(geometry.at("HEIGHT"), "640");
  EXPECT_EQ(geometry.at("X"), std::to_string(WindowX));
  EXPECT_EQ(geometry.at("Y"), std::to_string(WindowY));

  const Screen screen{Read("screen.rgb")};
  ASSERT_EQ(screen.rgb.size(), 3u * ScreenWidth * ScreenHeight);
  SpriteSheets sheets;
  std::string failure;
  ASSERT_TRUE(LoadSpriteSheets(sheets, failure));

  // Frame and title strip, with its text in light grey.
  EXPECT_EQ(screen.Client(0, 0), 0x181818u);
  EXPECT_EQ(screen.Client(20, 300), 0x303030u);
  EXPECT_EQ(screen.Client(700, 10), 0x404040u);
  int titleText = 0;
  for (int y = 4; y < 16; ++y) {
    for (int x = 28; x < 90; ++x)
      titleText += (screen.Client(x, y) & 0xFF) > 0xA0;
  }
  EXPECT_GT(titleText, 25);
  // The document's name beside it.
  int nameText = 0;
  for (int y = 4; y < 16; ++y) {
    for (int x = 230; x < 400; ++x)
      nameText += (screen.Client(x, y) & 0xFF) > 0xA0;
  }
  EXPECT_GT(nameText, 50);

  // The palette, every icon dim because the composition is full; the transport box and the file buttons.
  for (int kind = 1; kind <= 10; ++kind) {
    const int x = ContentX + 20 + 40 * kind;
    EXPECT_EQ(screen.Client(x + 14, 40 + 12), GetPixel(sheets.iconStrip, 28 * kind + 14, 24 + 12))
        << "icon " << kind;
  }
  const int bx = ContentX + 592, by = 32;
  EXPECT_EQ(screen.Client(bx + 18 + 22, by + 2 + 15), GetPixel(sheets.buttonStrip, 22, 15));
  EXPECT_EQ(screen.Client(bx + 65 + 22, by + 2 + 15), GetPixel(sheets.buttonStrip, 44 + 22, 15));
  EXPECT_EQ(screen.Client(ContentX + 709 + 22, 34 + 10), GetPixel(sheets.buttonStrip, 88 + 22, 10));
  EXPECT_EQ(screen.Client(ContentX + 756 + 30, 34 + 10), GetPixel(sheets.buttonStrip, 132 + 30, 10));

  // The canvas, its centre line, and the three blocks in their kinds' colours (not selected).
  EXPECT_EQ(screen.Client(ContentX + 10, 70 + 100), 0x000000u);
  EXPECT_EQ(screen.Client(ContentX + 10, 70 + 135), 0x202020u);
  const struct {
    int start, top;
    uint32_t edge, body;
  } blocks[] = {{60, 40, 0x4F9889, 0x498277}, {300, 120, 0xC75116, 0x9A4519}, {520, 200, 0xDB2636, 0xAB0D1B}};
  for (const auto& b : blocks) {
    EXPECT_EQ(screen.Client(ContentX + b.start, 70 + b.top + 4), b.edge) << b.start;
    EXPECT_EQ(screen.Client(ContentX + b.start + 70, 70 + b.top + 4), b.body) << b.start;
    EXPECT_EQ(screen.Client(ContentX + b.start + 143, 70 + b.top + 4), b.body) << b.start;
    EXPECT_EQ(screen.Client(ContentX + b.start + 144, 70 + b.top + 4), 0x000000u) << b.start;
  }
  // The parameter panel's box.
  EXPECT_EQ(screen.Client(ContentX + 400, 350 + 100), 0x202020u);
}

// Play and export from the keyboard, then close: with the dummy device and with none at all.
TEST_F(EndToEndTest, PlaysExportsAndExitsWithOrWithoutASoundDevice) {
  for (const std::string driver : {"dummy", "no-such-device"}) {
    SCOPED_TRACE(driver);
    const std::string file = WriteComposition("play-" + driver + ".krva");
    const fs::path wav = directory / ("play-" + driver + ".wav");
    const std::string script = std::string("\"$KORVANE\" '") + file +
                               "' > korvane.out 2> korvane.err &\npid=$!\n" + WaitForWindow +
                               "xdotool mousemove --sync 500 250\n"
                               "wait_until focus_window || exit 14\n"
                               "xdotool key Return\n"
                               "xdotool key w\n"
                               "wait_until has_bytes '" +
                               wav.string() + "' || exit 15\n" + CloseAndWait;
    ASSERT_EQ(RunSession(script, driver), 0) << Log();
    EXPECT_EQ(Read("status.txt"), "0\n") << Log();
    ASSERT_TRUE(fs::exists(wav)) << Log();
    const std::string bytes = Read(wav.filename().string());
    ASSERT_GT(bytes.size(), 44u + 2 * 1000);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 4), "WAVE");
    const uint32_t dataBytes = static_cast<uint8_t>(bytes[40]) | (static_cast<uint8_t>(bytes[41]) << 8) |
                               (static_cast<uint8_t>(bytes[42]) << 16) |
                               (static_cast<uint8_t>(bytes[43]) << 24);
    EXPECT_EQ(dataBytes, bytes.size() - 44);
  }
}

// Without a display the editor says so in one line and ends with the status of an unreadable input,
// whether SDL was told which driver to use or left to fall back on one that draws nowhere; the
// offscreen driver serves only where it is asked for.
TEST_F(EndToEndTest, StartUpWithoutADisplayReportsOneLineAndExitsWithTwo) {
  for (const char* driver : {"SDL_VIDEODRIVER=x11", "-u SDL_VIDEODRIVER"}) {
    SCOPED_TRACE(driver);
    const std::string command = "cd '" + directory.string() +
                                "' && timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY " + driver + " '" +
                                KORVANE_EXECUTABLE + "' > out.txt 2> err.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::string error = Read("err.txt");
    EXPECT_EQ(error.rfind("korvane: ", 0), 0u) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
  }
}

}  // namespace
}  // namespace korvane
