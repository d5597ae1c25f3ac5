// The units view: U shows each slider's value in the sound's units in place of its 0 … 200 figure and
// an Eq band's frequency in place of its glyph, and the choice outlives the session through the
// settings file. Off again, the panel is the one drawn without it, pixel for pixel.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <string>

#include "editor/settings.h"
#include "editor/units_view.h"
#include "panel_fixture.h"

namespace korvane {
namespace {

std::string Units(const SoundElement& element, int column) {
  return "u" + std::to_string(element.kind) + "." + std::to_string(column);
}
std::string Heading(const SoundElement& element, int column) {
  return element.kind == Eq ? "f" + std::to_string(column) : "";
}

class UnitsViewTest : public testing::PanelTest {
 protected:
  void SetUp() override {
    settingsFile = std::filesystem::temp_directory_path() /
                   ("korvane-units-" + std::to_string(::getpid()) + "/editor.conf");
    std::filesystem::remove_all(settingsFile.parent_path());
    PanelTest::SetUp();
  }
  void TearDown() override { std::filesystem::remove_all(settingsFile.parent_path()); }
  void StartWithUnits() {
    session.view.unitsValue = Units;
    session.view.unitsHeading = Heading;
    LoadSettings(session.settings, settingsFile.string());
  }
  std::filesystem::path settingsFile;
};

TEST_F(UnitsViewTest, ShowsUnitsAndFrequenciesAndIsKeptInTheSettings) {
  StartWithUnits();
  AddCurrent(Eq);
  DrawParameterPanel(session);
  const Surface plain = session.view.backBuffer;
  const Rect label = PlaceOf(session, {Control::ValueLabel, 0}).picture;
  const Rect glyph = PlaceOf(session, {Control::SliderGlyph, 5}).picture;

  ToggleUnitsView(session);
  DrawParameterPanel(session);
  ASSERT_TRUE(session.view.unitsShown);
  // The figure's digits are gone; the text box of "u10.0" stands centred under the track.
  const int middle = PlaceOf(session, {Control::SliderTrack, 0}).picture.x + 9;
  EXPECT_EQ(BackAt(middle, label.y), greys::TitleText);
  EXPECT_EQ(BackAt(middle - 2, label.y), greys::TitleText);
  EXPECT_EQ(BackAt(middle + 3, label.y), greys::DarkFace);
  // "f5" over the glyph's place, the rest of it panel.
  EXPECT_EQ(BackAt(glyph.x + glyph.width / 2, glyph.y + 6), greys::TitleText);
  EXPECT_EQ(BackAt(glyph.x, glyph.y), greys::DarkFace);
  EXPECT_TRUE(SettingOn(session.settings, UnitsViewSetting));

  // A new session finds the view on; U again gives the plain panel back and keeps that.
  EditorSettings reread;
  LoadSettings(reread, settingsFile.string());
  EXPECT_TRUE(SettingOn(reread, UnitsViewSetting));
  ToggleUnitsView(session);
  DrawParameterPanel(session);
  EXPECT_EQ(session.view.backBuffer.pixels, plain.pixels);
  LoadSettings(reread, settingsFile.string());
  EXPECT_FALSE(SettingOn(reread, UnitsViewSetting));
}

TEST_F(UnitsViewTest, SettingsKeepNamesTheyDoNotKnow) {
  std::filesystem::create_directories(settingsFile.parent_path());
  {
    std::FILE* file = std::fopen(settingsFile.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("other-view=1\r\nbroken line\n=0\nunits-view=0\n", file);
    std::fclose(file);
  }
  EditorSettings settings;
  LoadSettings(settings, settingsFile.string());
  EXPECT_TRUE(SettingOn(settings, "other-view"));
  EXPECT_FALSE(SettingOn(settings, UnitsViewSetting));
  ASSERT_TRUE(SetSettingOn(settings, UnitsViewSetting, true));
  EditorSettings reread;
  LoadSettings(reread, settingsFile.string());
  EXPECT_TRUE(SettingOn(reread, "other-view"));
  EXPECT_TRUE(SettingOn(reread, UnitsViewSetting));
}

}  // namespace
}  // namespace korvane
