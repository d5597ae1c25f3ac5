// A session with the real program on a virtual display, driven by real pointer and key events: a palette
// icon dragged onto the canvas, Enter, W, a click on "PloF". The files it writes must be what the command
// line makes of the same composition. Every wait is for what the screen or the file system shows; the
// display is 1024 × 768.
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

  // Runs the script on a display of its own in the test's directory; returns its status.
  int RunSession(const std::string& body) {
    // Recovery files of its own, never the user's.
    return ProgramSessionTest::RunSession("1024x768x24",
                                          "XDG_STATE_HOME='" + (directory / "state").string() +
                                              "' SDL_AUDIODRIVER=dummy KORVANE='" + program.string() + "'",
                                          body);
  }

  std::string Log() const { return Read("session.log") + Read("korvane.err"); }

  // The script's start: the program, its window and first frame, and Swing's icon (the palette's
  // first) carried to canvas point (300, 120), up to the new block shown selected there.
  std::string StartAndDropSwing() {
    const std::string icon = ScreenPoint(ContentX + 20 + 40 + 14, 40 + 12);
    std::string carry;
    for (int step = 1; step <= 8; ++step) {
      const int x = ContentX + 74 + (300 - 74) * step / 8, y = 52 + (190 - 52) * step / 8;
      carry += "xdotool mousemove --sync " + ScreenPoint(x, y) + "\n";
    }
    SpriteSheets sheets;
    std::string failure;
    EXPECT_TRUE(LoadSpriteSheets(sheets, failure)) << failure;
    blockBody = GetPixel(sheets.swatchStrip, 2 * 1, 10 + 4);
    return "\"$KORVANE\" > korvane.out 2> korvane.err &\n"
           "pid=$!\n"
           // The window, then its first frame: the title strip's grey.
           "wait_until window_shown || { kill $pid 2>/dev/null; exit 10; }\n"
           "wait_until shows 700 57 404040 || { kill $pid; exit 10; }\n"
           "wait_until focus_window || { kill $pid; exit 14; }\n"
           "xdotool mousemove --sync " +
           icon + " mousedown 1\n" + carry +
           "xdotool mouseup 1\n"
           // The new block, selected, where the icon was let go.
           "wait_until shows " +
           ScreenPoint(ContentX + 300, 70 + 124) + " " + HexColour(blockBody) + " || exit 20\n";
  }

  // The script's end: W's file, a click on "PloF" and its file, the close button and the program's end.
  static std::string ExportSaveAndClose() {
    return "xdotool key w\n"
           "wait_until has_bytes new.wav || exit 21\n"
           "xdotool mousemove --sync " +
           ScreenPoint(ContentX + 709 + 22, 34 + 15) +
           " click 1\n"
           "wait_until has_bytes new.krva || exit 22\n"
           "xdotool mousemove --sync 920 57 click 1\n"
           "wait_until ended $pid || { kill $pid; exit 11; }\n"
           "wait $pid\n"
           "echo $? > status.txt\n";
  }

  // The command line renders the saved file to the very bytes the editor exported.
  void ExpectTheRenderOfTheSavedFileIsTheExport() {
    const std::string exported = Read("new.wav");
    ASSERT_GT(exported.size(), 44u + 2 * 1000) << Log();
    const std::string render = "cd '" + directory.string() + "' && " + SanitizerOptions + "'" +
                               KORVANE_EXECUTABLE + "' render new.krva -o rendered.wav > render.log 2>&1";
    const int status = std::system(render.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read("render.log");
    EXPECT_TRUE(Read("rendered.wav") == exported);
  }

  fs::path program;
  Colour blockBody = 0;  // the selected Swing block's body, once StartAndDropSwing has run
};

TEST_F(EditingEndToEndTest, PaletteDragPlayExportAndSaveMatchTheCommandLineRender) {
  const std::string script = StartAndDropSwing() +
                             "import -window root -depth 8 rgb:dropped.rgb\n"
                             "xdotool key Return\n" +
                             ExportSaveAndClose();
  ASSERT_EQ(RunSession(script), 0) << Log();
  EXPECT_EQ(Read("status.txt"), "0\n") << Log();

  // The new block on the screen, selected, where the icon was let go.
  const std::string screen = Read("dropped.rgb");
  ASSERT_EQ(screen.size(), 3u * 1024 * 768) << Log();
  const size_t at = 3 * (static_cast<size_t>(WindowY + 70 + 124) * 1024 + WindowX + ContentX + 300);
  const Colour shown = (static_cast<uint8_t>(screen[at]) << 16) |
                       (static_cast<uint8_t>(screen[at + 1]) << 8) | static_cast<uint8_t>(screen[at + 2]);
  EXPECT_EQ(shown, blockBody);

  // The saved composition: one Swing at the drop point.
  ASSERT_TRUE(fs::exists(directory / "new.krva")) << Log();
  SoundDocument saved;
  ASSERT_EQ(LoadParameterFile(saved, (directory / "new.krva").string(), LoadMode::Replace),
            LoadResult::Loaded);
  ASSERT_EQ(saved.count, 1);
  EXPECT_EQ(saved.elements[0].kind, 1);
  EXPECT_EQ(saved.elements[0].start, 300);
  EXPECT_EQ(saved.elements[0].row, 125);

  ExpectTheRenderOfTheSavedFileIsTheExport();
}

// Play on change: the drop plays, the slider's release plays again, and W exports that last sound,
// which is the document's: the command line's render of the file saved then gives the same bytes.
TEST_F(EditingEndToEndTest, ASliderDraggedAndReleasedThenWExportsTheDocumentsSound) {
  // Slider column 3 of the Swing, from the row of 150.000 down to that of 90.000.
  constexpr int PanelTop = 350, SliderX = ContentX + 60 + 50 * 3 + 12;
  std::string drag =
      "xdotool mousemove --sync " + ScreenPoint(SliderX, PanelTop + 41 + 50) + " mousedown 1\n";
  for (int row = 56; row <= 110; row += 6)
    drag += "xdotool mousemove --sync " + ScreenPoint(SliderX, PanelTop + 41 + row) + "\n";
  const std::string script = StartAndDropSwing() + drag + "xdotool mouseup 1\n" + ExportSaveAndClose();
  ASSERT_EQ(RunSession(script), 0) << Log();
  EXPECT_EQ(Read("status.txt"), "0\n") << Log();

  SoundDocument saved;
  ASSERT_EQ(LoadParameterFile(saved, (directory / "new.krva").string(), LoadMode::Replace),
            LoadResult::Loaded);
  ASSERT_EQ(saved.count, 1);
  EXPECT_EQ(saved.elements[0].params[3], 90000) << "the slider was let go at 90.000";
  ExpectTheRenderOfTheSavedFileIsTheExport();
}

}  // namespace
}  // namespace korvane
