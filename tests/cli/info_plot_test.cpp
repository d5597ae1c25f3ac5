// `korvane info` and `korvane plot` through the executable: the figures agree with sox and ffmpeg, and
// the picture shows silence where the sound is silent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio_judges.h"
#include "cli_test_support.h"
#include "document/kinds.h"
#include "document/parameter_file.h"
#include "document/wav_export.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "formats/sound_plot.h"
#include "generators/generators.h"

namespace korvane {
namespace {

using cli_support::CommandOutcome;
using cli_support::RunKorvane;
using cli_support::RunProgram;
using support::ReadBytes;
using support::ScratchDirectory;

// The value of "key" in the n-th object of `json`: a number, or NaN for null or a missing key.
double JsonField(const std::string& json, const std::string& key, int object = 0) {
  // The search counts occurrences of the key, not braces, so `object` selects the right object
  // only while each earlier one prints that key, if only as null.
  std::size_t at = 0;
  for (int k = 0; k <= object; ++k) {
    // From the second round on, the search starts one character past the last match, otherwise it
    // would find the same key again.
    at = json.find("\"" + key + "\": ", at == 0 ? 0 : at + 1);
    // NaN compares unequal to everything, so a missing key fails the numeric checks below instead
    // of passing as zero.
    if (at == std::string::npos)
      return NAN;
  }
  // The 4 covers the two quotes, the colon and the space: for "frames" the value starts 10
  // characters after the match. stod then stops at the first character that is not part of the
  // number.
  const std::string rest = json.substr(at + key.size() + 4);
  return rest.rfind("null", 0) == 0 ? NAN : std::stod(rest);
}

// The sounds and pictures go into one scratch directory and the runs' logs into another, so a test
// can list `files` and see just what it saved and what the commands wrote there.
class InfoPlotTest : public ::testing::Test {
 protected:
  CommandOutcome Korvane(const std::vector<std::string>& arguments) { return RunKorvane(arguments, logs); }
  CommandOutcome Sox(const std::vector<std::string>& arguments) { return RunProgram("sox", arguments, logs); }

  std::string Save(const SoundDocument& document, const std::string& name) {
    const std::string path = files.File(name);
    // An EXPECT, because ASSERT cannot be used in a function that returns a value; after a failed
    // save the path is still returned and the test goes on.
    EXPECT_EQ(WriteParameterFile(document, path), SaveResult::Written);
    return path;
  }

