#include <gtest/gtest.h>

#include <SDL2/SDL_ttf.h>

#include <string>

#include "document/parameter_file.h"
#include "editor/greys.h"
#include "editor/session.h"
#include "generators/generators.h"
#include "shell/font.h"

namespace korvane {
namespace {

struct NoWindow final : WindowPort {
  void ShowFrame(const Surface&) override {}
};
struct NoPlayback final : PlaybackDevice {
  void StartPlayback() override {}
  void StopPlayback() override {}
};

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(TTF_Init(), 0);
    const std::string file = FindFontFile(WindowFontFamily);
    ASSERT_FALSE(file.empty());
    std::string failure;
    ASSERT_TRUE(text.Open(file, WindowFontCellHeight, failure)) << failure;
  }
  void TearDown() override {
    text.Close();
    TTF_Quit();
  }
  TtfTextRenderer text;
};

TEST_F(TextTest, OneLineFitsTheTwelvePixelCellInItsColour) {
  Surface s = MakeSurface(120, 30, 0x404040);
  text.DrawText(s, 10, 5, "Korvane", 0xE0E0E0, 100);
  int top = 30, bottom = -1, left = 120, right = -1, full = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 120; ++x) {
      const Colour c = GetPixel(s, x, y);
      if (c == 0x404040)
        continue;
      // Partly covered pixels lie between the background and the text colour, channel by channel.
      ASSERT_EQ((c >> 16) & 0xFF, c & 0xFF);
      ASSERT_GE(c & 0xFF, 0x40u);
      ASSERT_LE(c & 0xFF, 0xE0u);
      full += (c & 0xFF) >= 0xC0;  // stems close to the full colour
      top = std::min(top, y);
      bottom = std::max(bottom, y);
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  EXPECT_GE(top, 5);
  EXPECT_LE(bottom, 5 + WindowFontCellHeight - 1);
  EXPECT_GE(left, 10);
  EXPECT_GT(full, 20);
  EXPECT_GT(right - left, 6 * 5);  // seven characters of a monospace face
  EXPECT_EQ(text.Measure("Korvane"), 7 * text.Measure("K"));
}

TEST_F(TextTest, NothingIsDrawnRightOfTheClipOrOutsideTheSurface) {
  Surface s = MakeSurface(40, 12, 0);
  text.DrawText(s, -3, -2, "WWWWWWWWWW", 0xFFFFFF, 20);
  for (int y = 0; y < 12; ++y) {
    for (int x = 17; x < 40; ++x)
      ASSERT_EQ(GetPixel(s, x, y), 0u) << x << "," << y;
  }
  text.DrawText(s, 0, 0, std::string("\xC3\x28 \xFF broken", 10), 0xFFFFFF,
                40);  // not UTF-8: drawn or not, never a fault
  text.DrawText(s, 0, 0, "", 0xFFFFFF, 40);
}

// The title bar's name, drawn by the editor after a load tried a path: shortened as the title shows it.
TEST_F(TextTest, DocumentNameIsShortenedAsDrawn) {
  const struct {
    std::string path;  // the load's stem is this path without its extension
    std::string shown;
  } cases[] = {
      {"/tmp//sounds\\hit.krva", "/tmp/sounds/hit.krva"},
      {"/home/someone/projects/game/sfx/percussion/metal/anvil_strike_03.krva",
       "/ho...cussion/metal/anvil_strike_03.krva"},
      // A two-byte character across the cut is kept whole, so the tail starts one byte earlier.
      {"/home/someone/projects/game/sfx/\xC3\xA9tude/metal/anvil_strike_0003.krva",
       "/ho...\xC3\xA9tude/metal/anvil_strike_0003.krva"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    EditorSession session(KindGenerators());
    SpriteSheets sheets;
    std::string failure;
    ASSERT_TRUE(LoadSpriteSheets(sheets, failure));
    NoWindow window;
    NoPlayback playback;
    SessionStart start;
    start.layout = ComputeLayout(1024, 768);
    StartSession(session, {&window, nullptr, &playback, nullptr, &text}, start, std::move(sheets));
    // no such file: only the name changes
    LoadParameterFile(session.document, c.path, LoadMode::Replace);

    Surface expected = session.view.backBuffer;
    FillBox(expected, 230, 2, 880 - 444, 16, greys::TitleStrip);
    text.DrawText(expected, 230, 4, c.shown, greys::TitleText, 880 - 444);
    bool same = true;
    for (int y = 0; y < 20 && same; ++y) {
      for (int x = 230; x < 230 + 436 && same; ++x)
        same = GetPixel(session.view.backBuffer, x, y) == GetPixel(expected, x, y);
    }
    EXPECT_TRUE(same);
  }
}

}  // namespace
}  // namespace korvane
