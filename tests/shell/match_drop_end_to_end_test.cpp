// A recording dropped on the real program's window with Tab held, over the display's own drag and
// drop as a file manager makes it: the editor matches it instead of importing it, the match becomes
// the document (named after the recording), and Ctrl+Z brings back the preset it replaced. Each state
// is read from what the save button writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "document/parameter_file.h"
#include "program_session.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

constexpr int WindowX = 54, WindowY = 48, ContentX = 40;

std::string ScreenPoint(int clientX, int clientY) {
  return std::to_string(WindowX + clientX) + " " + std::to_string(WindowY + clientY);
}

class MatchDropEndToEndTest : public ProgramSessionTest {
 protected:
  MatchDropEndToEndTest() : ProgramSessionTest("match-drop") {}
};

TEST_F(MatchDropEndToEndTest, ARecordingDroppedWithTabHeldIsMatchedAndUndoBringsThePresetBack) {
#ifndef KORVANE_FILE_DROP
  GTEST_SKIP() << "no X11 to drop files with";
#else
  const fs::path program = CopyProgramInto(directory);
  fs::copy_file(KORVANE_MATCH_LIBRARY, directory / fs::path(KORVANE_MATCH_LIBRARY).filename());
  // The recording: a preset rendered by the command line, made in a folder of its own.
  fs::create_directories(directory / "made");
  const std::string make = "cd '" + (directory / "made").string() + "' && '" + program.string() +
                           "' new sword-light && '" + program.string() +
                           "' render sword-light.krva -o ../whoosh.wav && '" + program.string() +
                           "' new sword-heavy";
  ASSERT_EQ(std::system(make.c_str()), 0);

  const std::string saveButton = ScreenPoint(ContentX + 709 + 22, 34 + 15);
  const std::string script =
      "\"$KORVANE\" sword-heavy > korvane.out 2> korvane.err &\n"
      "pid=$!\n"
      "wait_until window_shown || { kill $pid 2>/dev/null; exit 10; }\n"
      "wait_until shows 700 57 404040 || { kill $pid; exit 10; }\n"
      "wait_until focus_window || { kill $pid; exit 14; }\n"
      // PloF pressed at most once a second until the file appears: each press before then saves what
      // the document is until the match is there.
      "save_until() {\n"
      "  [ -s \"$1\" ] && return 0\n"
      "  if [ \"${pressed:-}\" != $SECONDS ]; then pressed=$SECONDS; xdotool mousemove --sync " +
      saveButton +
      " click 1; fi\n"
      "  [ -s \"$1\" ]\n"
      "}\n"
      "xdotool keydown Tab\n"
      "\"$DROP\" $wid " +
      ScreenPoint(ContentX + 400, 200) +
      " \"$PWD/whoosh.wav\" 180 || { kill $pid; exit 20; }\n"
      "xdotool keyup Tab\n"
      // The match's work, on a machine whose every core may be busy: a longer wait than others.
      "for round in 1 2 3; do wait_until save_until whoosh-match.krva && break; done\n"
      "[ -s whoosh-match.krva ] || { kill $pid; exit 21; }\n"
      "rm -f sword-heavy.krva\n"
      "xdotool key ctrl+z\n"
      "wait_until save_until sword-heavy.krva || { kill $pid; exit 22; }\n"
      "kill $pid\n";
  const int status =
      RunSession("1024x768x24",
                 "XDG_STATE_HOME='" + (directory / "state").string() + "' SDL_AUDIODRIVER=dummy KORVANE='" +
                     program.string() + "' DROP='" + KORVANE_FILE_DROP + "'",
                 script);
  ASSERT_EQ(status, 0) << Read("session.log") << Read("korvane.err");

  SoundDocument matched;
  ASSERT_EQ(LoadParameterFile(matched, (directory / "whoosh-match.krva").string(), LoadMode::Replace),
            LoadResult::Loaded);
  EXPECT_GE(matched.count, 1);
  for (int slot = 0; slot < matched.count; ++slot)
    EXPECT_NE(matched.elements[static_cast<size_t>(slot)].kind, Sample);  // matched, not imported
  // Undone: the preset as it was opened.
  EXPECT_EQ(Read("sword-heavy.krva"), Read("made/sword-heavy.krva"));
#endif
}

}  // namespace
}  // namespace korvane