  ScratchDirectory files;
  ScratchDirectory logs;
};

SoundDocument OneElement(int kind, int32_t start, int32_t length) {
  SoundDocument document;
  AddElement(document, kind, start, 120);
  ApplyKindDefaults(document, 0);
  // The length is set after the kind's defaults, so that the caller's value is the one that stays.
  document.elements[0].length = length;
  return document;
}

// [SECTION] info

TEST_F(InfoPlotTest, InfoOfAKnownToneMatchesItsFigures) {
  const std::string tone = files.File("tone.wav");
  ASSERT_EQ(Sox({"-n", "-r", "48000", "-b", "24", tone, "synth", "1", "sine", "1000", "vol", "0.5"}).status,
            0);
  const CommandOutcome run = Korvane({"info", "--json", tone});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(JsonField(run.out, "duration_seconds"), 1.0);
  EXPECT_EQ(JsonField(run.out, "frames"), 48000);
  EXPECT_EQ(JsonField(run.out, "sample_rate"), 48000);
  EXPECT_EQ(JsonField(run.out, "channels"), 1);
  // Half of full scale is 20·log10(0.5) = −6.02 dB.
  EXPECT_NEAR(JsonField(run.out, "sample_peak_dbfs"), -6.02, 0.01);
  // At 48 samples per cycle a sample falls on the crest itself (the 12th after a zero crossing),
  // so the true peak equals the sample peak.
  EXPECT_NEAR(JsonField(run.out, "true_peak_dbtp"), -6.02, 0.05);
  // One channel of a full-scale 1 kHz sine reads −3.01 LUFS.
  EXPECT_NEAR(JsonField(run.out, "integrated_lufs"), -9.03, 0.05);
  // The tone is steady, so its loudest window reads the same as the whole.
  EXPECT_NEAR(JsonField(run.out, "max_momentary_lufs"), -9.03, 0.05);
  EXPECT_NEAR(JsonField(run.out, "spectral_centroid_hz"), 1000, 15);
  EXPECT_NEAR(JsonField(run.out, "integrated_lufs"), judges::LoudnessByFfmpeg(tone, logs).integratedLufs,
              0.1);
}

// A rendered composition, longer and shorter than the 400 ms window: info reads the file that render
// writes, and ffmpeg (on the file padded to one whole window when shorter) and sox agree with it.
TEST_F(InfoPlotTest, InfoOfAParameterFileAgreesWithMetersOfItsRender) {
  for (int32_t length : {300, 40}) {
    SCOPED_TRACE(length);
    // Both rounds use the same name, so the second save and render replace the first round's
    // files.
    const std::string input = Save(OneElement(Explosion, 10, length), "boom.krva");
    ASSERT_EQ(Korvane({"render", input}).status, 0);
    const std::string wav = files.File("boom.wav");
    const CommandOutcome run = Korvane({"info", "--json", input});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<uint8_t> bytes = ReadBytes(wav);
    // 44 bytes of WAV header, then 2 bytes for each frame of 16-bit mono: a file of 96044 bytes
    // holds 48000 frames.
    EXPECT_EQ(JsonField(run.out, "frames"), static_cast<double>((bytes.size() - 44) / 2));
    const judges::MeasuredLoudness ffmpeg = judges::LoudnessByFfmpeg(wav, logs);
    EXPECT_NEAR(JsonField(run.out, "integrated_lufs"), ffmpeg.integratedLufs, 0.1);
    EXPECT_NEAR(JsonField(run.out, "true_peak_dbtp"), ffmpeg.truePeakDbtp, 0.2);
    EXPECT_NEAR(JsonField(run.out, "sample_peak_dbfs"), judges::SamplePeakBySox(wav, logs), 0.01);
    // Each text report begins with the path it was given; that and the character after it are cut
    // off, since only the rest can be equal.
    EXPECT_EQ(Korvane({"info", wav}).out.substr(wav.size() + 1),
              Korvane({"info", input}).out.substr(input.size() + 1));
  }
}

TEST_F(InfoPlotTest, InfoReportsEveryFileAndNamesTheOnesItCannotRead) {
  SoundDocument muted = OneElement(Wood, 10, 60);
  muted.elements[0].muted = 1;
  const std::string silent = Save(muted, "silent.krva");
  // The quotes in the name make the JSON output escape them.
  const std::string odd = files.File("say \"hi\".wav");
  ASSERT_EQ(Sox({"-R", "-n", "-r", "22050", "-c", "2", odd, "synth", "0.2", "noise"}).status, 0);
  // Only the FLAC marker and two more bytes: the type is recognisable but there is no sound to
  // read.
  support::WriteBytes(files.File("broken.flac"), {'f', 'L', 'a', 'C', 0, 0});

  // The unreadable file stands in the middle, which shows that the command goes on after a
  // failure.
  const CommandOutcome run = Korvane({"info", "--json", silent, files.File("broken.flac"), odd});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
  EXPECT_NE(run.err.find("broken.flac"), std::string::npos);
  ASSERT_EQ(run.out.front(), '[');
  EXPECT_EQ(run.out.substr(run.out.size() - 2), "]\n");
  EXPECT_EQ(JsonField(run.out, "frames", 0), 0);
  EXPECT_TRUE(std::isnan(JsonField(run.out, "integrated_lufs", 0)));  // null: nothing to measure
  EXPECT_NE(run.out.find("say \\\"hi\\\".wav\""), std::string::npos);
  // Index 1 is the third file, because the broken one leaves no object in the array.
  EXPECT_EQ(JsonField(run.out, "channels", 1), 2);

  const CommandOutcome text = Korvane({"info", odd});
  EXPECT_EQ(text.status, 0);
  EXPECT_NE(text.out.find("  integrated         "), std::string::npos);
  // 0.2 s at 22050 Hz is 4410 frames.
  EXPECT_NE(text.out.find("(4410 frames at 22050 Hz, 2 channels)"), std::string::npos);
  EXPECT_EQ(Korvane({"info"}).status, 1);
  EXPECT_EQ(Korvane({"info", "--loud", odd}).status, 1);
}

// A recording at 8 kHz whose header claims 2 GB, held sparsely on disk: a quiet tone in its first
// second, a loud one from its tenth minute on, silence everywhere else. info and plot measure and draw
// its first ten minutes and say so; the converting import seeks to --from. None of them holds more
// than it keeps: under an address-space limit far below the file's claim they still answer.
TEST_F(InfoPlotTest, ARecordingLongerThanTenMinutesIsMeasuredOverItsFirstTenAndNeverHeldWhole) {
  constexpr int Rate = 8000;
  constexpr uint32_t DataBytes = 2000000000;
  const std::string claim = files.File("claim.wav");
  {
    std::ofstream out(claim, std::ios::binary);
    const auto put32 = [&](uint32_t value) { out.write(reinterpret_cast<const char*>(&value), 4); };
    const auto put16 = [&](uint16_t value) { out.write(reinterpret_cast<const char*>(&value), 2); };
    out.write("RIFF", 4);
    put32(36 + DataBytes);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(1);
    put32(Rate);
    put32(Rate * 2);
    put16(2);
    put16(16);
    out.write("data", 4);
    put32(DataBytes);
    const auto tone = [&](double fromSeconds, double amplitude) {
      out.seekp(static_cast<std::streamoff>(44 + 2 * static_cast<int64_t>(fromSeconds * Rate)));
      for (int n = 0; n < Rate; ++n)
        put16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(amplitude * std::sin(n * 0.25)))));
    };
    tone(0, 3277);     // −20 dBFS
    tone(600, 32000);  // −0.2 dBFS, just past the measured ten minutes
  }
  std::filesystem::resize_file(claim, 44 + DataBytes);
  const double claimedSeconds = DataBytes / 2.0 / Rate;

  // 1 GiB of address space: the whole claim decoded to doubles would need eight.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  const std::string limit = "";  // the sanitizers reserve far more address space than this for themselves
