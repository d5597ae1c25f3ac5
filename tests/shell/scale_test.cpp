// Whole-pixel scaling: which scale a run takes, the layout it draws, and pointer positions mapped back.
#include <gtest/gtest.h>

#include "shell/scale.h"

namespace korvane {
namespace {

// The text must match whole: a leading space, a sign or a fraction is refused rather than trimmed
// or rounded.
TEST(Scale, OnlyTheWholeNumbersOneToFourAreScales) {
  const struct {
    const char* text;
    int scale;  // 0: refused
  } cases[] = {{"1", 1}, {"2", 2},   {"4", 4},  {"0", 0},  {"5", 0},
               {"", 0},  {"2.0", 0}, {" 2", 0}, {"-1", 0}, {"x", 0}};
  for (const auto& c : cases) {
    int scale = 0;
    EXPECT_EQ(ParseScale(c.text, scale), c.scale != 0) << c.text;
    // What a refused text leaves in the output is not checked, so callers have only the return
    // value to go by.
    if (c.scale != 0) {
      EXPECT_EQ(scale, c.scale) << c.text;
    }
  }
}

TEST(Scale, TheAutomaticChoiceDoublesOnDenseScreensWhereTheDoubledWindowFits) {
  const struct {
    // Doubling starts at 192: the rows for 191 and 192 share one area and differ only in density.
    float dpi;
    WorkArea area;
    int scale;
  } cases[] = {
      {96, {0, 0, 2048, 1536}, 1},   // a large screen of ordinary density
      {191, {0, 0, 2048, 1536}, 1},  //
      {192, {0, 0, 2048, 1536}, 2},  // 1760 × 1280 fits
      {220, {0, 0, 1600, 1000}, 2},  // 1600 × 1000 exactly
      {220, {0, 0, 1599, 1000}, 1},  // the smallest window, 800 wide, doubled does not fit
      {220, {0, 0, 2880, 960}, 1},   // nor 500 rows doubled in 960
      {0, {0, 0, 3840, 2160}, 1},    // a display that tells no density
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AutomaticScale(c.dpi, c.area), c.scale)
        << c.dpi << " dpi, " << c.area.width << " x " << c.area.height;
  }
}

TEST(Scale, TheEditorDrawsTheLayoutOfTheScreenDividedByTheScale) {
  // A 2048 × 1536 screen at scale 2 is the 1024 × 768 one: an 880 × 640 frame, shown 1760 × 1280.
  const Layout doubled = ScaledLayout({0, 0, 2048, 1536}, 2);
  // 2048 / 2 and 1536 / 2 give this screen, so the positions below are compared in editor pixels,
  // before any multiplying by the scale.
  const Layout plain = ComputeLayout(1024, 768);
  EXPECT_EQ(doubled.clientWidth, 880);
  EXPECT_EQ(doubled.clientHeight, 640);
  EXPECT_EQ(doubled.windowX, plain.windowX);
  EXPECT_EQ(doubled.windowY, plain.windowY);
  EXPECT_EQ(doubled.panelTop, plain.panelTop);
  // Divided, the screen may be smaller than the smallest window: the window is then larger than it.
  EXPECT_EQ(ScaledLayout({0, 0, 1920, 1080}, 4).clientWidth, 800);
}

// The division rounds down, not toward zero as C++ does: -1 at scale 2 gives -1 and -3 gives -2.
// Rounded toward zero, the pixel just left of the window would count as column 0 inside it.
TEST(Scale, WindowPositionsMapToTheEditorPixelTheyShow) {
  const struct {
    int window, scale, editor;
  } cases[] = {{0, 2, 0},   {1, 2, 0},   {2, 2, 1},  {1759, 2, 879}, {-1, 2, -1}, {-2, 2, -1},
               {-3, 2, -2}, {-1, 1, -1}, {11, 3, 3}, {-4, 4, -1},    {-5, 4, -2}};
  for (const auto& c : cases)
    EXPECT_EQ(ToEditorPixels(c.window, c.scale), c.editor) << c.window << " at " << c.scale;
}

TEST(Scale, EditorArgumentsTakeAScaleAndOneFileOrRecover) {
  const struct {
    std::vector<std::string> arguments;
    bool accepted;
    // 0 when no scale was given, the value with which ChooseScale goes on to the environment and
    // the display. A repeated option keeps its last value.
    int scale;
    std::string file;
    bool recover = false;
  } cases[] = {
      {{}, true, 0, ""},
      {{"sword.krva"}, true, 0, "sword.krva"},
      {{"--scale", "2", "sword.krva"}, true, 2, "sword.krva"},
      {{"sword.krva", "--scale=3"}, true, 3, "sword.krva"},
      {{"--scale", "2", "--scale", "1"}, true, 1, ""},
      {{"--", "--scale.krva"}, true, 0, "--scale.krva"},
      {{"--scale"}, false, 0, ""},
      {{"--scale", "5"}, false, 0, ""},
      {{"--scale=two"}, false, 0, ""},
      {{"--zoom", "2"}, false, 0, ""},
      {{"a.krva", "b.krva"}, false, 0, ""},
      {{"--recover"}, true, 0, "", true},
      {{"--scale", "2", "--recover"}, true, 2, "", true},
      {{"--recover", "--scale=4"}, true, 4, "", true},
      {{"--recover", "sword.krva"}, false, 0, ""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words = {"korvane"};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    // These pointers lead into the strings of words, which must therefore be complete before this
    // loop and stay unchanged until the parse is over.
    std::vector<char*> argv;
    for (std::string& word : words)
      argv.push_back(word.data());
    // Fresh for each case, so that no scale, file or recover flag carries over from the row
    // before.
    EditorArguments parsed;
    std::string problem;
    const bool accepted = ParseEditorArguments(static_cast<int>(argv.size()), argv.data(), parsed, problem);
    EXPECT_EQ(accepted, c.accepted) << ::testing::PrintToString(c.arguments) << ": " << problem;
    if (accepted) {
      EXPECT_EQ(parsed.scale, c.scale);
      EXPECT_EQ(parsed.file, c.file);
      EXPECT_EQ(parsed.recover, c.recover);
    } else {
      // A refusal has to give a reason; what it leaves in parsed is not looked at.
      EXPECT_FALSE(problem.empty());
    }
  }
}

TEST(Scale, TheArgumentComesBeforeTheEnvironmentAndBothBeforeTheDisplay) {
  const WorkArea dense{0, 0, 3840, 2400};
  std::string warning;
  EXPECT_EQ(ChooseScale(3, "1", 220, dense, warning), 3);
  EXPECT_EQ(ChooseScale(0, "1", 220, dense, warning), 1);
  EXPECT_EQ(ChooseScale(0, "4", 96, dense, warning), 4);
  EXPECT_EQ(ChooseScale(0, nullptr, 220, dense, warning), 2);
  EXPECT_EQ(ChooseScale(0, "", 96, dense, warning), 1);
  EXPECT_TRUE(warning.empty());
  // An unusable value is told and left aside.
  EXPECT_EQ(ChooseScale(0, "big", 220, dense, warning), 2);
  EXPECT_NE(warning.find("KORVANE_SCALE"), std::string::npos);
}

// A scale asked for that would put the window's right edge (PloF, Wav, the close box) off the screen
// gives way to the largest that fits, and says so.
TEST(Scale, AForcedScaleThatDoesNotFitFallsBackToOneThatDoes) {
  struct Case {
    WorkArea area;
    int argument;
    const char* environment;
    int expected;
  } cases[] = {
      {{0, 0, 1280, 1024}, 2, nullptr, 1},  // the doubled window would be 1600 wide
      {{0, 0, 2048, 1536}, 4, nullptr, 2},
      {{0, 0, 2048, 1536}, 0, "3", 2},
      {{0, 0, 1920, 1080}, 2, nullptr, 2},  // fits: 1600 x 1080
  };
  for (const Case& c : cases) {
    std::string warning;
    EXPECT_EQ(ChooseScale(c.argument, c.environment, 96, c.area, warning), c.expected) << c.area.width;
    EXPECT_EQ(ScaledLayout(c.area, c.expected).clientWidth * c.expected <= c.area.width, true);
    EXPECT_EQ(warning.empty(), c.expected == (c.argument ? c.argument : 3)) << warning;
  }
  std::string warning;
  ChooseScale(2, nullptr, 96, {0, 0, 1280, 1024}, warning);
  EXPECT_EQ(warning, "--scale 2 does not fit the 1280 x 1024 screen; scale 1 instead");
}

}  // namespace
}  // namespace korvane
