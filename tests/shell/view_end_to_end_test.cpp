// The real program on a virtual display, driven by real pointer and key events: a tooltip after the
// pointer rests on a button, the help screen of F1, the playhead while the sound plays, and the whole
// window shown at twice its size on a dense screen, where a palette drag at doubled coordinates adds the
// element. Every wait is for what the screen shows.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

#include "document/kinds.h"
#include "document/parameter_file.h"
#include "editor/layout.h"
#include "editor/sprites.h"
#include "generators/generators.h"
#include "program_session.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

constexpr int ContentX = 40;  // on every screen here the window is the widest one

struct Display {
  int width = 1024, height = 768;
  int dpi = 96;
};

// The window's top left corner on the screen and the size of its pixels.
struct WindowPlace {
  int x = 54, y = 48, scale = 1;
};

// Where the window of a display stands at a scale: its layout's place, in screen pixels.
WindowPlace PlaceOn(const Display& display, int scale) {
  const Layout layout = ComputeLayout(display.width / scale, display.height / scale);
  return {layout.windowX * scale, layout.windowY * scale, scale};
}

struct Screenshot {
  std::string rgb;
  int width = 0;
  WindowPlace window;
  uint32_t At(int x, int y) const {
    const size_t i = 3 * (static_cast<size_t>(y) * width + x);
    if (i + 2 >= rgb.size())
      return 0xFFFFFFFF;
    return (static_cast<uint8_t>(rgb[i]) << 16) | (static_cast<uint8_t>(rgb[i + 1]) << 8) |
           static_cast<uint8_t>(rgb[i + 2]);
  }
  // The top left screen pixel of a client pixel.
  uint32_t Client(int x, int y) const { return At(window.x + window.scale * x, window.y + window.scale * y); }
};

class ViewEndToEndTest : public ProgramSessionTest {
 protected:
  ViewEndToEndTest() : ProgramSessionTest("view") {}
  void SetUp() override {
    ProgramSessionTest::SetUp();
    program = CopyProgramInto(directory);
  }

  // One Swing at canvas point (300, 120), saved with the sound core.
  // One Swing at canvas x 300; `length` columns long when given.
  std::string WriteComposition(int length = 0) {
    SoundDocument document;
    AddElement(document, Swing, 300, 120);
    ApplyKindDefaults(document, 0);
    if (length > 0)
      document.elements[0].length = length;
    const std::string path = (directory / "one.krva").string();
    EXPECT_EQ(WriteParameterFile(document, path), SaveResult::Written);
    return path;
  }

  // Starts the program with the arguments (and environment words before it), waits for its window and
  // first frame, runs the body and closes it with its close button; $sx and $sy turn client points into
  // screen points.
  int RunSession(const Display& display, const WindowPlace& place, const std::string& launch,
                 const std::string& body) {
    const auto screenX = [&](int x) { return std::to_string(place.x + place.scale * x); };
    const auto screenY = [&](int y) { return std::to_string(place.y + place.scale * y); };
    std::ostringstream script;
    script << "sx() { echo $((" << place.x << " + " << place.scale << " * $1)); }\n"
           << "sy() { echo $((" << place.y << " + " << place.scale << " * $1)); }\n"
           << "shot() { import -window root -depth 8 rgb:$1; }\n"
           << launch << " > korvane.out 2> korvane.err &\n"
           << "pid=$!\n"
           << "wait_until window_shown || { kill $pid; exit 10; }\n"
           << "xdotool getwindowgeometry --shell \"$wid\" > geometry.txt\n"
           // The first frame: the title strip's grey.
           << "wait_until shows " << screenX(700) << " " << screenY(10)
           << " 404040 || { kill $pid; exit 10; }\n"
           << "wait_until focus_window || { kill $pid; exit 14; }\n"
           << body << "xdotool mousemove --sync " << screenX(866) << " " << screenY(9) << " click 1\n"
           << "wait_until ended $pid || { kill $pid; exit 11; }\n"
           << "wait $pid\n"
           << "echo $? > status.txt\n";
    const std::string screen = std::to_string(display.width) + "x" + std::to_string(display.height) +
                               "x24 -dpi " + std::to_string(display.dpi);
    // Recovery files of its own: another editor's unsaved work elsewhere would be offered in the title.
    return ProgramSessionTest::RunSession(screen,
                                          "XDG_STATE_HOME='" + (directory / "state").string() +
                                              "' SDL_AUDIODRIVER=dummy KORVANE='" + program.string() + "'",
                                          script.str());
  }