#else
  const std::string limit = "ulimit -v 1048576; ";
#endif
  const auto limited = [&](const std::vector<std::string>& arguments) {
    std::string command = limit + "exec " + cli_support::Quoted(KORVANE_EXECUTABLE);
    for (const std::string& argument : arguments)
      command += " " + cli_support::Quoted(argument);
    return RunProgram("sh", {"-c", command}, logs);
  };

  const CommandOutcome json = limited({"info", "--json", claim});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(JsonField(json.out, "frames"), DataBytes / 2);
  EXPECT_EQ(JsonField(json.out, "duration_seconds"), claimedSeconds);
  EXPECT_EQ(JsonField(json.out, "measured_seconds"), 600);
  EXPECT_NEAR(JsonField(json.out, "sample_peak_dbfs"), -20.0, 0.01);  // the loud tone lies past the part
  const CommandOutcome text = limited({"info", claim});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("  measured           the first 600.000 s\n"), std::string::npos) << text.out;

  const CommandOutcome plot = limited({"plot", claim, "-o", files.File("claim.png")});
  ASSERT_EQ(plot.status, 0) << plot.err;
  EXPECT_EQ(RunProgram("identify", {"-format", "%w %h", files.File("claim.png")}, logs).out, "960 560");

  const std::string krva = files.File("loud.krva");
  const CommandOutcome imported = limited({"import", claim, "-o", krva, "--convert", "--from", "600"});
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_NE(imported.err.find("kept the 2.00 s from 600.00 s on"), std::string::npos) << imported.err;
  SoundDocument document;
  ASSERT_EQ(LoadParameterFile(document, krva, LoadMode::Replace), LoadResult::Loaded);
  int peak = 0;
  for (int i = 0; i < document.elements[0].params[3]; ++i)
    peak = std::max(peak, std::abs(static_cast<int>(document.elements[0].samples[i])));
  EXPECT_GT(peak, 30000);  // the loud tone, sought at once
  EXPECT_LT(peak, 32768);

  // A file that only measures ten minutes or less is measured whole, as before: no line says otherwise.
  const CommandOutcome whole = Korvane({"info", Save(OneElement(Swing, 10, 60), "short.krva")});
  EXPECT_EQ(whole.out.find("measured"), std::string::npos);
}

// [SECTION] plot

