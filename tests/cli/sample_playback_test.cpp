// A WAV file made by sox, imported with `korvane import` and rendered with `korvane render`: the
// sample plays at the speed it was recorded at, and an import into a base keeps the base's elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "document/kinds.h"
#include "document/parameter_file.h"
#include "document/sound_document.h"
#include "generators/generators.h"

namespace korvane {
namespace {

using cli_support::CommandOutcome;
using cli_support::IsMonoWav44100;
using cli_support::RunKorvane;
using cli_support::RunProgram;
using cli_support::WavSamples;
using support::ReadBytes;
using support::ScratchDirectory;

constexpr int ImportedStartSample = 4410;  // an imported sample starts 40 pixels in
constexpr int EndFadeStart = 88150;        // the output's last 50 samples fade out

class SamplePlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("sox --version > /dev/null 2>&1") != 0)
      GTEST_SKIP() << "sox is not installed";
  }

  // A mono 16-bit tone at 6 dB below full scale, so that playing it at full volume stays below the knee.
  std::string MakeTone(const std::string& name, int rate, const std::string& seconds,
                       const std::string& hertz) {
    const std::string path = files.File(name);
    const CommandOutcome run = RunProgram("sox",
                                          {"-n", "-r", std::to_string(rate), "-b", "16", "-c", "1", path,
                                           "synth", seconds, "sine", hertz, "gain", "-6"},
                                          logs);
    EXPECT_EQ(run.status, 0) << run.err;
    return path;
  }

  // The file's samples as sox itself reads them.
  std::vector<int16_t> SoxValues(const std::string& wav) {
    const std::string raw = files.File("values.raw");
    const CommandOutcome run =
        RunProgram("sox", {wav, "-t", "raw", "-e", "signed", "-b", "16", "-L", raw}, logs);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<uint8_t> bytes = ReadBytes(raw);
    std::vector<int16_t> values;
    for (std::size_t at = 0; at + 1 < bytes.size(); at += 2)
      values.push_back(static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8));
    return values;
  }

  void Korvane(const std::vector<std::string>& arguments) {
    const CommandOutcome run = RunKorvane(arguments, logs);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
  }

  ScratchDirectory files, logs;
};

// The input at 44100 Hz: each value repeated where the rate divides 44100, otherwise the nearest earlier
// value of the time each output sample stands for; never more than the output's two seconds.
std::vector<int16_t> AtOutputRate(const std::vector<int16_t>& in, int rate) {
  std::vector<int16_t> out;
  if (44100 % rate == 0) {
    const std::size_t step = 44100 / rate;
    for (std::size_t j = 0; j < step * in.size() && j < 88200; ++j)
      out.push_back(in[j / step]);
  } else {
    const double ratio = 44100.0 / rate;
    const std::size_t count = static_cast<std::size_t>(std::min(in.size() * ratio, 88200.0));
    for (std::size_t j = 0; j < count; ++j)
      out.push_back(in[static_cast<std::size_t>(j / ratio)]);
  }
  return out;
}

// What the render's WAV must hold: the sample at full volume from its start on, cut at the end of the
// output, the last 50 samples faded, the silence at both ends trimmed.
std::vector<int16_t> ExpectedWav(const std::vector<int16_t>& converted) {
  std::vector<int16_t> output(OutputCapacity, 0);
  for (std::size_t k = 0; k < converted.size() && ImportedStartSample + k < OutputCapacity; ++k)
    output[ImportedStartSample + k] = converted[k];
  for (int i = EndFadeStart; i < OutputCapacity; ++i)
    output[i] = static_cast<int16_t>(output[i] * (0.02 * (OutputCapacity - i)));
  const auto sounding = [](int16_t s) { return s != 0; };
  const auto first = std::find_if(output.begin(), output.end(), sounding);
  const auto last = std::find_if(output.rbegin(), output.rend(), sounding).base();
  return first < last ? std::vector<int16_t>(first, last) : std::vector<int16_t>{};
}

TEST_F(SamplePlayback, PlaysAtItsRecordedSpeed) {
  struct Case {
    int rate;
    const char* seconds;
    const char* hertz;
    int storedSamples;  // after the conversion to 44100 Hz
  };
  const Case cases[] = {
      {22050, "0.5", "440", 22050},  // every value twice
      {48000, "1", "1000", 44100},   // 44100 of every 48000
      {11025, "2.5", "300", 88200},  // every value four times, cut at two seconds and so into the end fade
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz");
    const std::string wav = MakeTone("tone.wav", c.rate, c.seconds, c.hertz);
    Korvane({"import", wav, "-o", files.File("imported.krva")});
    Korvane({"render", files.File("imported.krva"), "-o", files.File("out.wav")});

    const std::vector<int16_t> converted = AtOutputRate(SoxValues(wav), c.rate);
    ASSERT_EQ(converted.size(), static_cast<std::size_t>(c.storedSamples));
    SoundDocument imported;
    ASSERT_EQ(LoadParameterFile(imported, files.File("imported.krva"), LoadMode::Replace),
              LoadResult::Loaded);
    EXPECT_EQ(imported.elements[0].params[3], c.storedSamples);

    const std::vector<uint8_t> out = ReadBytes(files.File("out.wav"));
    ASSERT_TRUE(IsMonoWav44100(out));
    const std::vector<int16_t> played = WavSamples(out);
    const std::vector<int16_t> expected = ExpectedWav(converted);
    ASSERT_EQ(played.size(), expected.size());
    const auto mismatch = std::mismatch(played.begin(), played.end(), expected.begin());
    EXPECT_TRUE(mismatch.first == played.end())
        << "first difference at sample " << (mismatch.first - played.begin()) << ": " << *mismatch.first
        << ", not " << *mismatch.second;
  }
}

TEST_F(SamplePlayback, ImportIntoABaseKeepsItsElementsAndAddsTheSampleLast) {
  SoundDocument base;
  AddElement(base, Swing, 100, 200);
  ApplyKindDefaults(base, 0);
  AddElement(base, Rv, 0, 50);
  ApplyKindDefaults(base, 1);
  const std::string basePath = files.File("base.krva");
  ASSERT_EQ(WriteParameterFile(base, basePath), SaveResult::Written);
  const std::vector<uint8_t> baseBytes = ReadBytes(basePath);

  const std::string wav = MakeTone("tone.wav", 22050, "0.5", "440");
  Korvane({"import", "--into", basePath, wav, "-o", files.File("merged.krva")});
  EXPECT_EQ(ReadBytes(basePath), baseBytes);

  SoundDocument merged;
  ASSERT_EQ(LoadParameterFile(merged, files.File("merged.krva"), LoadMode::Replace), LoadResult::Loaded);
  ASSERT_EQ(merged.count, 3);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("element " + std::to_string(i));
    support::ExpectSameStoredFields(base.elements[i], merged.elements[i]);
  }
  const SoundElement& sample = merged.elements[2];
  EXPECT_EQ(sample.kind, Sample);
  EXPECT_EQ(sample.start, 40);
  EXPECT_EQ(sample.row, 60);
  EXPECT_EQ(sample.params[0], 200000);
  EXPECT_EQ(sample.params[1], 100000);
  const std::vector<int16_t> converted = AtOutputRate(SoxValues(wav), 22050);
  ASSERT_EQ(sample.params[3], static_cast<int32_t>(converted.size()));
  EXPECT_EQ(std::vector<int16_t>(sample.samples.get(), sample.samples.get() + converted.size()), converted);
}

}  // namespace
}  // namespace korvane