  std::string Log() const { return Read("session.log") + Read("korvane.err"); }
  Screenshot Shot(const std::string& name, const Display& display, const WindowPlace& place) const {
    return {Read(name), display.width, place};
  }

  fs::path program;
};

// The body of a selected Swing block, as six hexadecimal digits.
std::string BlockBodyHex() {
  SpriteSheets sheets;
  std::string failure;
  EXPECT_TRUE(LoadSpriteSheets(sheets, failure)) << failure;
  return HexColour(GetPixel(sheets.swatchStrip, 2 * Swing + 1, 10 + 4));
}

// The play button's middle, in client coordinates, and where its tooltip goes: under it.
constexpr int PlayX = ContentX + 592 + 18 + 22, PlayY = 32 + 2 + 15;
constexpr int TooltipX = ContentX + 592 + 18, TooltipY = 34 + 30 + 3;

TEST_F(ViewEndToEndTest, RestingOnAButtonShowsItsTooltipAndF1TheHelpWhichAnyKeyCloses) {
  const Display display;
  const WindowPlace place;
  // The tooltip's light border under the button; the help screen's face over the palette's box, and
  // that box's own grey again once it is closed.
  const auto awaitClient = [&](int x, int y, const char* hex, int status) {
    return "wait_until shows $(sx " + std::to_string(x) + ") $(sy " + std::to_string(y) + ") " + hex +
           " || exit " + std::to_string(status) + "\n";
  };
  const std::string body =
      "shot plain.rgb\n"
      "xdotool mousemove --sync $(sx " +
      std::to_string(PlayX) + ") $(sy " + std::to_string(PlayY) + ")\n" +
      awaitClient(TooltipX, TooltipY, "404040", 20) +
      "shot hover.rgb\n"
      "convert -size 1024x768 -depth 8 rgb:hover.rgb hover.png\n"
      "xdotool key F1\n" +
      awaitClient(440, 38, "303030", 21) +
      "shot help.rgb\n"
      "xdotool key Escape\n" +
      awaitClient(440, 38, "202020", 22) + "shot closed.rgb\n";
  WriteComposition();
  ASSERT_EQ(RunSession(display, place, "\"$KORVANE\" one.krva", body), 0) << Log();
  EXPECT_EQ(Read("status.txt"), "0\n") << Log();

  const Screenshot plain = Shot("plain.rgb", display, place), hover = Shot("hover.rgb", display, place);
  ASSERT_EQ(hover.rgb.size(), 3u * 1024 * 768) << Log();
  // Under the button, where the canvas's black began: a light border round the keypad's face with
  // light text.
  EXPECT_EQ(plain.Client(TooltipX + 2, TooltipY + 5), 0x000000u);
  EXPECT_EQ(hover.Client(TooltipX, TooltipY), 0x404040u);
  EXPECT_EQ(hover.Client(TooltipX + 2, TooltipY + 5), 0x303030u);
  int textPixels = 0;
  for (int y = TooltipY + 3; y < TooltipY + 3 + 28; ++y) {
    for (int x = TooltipX + 4; x < TooltipX + 80; ++x)
      textPixels += (hover.Client(x, y) & 0xFF) > 0x90 ? 1 : 0;
  }
  EXPECT_GT(textPixels, 30);
  // The button itself is as it was.
  for (int y = 34; y < 64; ++y) {
    for (int x = ContentX + 592 + 18; x < ContentX + 592 + 62; ++x)
      ASSERT_EQ(hover.Client(x, y), plain.Client(x, y)) << x << ", " << y;
  }

  // The help screen's box under the title bar, and after a key the frame exactly as before.
  const Screenshot help = Shot("help.rgb", display, place), closed = Shot("closed.rgb", display, place);
  // Its border, and its face above the first line, over the palette's box.
  EXPECT_EQ(help.Client(440, 26), 0x404040u);
  EXPECT_EQ(plain.Client(440, 38), 0x202020u);
  EXPECT_EQ(help.Client(440, 38), 0x303030u);
  EXPECT_TRUE(closed.rgb == plain.rgb) << "the frame after the help screen differs";
}

