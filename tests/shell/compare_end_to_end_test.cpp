// A session with the real program on a virtual display, driven by real pointer and key events: a value
// typed on the keyboard into the keypad, a slider locked through R and M, a variant of the row kept and
// undone in one step. What it saves is read back, and the kept variant is held to what `korvane vary`
// draws from the same file. The display is 1024 × 768.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "document/kinds.h"
#include "document/parameter_file.h"
#include "program_session.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

constexpr int WindowX = 54, WindowY = 48, ContentX = 40, PanelTop = 350;

std::string ScreenPoint(int clientX, int clientY) {
  return std::to_string(WindowX + clientX) + " " + std::to_string(WindowY + clientY);
}
int ColumnX(int column) {
  return ContentX + 60 + 50 * column;
}

class CompareEndToEndTest : public ProgramSessionTest {
 protected:
  CompareEndToEndTest() : ProgramSessionTest("compare") {}
  void SetUp() override {
    ProgramSessionTest::SetUp();
    program = CopyProgramInto(directory);
  }
  int RunSession(const std::string& body) {
    return ProgramSessionTest::RunSession("1024x768x24",
                                          "XDG_STATE_HOME='" + (directory / "state").string() +
                                              "' XDG_CONFIG_HOME='" + (directory / "config").string() +
                                              "' SDL_AUDIODRIVER=dummy KORVANE='" + program.string() + "'",
                                          body);
  }
  std::string Log() const { return Read("session.log") + Read("korvane.err"); }
  ElementParams ParamsIn(const std::string& name) const {
    SoundDocument document;
    EXPECT_EQ(LoadParameterFile(document, (directory / name).string(), LoadMode::Replace), LoadResult::Loaded)
        << name;
    return document.elements[0].params;
  }
  fs::path program;
};

TEST_F(CompareEndToEndTest, TypedValueLockedSliderAndAKeptVariant) {
  // One Swing with its defaults: the panel shows its sliders once the file is open.
  SoundDocument original;
  AddElement(original, Swing, 100, 100);
  ApplyKindDefaults(original, 0);
  ASSERT_EQ(WriteParameterFile(original, (directory / "doc.krva").string()), SaveResult::Written);
  fs::copy_file(directory / "doc.krva", directory / "orig.krva");

  constexpr int Locked = 4, Typed = 2;
  const std::string lockedTrack = ScreenPoint(ColumnX(Locked) + 12, PanelTop + 41 + 100);
  const std::string padlock = ScreenPoint(ColumnX(Locked) + 3 + 18 + 2 + 1, PanelTop + 41);
  const std::string typedLabel = ScreenPoint(ColumnX(Typed) + 10, PanelTop + 252);
  // The keypad opens at (ContentX + 15 + 50 · column, 420) on this window; its Set key's face.
  const std::string setKey = ScreenPoint(ContentX + 15 + 50 * Typed + 74 + 14, 420 + 132 + 3);
  const std::string saveButton = ScreenPoint(ContentX + 709 + 22, 34 + 15);
  const std::string rowCorner = ScreenPoint(ContentX, 70);
  const std::string script =
      "\"$KORVANE\" doc.krva > korvane.out 2> korvane.err &\n"
      "pid=$!\n"
      "wait_until window_shown || { kill $pid 2>/dev/null; exit 10; }\n"
      "wait_until shows 700 57 404040 || { kill $pid; exit 10; }\n"
      "wait_until focus_window || { kill $pid; exit 14; }\n"
      // L over a slider locks it: the padlock beside its top.
      "xdotool mousemove --sync " +
      lockedTrack +
      " key l\n"
      "wait_until shows " +
      padlock +
      " e0e0e0 || exit 20\n"
      "xdotool key r key m\n"
      // The keypad, typed into from the keyboard and set with Enter.
      "xdotool mousemove --sync " +
      typedLabel +
      " click 1\n"
      "wait_until shows " +
      setKey +
      " 606060 || exit 21\n"
      // The pointer rests off the panel while the keys are typed, one at a time.
      "xdotool mousemove --sync " +
      ScreenPoint(ContentX + 700, 70 + 20) +
      "\n"
      "for key in 1 2 period 5 Return; do xdotool key --delay 60 $key; done\n"
      "wait_until shows_not " +
      setKey +
      " 606060 || exit 22\n"
      "xdotool mousemove --sync " +
      saveButton +
      " click 1\n"
      "wait_until eval '! cmp -s doc.krva orig.krva' || exit 23\n"
      "cp doc.krva before.krva\n"
      // The row of variants: the second kept with K, saved, then undone with one Ctrl+Z.
      "xdotool key v\n"
      "wait_until shows " +
      rowCorner +
      " 404040 || exit 24\n"
      "xdotool key Right key k\n"
      "wait_until shows_not " +
      rowCorner +
      " 404040 || exit 25\n"
      "xdotool mousemove --sync " +
      saveButton +
      " click 1\n"
      "wait_until eval '! cmp -s doc.krva before.krva' || exit 26\n"
      "cp doc.krva kept.krva\n"
      "xdotool key ctrl+z\n"
      "xdotool mousemove --sync " +
      saveButton +
      " click 1\n"
      "wait_until cmp -s doc.krva before.krva || exit 27\n"
      "xdotool mousemove --sync 920 57 click 1\n"
      "wait_until ended $pid || { kill $pid; exit 11; }\n";
  ASSERT_EQ(RunSession(script), 0) << Log();

  const ElementParams start = original.elements[0].params;
  const ElementParams before = ParamsIn("before.krva");
  EXPECT_EQ(before[Typed], 12500);           // typed: 12.5
  EXPECT_EQ(before[Locked], start[Locked]);  // locked through R and M
  EXPECT_NE(before[1], start[1]);            // R gave a new seed
  int moved = 0;
  for (int column = 3; column < VisibleParameterCount(Swing); ++column)
    moved += column != Locked && before[column] != start[column];
  EXPECT_GT(moved, 0);  // M moved the sliders that were not locked

  // The kept variant is the second that `korvane vary` draws from the same file.
  const std::string vary = "cd '" + directory.string() + "' && " + SanitizerOptions + "'" +
                           KORVANE_EXECUTABLE + "' vary before.krva -n 4 -o drawn > vary.log 2>&1";
  const int status = std::system(vary.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Read("vary.log");
  EXPECT_EQ(ParamsIn("kept.krva"), ParamsIn("drawn/before_02.krva"));
  EXPECT_NE(ParamsIn("kept.krva"), before);
}

}  // namespace
}  // namespace korvane