// Two sounds with silence between them, drawn over the whole two seconds.
TEST_F(InfoPlotTest, PlotIsAPngOfItsSizeWhoseColumnsAreSilentWhereTheSoundIs) {
  SoundDocument document = OneElement(Wood, 20, 60);
  AddElement(document, Metal, 420, 180);
  ApplyKindDefaults(document, 1);
  document.elements[1].length = 80;
  const std::string input = Save(document, "two.krva");
  // Without trimming, the columns span the whole output buffer, which the mapping from column to
  // samples below relies on.
  const CommandOutcome run = Korvane({"plot", input, "--no-trim"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string png = files.File("two.png");
  const CommandOutcome size = RunProgram("identify", {"-format", "%w %h %m", png}, logs);
  EXPECT_EQ(size.out, "960 560 PNG");
  ASSERT_EQ(RunProgram("convert", {png, "-depth", "8", "rgb:" + files.File("pixels.rgb")}, logs).status, 0);
  const std::vector<uint8_t> pixels = ReadBytes(files.File("pixels.rgb"));
  // Fatal, because `pixel` indexes this array without a bounds check.
  ASSERT_EQ(pixels.size(), 960u * 560u * 3u);
  const auto pixel = [&](int x, int y) {
    // Rows of 960 pixels, 3 bytes each, with no header: pixel (2, 1) starts at byte (960 + 2) · 3
    // = 2886.
    const std::size_t at = (static_cast<std::size_t>(y) * 960 + x) * 3;
    return Rgb{pixels[at], pixels[at + 1], pixels[at + 2]};
  };

  // The same saved file is rendered again in this process, to learn from the samples which columns
  // should be silent.
  SoundDocument played;
  ASSERT_EQ(LoadParameterFile(played, input, LoadMode::Replace), LoadResult::Loaded);
  Engine engine(KindGenerators());
  played.mixStale = true;
  RenderAndMix(played, engine);
  using Layout = PlotLayout;
  const double samplesPerColumn = static_cast<double>(OutputCapacity) / Layout::PlotWidth;
  const int spectrumReach = 512;  // half the spectrogram's frame, in samples
  int silentColumns = 0, soundingColumns = 0;
  for (int column = 0; column < Layout::PlotWidth; ++column) {
    const int first = static_cast<int>(column * samplesPerColumn),
              end = static_cast<int>((column + 1) * samplesPerColumn);
    int loudest = 0, loudestNear = 0;
    // The range is clamped to the buffer, as the first and last columns reach beyond its ends.
    for (int i = std::max(0, first - spectrumReach); i < std::min(OutputCapacity, end + spectrumReach); ++i) {
      const int magnitude = std::abs(static_cast<int>(engine.pcmBuffer[i]));
      loudestNear = std::max(loudestNear, magnitude);
      if (i >= first && i < end)
        loudest = std::max(loudest, magnitude);
    }
    int waveformPixels = 0, floorPixels = 0;
    for (int y = Layout::WaveTop; y < Layout::WaveTop + Layout::WaveHeight; ++y)
      waveformPixels += pixel(Layout::PlotLeft + column, y) == WaveformColour();
    for (int y = Layout::SpectrumTop; y < Layout::SpectrumTop + Layout::SpectrumHeight; ++y)
      floorPixels += pixel(Layout::PlotLeft + column, y) == SpectrogramColour(-INFINITY);
    SCOPED_TRACE(column);
    // A silent column needs silence within the spectrum's reach too, since a frame there would
    // pick up a neighbouring sound. Columns that are merely quiet, or silent but close to a sound,
    // meet neither condition and are not judged.
    if (loudestNear == 0) {
      EXPECT_EQ(waveformPixels, 0);
      EXPECT_EQ(floorPixels, Layout::SpectrumHeight);
      ++silentColumns;
    } else if (loudest > 1000) {
      EXPECT_GT(waveformPixels, 0);
      EXPECT_LT(floorPixels, Layout::SpectrumHeight / 2);
      ++soundingColumns;
    }
  }
  // These totals keep the loop from passing emptily, as it would if no column had met either
  // condition.
  EXPECT_GT(silentColumns, 400);
  EXPECT_GT(soundingColumns, 30);
}

TEST_F(InfoPlotTest, PlotWritesWhereAskedAndRefusesWhatItCannotDraw) {
  const std::string input = Save(OneElement(Swing, 10, 120), "swing.krva");
  ASSERT_EQ(Korvane({"plot", input, "-o", files.File("picture.png")}).status, 0);
  EXPECT_EQ(RunProgram("identify", {"-format", "%w %h", files.File("picture.png")}, logs).out, "960 560");

  SoundDocument muted = OneElement(Swing, 10, 120);
  muted.elements[0].muted = 1;
  EXPECT_EQ(Korvane({"plot", Save(muted, "muted.krva")}).status, 3);
  EXPECT_EQ(Korvane({"plot", files.File("missing.krva")}).status, 2);
  // One output name cannot serve two inputs.
  EXPECT_EQ(Korvane({"plot", input, "-o", files.File("a.png"), files.File("other.krva")}).status, 1);
  EXPECT_EQ(Korvane({"plot"}).status, 1);
  // The exact listing shows that the refused calls left no picture, and that -o replaced the
  // default swing.png instead of adding to it.
  EXPECT_EQ(files.Entries(), (std::vector<std::string>{"muted.krva", "picture.png", "swing.krva"}));
}

}  // namespace
}  // namespace korvane