TEST_F(ViewEndToEndTest, ThePlayheadCrossesTheCanvasWhileTheSoundPlaysAndThenGoes) {
#if defined(KORVANE_SCREEN_WATCH)
  const Display display;
  const WindowPlace place;
  // Long enough to sound into the second second: the line stops where the sound ends.
  WriteComposition(480);
  // The canvas watched for a whole column drawn light from its top row to its bottom row, from before
  // the sound starts until the line has crossed and gone.
  const std::string body = std::string("'") + KORVANE_SCREEN_WATCH + "' $(sx " + std::to_string(ContentX) +
                           ") $(sy 70) 800 270 e0e0e0 " + std::to_string(ConditionLimitSeconds) +
                           " watching > playhead.txt &\n"
                           "watch=$!\n"
                           "wait_until has_bytes playhead.txt || exit 20\n"
                           "xdotool mousemove --sync $(sx 20) $(sy 300)\n"
                           "xdotool key Return\n"
                           "wait $watch || exit 21\n"
                           "shot after.rgb\n";
  ASSERT_EQ(RunSession(display, place, "\"$KORVANE\" one.krva", body), 0) << Log() << Read("playhead.txt");
  EXPECT_EQ(Read("status.txt"), "0\n") << Log();

  // Each line: the moment, then the columns shown whole. The first, before the sound, shows none.
  std::istringstream lines(Read("playhead.txt"));
  std::vector<int> seen;
  std::vector<std::vector<int>> states;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    int moment = 0;
    words >> moment;
    std::vector<int> columns;
    for (int column; words >> column;)
      columns.push_back(column);
    states.push_back(columns);
    EXPECT_LE(columns.size(), 1u) << line;
    if (!columns.empty())
      seen.push_back(columns[0]);
  }
  ASSERT_GE(states.size(), 2u) << Read("playhead.txt");
  EXPECT_TRUE(states.front().empty());
  EXPECT_TRUE(states.back().empty());
  // A crowded machine gives the editor and the display server few turns in two seconds: two places,
  // the second further on and into the second second, show the crossing.
  ASSERT_GE(seen.size(), 2u) << Read("playhead.txt");
  for (size_t i = 1; i < seen.size(); ++i)
    EXPECT_GT(seen[i], seen[i - 1]);  // it only moves on
  EXPECT_GT(seen.back(), 400);        // into the second second

  const auto playheadColumns = [](const Screenshot& shot) {
    std::vector<int> columns;
    for (int column = 0; column < 800; ++column) {
      bool whole = true;
      for (int y = 70; y < 340 && whole; ++y)
        whole = shot.Client(ContentX + column, y) == 0xE0E0E0u;
      if (whole)
        columns.push_back(column);
    }
    return columns;
  };
  const Screenshot after = Shot("after.rgb", display, place);
  ASSERT_EQ(after.rgb.size(), 3u * 1024 * 768) << Log();
  EXPECT_TRUE(playheadColumns(after).empty());
#else
  GTEST_SKIP() << "built without X11: the screen cannot be watched";
#endif
}

