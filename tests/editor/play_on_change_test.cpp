// Play on change: every finished edit plays the document at once, so the last sound played (what W
// exports) is always the document's; P turns it off and the choice is kept between runs. Also what a
// play shows of its sound: the levels and their clip warning, the spectrogram view, and a playhead
// that stops where the sound ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>

#include "document/wav_export.h"
#include "editor/greys.h"
#include "editor/last_sound.h"
#include "editor/overlays.h"
#include "editor/panel.h"
#include "editor/settings.h"
#include "engine/render.h"
#include "engine/render_path.h"
#include "session_fixture.h"

namespace korvane {
namespace {

using testing::Centre;
using testing::ContentX;
using testing::SliderX;
using testing::SliderY;
using testing::TestEditor;

constexpr int BlockX = ContentX + 150, BlockY = CanvasTop + 105;  // the Swing added at canvas (100, 100)

// The document's sound as `korvane render` makes it from the saved file: a fresh document and engine.
std::vector<int16_t> RenderedFromFile(const std::vector<uint8_t>& file) {
  SoundDocument document;
  EXPECT_EQ(LoadParameterBytes(document, file.data(), file.size(), LoadMode::Replace), LoadResult::Loaded);
  Engine engine{KindGenerators()};
  UseReferencePath(engine);
  document.mixStale = true;
  RenderAndMix(document, engine);
  return {engine.pcmBuffer.begin(), engine.pcmBuffer.begin() + OutputCapacity};
}

std::vector<int16_t> LastPlayed(const TestEditor& s) {
  return {s.engine.pcmBuffer.begin(), s.engine.pcmBuffer.begin() + OutputCapacity};
}

int Starts(const TestEditor& s) {
  int count = 0;
  for (std::size_t at = s.playback.calls.find("start"); at != std::string::npos;
       at = s.playback.calls.find("start", at + 1))
    ++count;
  return count;
}

class PlayOnChangeTest : public testing::SessionTest {
 public:
  std::unique_ptr<TestEditor> Playing() {
    auto editor = NewSession();
    SetSettingOn(editor->session.settings, PlayOnChangeSetting, true);
    editor->Add(Swing, 100, 100);
    editor->Add(Vol, 300, 40);
    editor->ClickCanvas(150, 105);  // the Swing is current: its sliders show
    editor->playback.calls.clear();
    return editor;
  }
};

struct Change {
  const char* name;
  std::function<void(PlayOnChangeTest&, TestEditor&)> make;
};

const Change Changes[] = {
    {"slider released",
     [](PlayOnChangeTest&, TestEditor& s) {
       s.Drag(SliderX(3), SliderY(110000), SliderX(3), SliderY(40000));
     }},
    {"keypad entry",
     [](PlayOnChangeTest&, TestEditor& s) {
       const Point label = Centre(s.session, {Control::ValueLabel, 3});
       s.Click(label.x, label.y);
       for (int key : {5, KeypadSetKey}) {
         const Point at = Centre(s.session, {Control::KeypadKey, key});
         s.Click(at.x, at.y);
       }
     }},
    {"move", [](PlayOnChangeTest&, TestEditor& s) { s.Drag(BlockX, BlockY, BlockX + 100, BlockY + 50); }},
    {"resize",
     [](PlayOnChangeTest&, TestEditor& s) { s.Drag(ContentX + 242, BlockY, ContentX + 292, BlockY); }},
    {"palette drop",
     [](PlayOnChangeTest&, TestEditor& s) {
       const Point icon = Centre(s.session, {Control::PaletteIcon, Magic});
       s.Drag(icon.x, icon.y, ContentX + 500, CanvasTop + 200);
     }},
    {"delete", [](PlayOnChangeTest&, TestEditor& s) { s.Key(keys::Delete); }},
    {"mute", [](PlayOnChangeTest&, TestEditor& s) { s.Click(BlockX, BlockY, RightButton); }},
    {"paste",
     [](PlayOnChangeTest& t, TestEditor& s) {
       auto other = t.NewSession();
       other->Add(Metal, 20, 250);
       other->Chord({keys::Ctrl}, keys::C);
       s.Chord({keys::Ctrl}, keys::V);
     }},
};

TEST_F(PlayOnChangeTest, EveryFinishedEditPlaysTheDocumentOnceAndUndoPlaysWhatItGivesBack) {
  for (const Change& change : Changes) {
    SCOPED_TRACE(change.name);
    auto s = Playing();
    const std::vector<uint8_t> before = s->Saved();
    change.make(*this, *s);
    ASSERT_NE(s->Saved(), before);
    EXPECT_EQ(Starts(*s), 1) << s->playback.calls;
    EXPECT_EQ(LastPlayed(*s), RenderedFromFile(s->Saved()));

    s->Undo();
    EXPECT_EQ(Starts(*s), 2);
    EXPECT_EQ(LastPlayed(*s), RenderedFromFile(before));
  }
}

TEST_F(PlayOnChangeTest, AMutationThenUndoLeavesTheSlidersSoundForW) {
  auto s = Playing();
  const std::vector<uint8_t> original = s->Saved();
  s->Key(keys::M);
  EXPECT_EQ(Starts(*s), 1) << "M plays its mutation once";
  s->Undo();
  ASSERT_EQ(s->Saved(), original);
  s->Key(keys::W);
  std::ifstream exported(s->document.stem + ".wav", std::ios::binary);
  std::vector<uint8_t> wav((std::istreambuf_iterator<char>(exported)), {});
  const std::vector<int16_t> expected = RenderedFromFile(original);
  std::vector<uint8_t> written;
  ASSERT_TRUE(EncodeTrimmedWav(s->session.wavHeader, expected.data(), written));
  EXPECT_EQ(wav, written);
}

TEST_F(PlayOnChangeTest, PTurnsItOffAndOnTheChoiceIsKeptAndTheTitleShowsIt) {
  auto s = Playing();
  const std::string settingsFile = (directory / "editor.conf").string();
  LoadSettings(s->session.settings, settingsFile);
  ASSERT_TRUE(SettingOn(s->session.settings, PlayOnChangeSetting, true)) << "on until turned off";
  const Rect about = PlaceOf(s->session, {Control::About}).picture;
  const int markX = about.x - 4 - 30 + 1;  // the mark's first column, left of the "ver" button
  DrawPlayOnChangeMark(s->session);
  EXPECT_NE(GetPixel(s->session.view.backBuffer, markX, 8), 0x404040u) << "the mark shows while on";

  s->Key(keys::P);
  EXPECT_FALSE(SettingOn(s->session.settings, PlayOnChangeSetting, true));
  EXPECT_EQ(GetPixel(s->session.view.backBuffer, markX, 8), 0x404040u) << "the title strip is plain when off";
  s->Drag(SliderX(3), SliderY(110000), SliderX(3), SliderY(40000));
  EXPECT_EQ(Starts(*s), 0);

  // The next editor reads the same settings file.
  auto next = NewSession();
  LoadSettings(next->session.settings, settingsFile);
  EXPECT_FALSE(SettingOn(next->session.settings, PlayOnChangeSetting, true)) << "kept between runs";
  next->Key(keys::P);
  auto third = NewSession();
  LoadSettings(third->session.settings, settingsFile);
  EXPECT_TRUE(SettingOn(third->session.settings, PlayOnChangeSetting, true));
}

TEST_F(PlayOnChangeTest, AValueThatIsNeitherOnNorOffKeepsItOn) {
  const std::string settingsFile = (directory / "editor.conf").string();
  const auto read = [&](const std::string& text) {
    std::ofstream(settingsFile, std::ios::binary) << text;
    EditorSettings settings;
    LoadSettings(settings, settingsFile);
    return SettingOn(settings, PlayOnChangeSetting, true);
  };
  EXPECT_TRUE(read("units-view=1\nplay-on-change=maybe\n\njunk\n"));
  EXPECT_TRUE(read(""));
  EXPECT_FALSE(read("play-on-change=0\n"));
}

// [SECTION] What a play shows of its sound

std::vector<int16_t> Output(std::initializer_list<std::pair<int, int16_t>> samples) {
  std::vector<int16_t> output(OutputCapacity + 400, 0);
  for (const auto& [at, value] : samples)
    output[at] = value;
  return output;
}

TEST(OutputLevelsTest, AFullScaleSampleOrATruePeakOverZeroClips) {
  std::vector<int16_t> sine(OutputCapacity + 400, 0);
  for (int i = 0; i < 4410; ++i)
    sine[i] = static_cast<int16_t>(16384 * std::sin(i * 2 * 3.14159265358979 * 1000 / 44100));
  const OutputLevels half = MeasureOutputLevels(sine.data());
  ASSERT_TRUE(half.measured);
  EXPECT_NEAR(half.figures.samplePeakDbfs, -6.02, 0.05);
  EXPECT_FALSE(half.Clips());

  const OutputLevels full = MeasureOutputLevels(Output({{100, 32767}, {101, -32768}, {102, 1000}}).data());
  EXPECT_EQ(full.fullScaleSamples, 2);
  EXPECT_TRUE(full.Clips());

  // A sine at a quarter of the rate sampled half a sample off its peaks: every sample (±28284) lies
  // under full scale, the wave between them 3 dB above its samples, over 0 dBTP.
  std::vector<int16_t> between(OutputCapacity + 400, 0);
  for (int i = 0; i < 4410; ++i)
    between[i] = static_cast<int16_t>(40000 * std::sin((i + 0.5) * 3.14159265358979 / 2));
  const OutputLevels over = MeasureOutputLevels(between.data());
  EXPECT_EQ(over.fullScaleSamples, 0);
  EXPECT_GT(over.figures.truePeakDbtp, 0);
  EXPECT_TRUE(over.Clips());

  EXPECT_FALSE(MeasureOutputLevels(Output({}).data()).measured);
}

class LastSoundTest : public testing::SessionTest {};

TEST_F(LastSoundTest, AfterAPlayTheLevelsShowBesideTheWaveformAndMatchTheExport) {
  a->Add(Swing, 100, 100);
  a->Key(keys::A);
  const OutputLevels& levels = a->session.lastSound.levels;
  ASSERT_TRUE(levels.measured);
  const OutputLevels direct = MeasureOutputLevels(a->engine.pcmBuffer.data());
  EXPECT_EQ(levels.figures.truePeakDbtp, direct.figures.truePeakDbtp);
  EXPECT_EQ(levels.figures.integratedLufs, direct.figures.integratedLufs);
  // Drawn with the waveform, in the canvas's top right corner; the blocks stay in front of it.
  EXPECT_EQ(a->text.lastText, LevelsText(levels));
  const int width = static_cast<int>(LevelsText(levels).size());
  EXPECT_EQ(GetPixel(a->session.view.canvasBackground, CanvasWidth - 8 - width, 4), greys::TitleText);
  EXPECT_EQ(GetPixel(a->session.view.canvasBackground, CanvasWidth - 8 - width - 2, 4), greys::DarkFace);
}

TEST_F(LastSoundTest, ASoundThatClipsSaysSoInRed) {
  // Three full-volume swings on one spot: their sum passes full scale.
  for (int i = 0; i < 3; ++i) {
    a->Add(Swing, 100, 60 + 60 * i);
    a->document.elements[i].params[0] = 200000;
  }
  a->Key(keys::A);
  ASSERT_TRUE(a->session.lastSound.levels.Clips());
  EXPECT_EQ(a->text.lastText.rfind("CLIP ", 0), 0u) << a->text.lastText;
  EXPECT_EQ(GetPixel(a->session.view.canvasBackground, CanvasWidth - 9, 4), Rgb(255, 84, 64));
}

TEST_F(LastSoundTest, ThePlayheadStopsAtTheSoundsEnd) {
  a->Add(Swing, 0, 100);  // 144 columns long: the sound ends well before two seconds
  a->Key(keys::A);
  const int end = a->session.lastSound.end;
  ASSERT_GT(end, 0);
  ASSERT_LT(end, OutputCapacity / 2);
  a->playback.heard = end - 200;
  AdvancePlayhead(a->session);
  EXPECT_GE(a->session.overlays.playhead.column, 0);
  a->playback.heard = end + 10;  // the device still plays the silence after it
  AdvancePlayhead(a->session);
  EXPECT_EQ(a->session.overlays.playhead.column, -1);
  EXPECT_FALSE(a->session.overlays.playhead.following);
}

TEST_F(LastSoundTest, GShowsThePlotsSpectrogramBehindTheTimelineAndBack) {
  a->Add(Explosion, 100, 100);
  a->Key(keys::A);
  const std::vector<Colour> waveform = a->session.view.canvasBackground.pixels;
  a->Key(keys::G);
  const std::vector<uint32_t> spectrogram =
      OutputSpectrogram(a->engine.pcmBuffer.data(), CanvasWidth, CanvasHeight);
  // Below the levels' corner, the plot's pixels.
  const std::size_t levelsRows = 20 * CanvasWidth;
  const std::vector<Colour>& shown = a->session.view.canvasBackground.pixels;
  EXPECT_TRUE(std::equal(shown.begin() + levelsRows, shown.end(), spectrogram.begin() + levelsRows));
  EXPECT_NE(shown, waveform);
  a->Key(keys::G);
  EXPECT_EQ(a->session.view.canvasBackground.pixels, waveform);
}

}  // namespace
}  // namespace korvane