TEST_F(ViewEndToEndTest, OnADenseScreenTheWindowIsShownTwiceAsLargeAndTakesDoubledPointerPositions) {
  const Display dense{2048, 1536, 192};
  const WindowPlace doubled{108, 96, 2};
  // Swing's icon, carried in small steps to canvas point (300, 120), then "PloF".
  std::string carry;
  for (int step = 1; step <= 8; ++step) {
    const int x = ContentX + 74 + (300 - 74) * step / 8, y = 52 + (190 - 52) * step / 8;
    carry += "xdotool mousemove --sync $(sx " + std::to_string(x) + ") $(sy " + std::to_string(y) + ")\n";
  }
  const std::string body =
      "xdotool mousemove --sync $(sx " + std::to_string(ContentX + 74) + ") $(sy 52) mousedown 1\n" + carry +
      "xdotool mouseup 1\n"
      "wait_until shows $(sx " +
      std::to_string(ContentX + 310) + ") $(sy " + std::to_string(70 + 124) + ") " + BlockBodyHex() +
      " || exit 20\n"
      "shot dropped.rgb\n"
      "xdotool mousemove --sync $(sx " +
      std::to_string(ContentX + 709 + 22) +
      ") $(sy 49) click 1\n"
      "wait_until has_bytes new.krva || exit 21\n";
  ASSERT_EQ(RunSession(dense, doubled, "\"$KORVANE\" --scale 2", body), 0) << Log();
  EXPECT_EQ(Read("status.txt"), "0\n") << Log();
  const auto geometry = ShellVariables(Read("geometry.txt"));
  EXPECT_EQ(geometry.at("WIDTH"), "1760");
  EXPECT_EQ(geometry.at("HEIGHT"), "1280");
  EXPECT_EQ(geometry.at("X"), "108");
  EXPECT_EQ(geometry.at("Y"), "96");

  // The new block, selected, every pixel of it a 2 × 2 square.
  SpriteSheets sheets;
  std::string failure;
  ASSERT_TRUE(LoadSpriteSheets(sheets, failure)) << failure;
  const Screenshot shot = Shot("dropped.rgb", dense, doubled);
  ASSERT_EQ(shot.rgb.size(), 3u * 2048 * 1536) << Log();
  const uint32_t blockBody = GetPixel(sheets.swatchStrip, 2 * Swing + 1, 10 + 4);
  for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}})
    EXPECT_EQ(shot.At(doubled.x + 2 * (ContentX + 310) + dx, doubled.y + 2 * (70 + 124) + dy), blockBody);

  SoundDocument saved;
  ASSERT_EQ(LoadParameterFile(saved, (directory / "new.krva").string(), LoadMode::Replace),
            LoadResult::Loaded)
      << Log();
  ASSERT_EQ(saved.count, 1);
  EXPECT_EQ(saved.elements[0].kind, Swing);
  EXPECT_EQ(saved.elements[0].start, 300);
  EXPECT_EQ(saved.elements[0].row, 125);
}

TEST_F(ViewEndToEndTest, TheScaleFollowsTheDisplayUnlessKorvaneScaleOrTheArgumentSetsIt) {
  const struct {
    Display display;
    std::string launch;
    std::string width, height;
  } cases[] = {
      {{2048, 1536, 192}, "\"$KORVANE\"", "1760", "1280"},
      {{2048, 1536, 96}, "\"$KORVANE\"", "880", "640"},
      {{2048, 1536, 192}, "KORVANE_SCALE=1 \"$KORVANE\"", "880", "640"},
      {{1024, 768, 96}, "KORVANE_SCALE=1 \"$KORVANE\" --scale=1", "880", "640"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.launch + " at " + std::to_string(c.display.dpi) + " dpi");
    const WindowPlace place = PlaceOn(c.display, c.width == "1760" ? 2 : 1);
    ASSERT_EQ(RunSession(c.display, place, c.launch, ""), 0) << Log();
    const auto geometry = ShellVariables(Read("geometry.txt"));
    EXPECT_EQ(geometry.at("WIDTH"), c.width);
    EXPECT_EQ(geometry.at("HEIGHT"), c.height);
    EXPECT_EQ(Read("status.txt"), "0\n") << Log();
  }
}

}  // namespace
}  // namespace korvane
