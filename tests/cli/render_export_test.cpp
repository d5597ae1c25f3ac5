// `korvane render` with export options, judged by other programs: ffprobe names what each file holds,
// sox decodes and resamples, ffmpeg's ebur128 measures loudness and true peak.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "audio_judges.h"
#include "cli_test_support.h"
#include "document/kinds.h"
#include "document/parameter_file.h"
#include "document/wav_export.h"
#include "document/wav_import.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "generators/generators.h"
#include "presets/preset_library.h"

namespace korvane {
namespace {

using cli_support::CommandOutcome;
using cli_support::RunKorvane;
using cli_support::RunProgram;
using support::ReadBytes;
using support::ScratchDirectory;

// One generator element as the palette drop makes it, `length` timeline pixels long.
SoundDocument OneElement(int kind, int32_t length, int32_t start = 10) {
  SoundDocument document;
  AddElement(document, kind, start, 120);
  ApplyKindDefaults(document, 0);
  document.elements[0].length = length;
  return document;
}

// A generator with an effect above it (a smaller row is mixed later), acting on it.
SoundDocument UnderEffect(int kind, int effectKind) {
  SoundDocument document = OneElement(kind, 240);
  AddElement(document, effectKind, 0, 20);
  ApplyKindDefaults(document, 1);
  document.elements[1].length = 400;
  RebuildOrder(document);
  return document;
}

// A long, low drone that fades under a reverb: a driven Magic growl of 1.05 s and an Rv above it.
SoundDocument FadingDrone() {
  SoundDocument document;
  AddElement(document, Magic, 0, 215);
  document.elements[0].length = 420;
  document.elements[0].params = {94000, 0, 30000, 10000, 180000, 160000, 0, 0, 0, 0, 0, 0, 0, 0};
  AddElement(document, Rv, 0, 55);
  document.elements[1].length = 300;
  document.elements[1].params = {30000, 20000, 100000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  RebuildOrder(document);
  return document;
}

class RenderExportTest : public ::testing::Test {
 protected:
  CommandOutcome Korvane(const std::vector<std::string>& arguments) { return RunKorvane(arguments, logs); }

  std::string Save(const SoundDocument& document, const std::string& name) {
    const std::string path = files.File(name);
    EXPECT_EQ(WriteParameterFile(document, path), SaveResult::Written);
    return path;
  }

  // A recorded sample as a sound designer would import it: half a second of pink noise falling away.
  // sox seeds its noise the same way in every run (-R): unseeded, one noise in about forty stood so far
  // above its loudness that -16 LUFS would lift its true peak above -1 dBTP.
  std::string SampleComposition() {
    const std::string wav = files.File("noise.wav");
    EXPECT_EQ(RunProgram("sox",
                         {"-R", "-n", "-r", "44100", "-b", "16", wav, "synth", "0.5", "pinknoise", "fade",
                          "q", "0", "0.5", "0.1", "vol", "0.7"},
                         logs)
                  .status,
              0);
    SoundDocument document;
    EXPECT_EQ(ImportWav(document, wav), ImportResult::Imported);
    return Save(document, "sample.krva");
  }

  // The whole output of the editor's play, and the part of it that its export writes.
  std::vector<int16_t> EditorOutput(const std::string& krva) {
    SoundDocument document;
    EXPECT_EQ(LoadParameterFile(document, krva, LoadMode::Replace), LoadResult::Loaded);
    Engine engine(KindGenerators());
    document.mixStale = true;
    RenderAndMix(document, engine);
    return std::vector<int16_t>(engine.pcmBuffer.begin(), engine.pcmBuffer.begin() + OutputCapacity);
  }
  std::vector<int16_t> EditorSamples(const std::string& krva) {
    const std::vector<int16_t> output = EditorOutput(krva);
    int first = 0, last = 0;
    EXPECT_TRUE(FindTrimmedRange(output.data(), first, last));
    return std::vector<int16_t>(output.begin() + first, output.begin() + last + 1);
  }

  ScratchDirectory files;
  ScratchDirectory logs;
};

// [SECTION] The editor's bytes

TEST_F(RenderExportTest, DefaultsAndTheirExplicitValuesGiveTheEditorsBytes) {
  for (int kind = Swing; kind <= Fire; ++kind) {
    SCOPED_TRACE(kind);
    const std::string input = Save(OneElement(kind, 60 * kind), "k.krva");
    ASSERT_EQ(Korvane({"render", input, "-o", files.File("default.wav")}).status, 0);
    ASSERT_EQ(Korvane({"render", input, "-o", files.File("explicit.wav"), "--format", "wav", "--rate",
                       "44100", "--bits", "16", "--channels", "1"})
                  .status,
              0);
    const std::vector<uint8_t> wav = ReadBytes(files.File("default.wav"));
    EXPECT_TRUE(cli_support::IsMonoWav44100(wav));
    EXPECT_EQ(cli_support::WavSamples(wav), EditorSamples(input));
    EXPECT_EQ(ReadBytes(files.File("explicit.wav")), wav);
  }
}

// FLAC, two channels or no trim at 16 bits carry the editor's samples themselves.
TEST_F(RenderExportTest, SixteenBitExportsOfOtherShapesCarryTheEditorsSamples) {
  const std::string input = Save(OneElement(Metal, 200, 40), "metal.krva");
  const auto asFloats = [](const std::vector<int16_t>& samples) {
    std::vector<float> floats;
    for (int16_t sample : samples)
      floats.push_back(sample / 32768.0f);
    return floats;
  };
  struct Case {
    std::string file;
    std::vector<std::string> options;
    int channels;
    std::vector<float> expected;
  };
  const Case cases[] = {{"out.flac", {}, 1, asFloats(EditorSamples(input))},
                        {"two.wav", {"--channels", "2"}, 2, asFloats(EditorSamples(input))},
                        {"whole.wav", {"--no-trim"}, 1, asFloats(EditorOutput(input))}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> arguments = {"render", input, "-o", files.File(c.file)};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(Korvane(arguments).status, 0);
    const std::vector<float> decoded = judges::DecodedBySox(files.File(c.file), logs);
    std::vector<float> firstChannel;
    for (std::size_t i = 0; i < decoded.size(); i += static_cast<std::size_t>(c.channels)) {
      firstChannel.push_back(decoded[i]);
      if (c.channels == 2) {
        EXPECT_EQ(decoded[i + 1], decoded[i]);
      }
    }
    EXPECT_EQ(firstChannel, c.expected);
  }
}

// [SECTION] Formats, rates, depths and channels

TEST_F(RenderExportTest, OtherProgramsReadEveryFormatWithTheAskedRateDepthAndChannels) {
  const std::string input = Save(OneElement(Explosion, 160), "boom.krva");
  struct Case {
    std::string file;
    std::vector<std::string> options;
    std::string codec;
    int rate, channels, bits;
  };
  const Case cases[] = {
      {"a.wav", {"--bits", "24", "--rate", "48000"}, "pcm_s24le", 48000, 1, 24},
      {"b.wav", {"--bits", "32f", "--channels", "2"}, "pcm_f32le", 44100, 2, 32},
      {"c.wav", {"--rate", "22050", "--channels", "2"}, "pcm_s16le", 22050, 2, 16},
      {"d.flac", {"--bits", "24", "--rate", "96000"}, "flac", 96000, 1, 24},
      {"e.flac", {"--rate", "8000"}, "flac", 8000, 1, 16},
      {"f.ogg", {"--rate", "48000", "--channels", "2"}, "vorbis", 48000, 2, 0},
      {"g.ogg", {"--rate", "192000"}, "vorbis", 192000, 1, 0},
      {"h.opus", {}, "opus", 48000, 1, 0},
      {"i.opus", {"--rate", "24000", "--channels", "2"}, "opus", 24000, 2, 0},
      {"j.mp3", {}, "mp3", 44100, 1, 0},
      {"k.mp3", {"--rate", "32000", "--channels", "2"}, "mp3", 32000, 2, 0},
      {"l.bin", {"--format", "flac"}, "flac", 44100, 1, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> arguments = {"render", input, "-o", files.File(c.file)};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    const CommandOutcome run = Korvane(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const judges::StreamFacts facts = judges::ProbedStream(files.File(c.file), logs);
    EXPECT_EQ(facts.codec, c.codec);
    EXPECT_EQ(facts.channels, c.channels);
    // Opus always decodes at 48 kHz; ffprobe reports the rate the file was made at only through its
    // header, which libsndfile writes as the input rate.
    EXPECT_EQ(facts.rate, c.codec == "opus" ? 48000 : c.rate);
    if (c.bits != 0) {
      EXPECT_EQ(facts.bits, c.bits);
    }
  }
}

TEST_F(RenderExportTest, WithoutOutputTheFileGoesBesideTheInputWithTheFormatsExtension) {
  const std::string input = Save(OneElement(Wood, 120), "knock.krva");
  ASSERT_EQ(Korvane({"render", input, "--format", "ogg"}).status, 0);
  EXPECT_EQ(judges::ProbedStream(files.File("knock.ogg"), logs).codec, "vorbis");
  EXPECT_EQ(files.Entries(), (std::vector<std::string>{"knock.krva", "knock.ogg"}));
}

TEST_F(RenderExportTest, A48kHzRenderMatchesSoxsOwnVeryHighQualityResample) {
  const std::string input = Save(OneElement(Magic, 240), "spell.krva");
  ASSERT_EQ(Korvane({"render", input, "-o", files.File("44100.wav")}).status, 0);
  ASSERT_EQ(
      Korvane({"render", input, "-o", files.File("48000.wav"), "--rate", "48000", "--bits", "32f"}).status,
      0);
  ASSERT_EQ(RunProgram("sox",
                       {files.File("44100.wav"), "-e", "floating-point", "-b", "32", files.File("sox.wav"),
                        "rate", "-v", "48000"},
                       logs)
                .status,
            0);
  const std::vector<float> ours = judges::DecodedBySox(files.File("48000.wav"), logs);
  const std::vector<float> theirs = judges::DecodedBySox(files.File("sox.wav"), logs);
  EXPECT_NEAR(static_cast<double>(ours.size()), static_cast<double>(theirs.size()), 1.0);
  EXPECT_GT(judges::Correlation(ours, theirs), 0.9999);
}

// 24-bit and float come from the mix before its rounding: rounded to 16 bits they are the editor's
// samples within one step, and the quiet tail keeps detail that 16 bits lose.
TEST_F(RenderExportTest, DeeperExportsRoundToTheEditorsSamplesAndKeepDetailBelowThem) {
  const std::string input = Save(OneElement(Metal, 300), "bell.krva");
  const std::vector<int16_t> editor = EditorSamples(input);
  for (const char* bits : {"24", "32f"}) {
    SCOPED_TRACE(bits);
    ASSERT_EQ(Korvane({"render", input, "-o", files.File("deep.wav"), "--bits", bits}).status, 0);
    const std::vector<float> deep = judges::DecodedBySox(files.File("deep.wav"), logs);
    ASSERT_EQ(deep.size(), editor.size());
    int withDetail = 0;
    for (std::size_t i = 0; i < deep.size(); ++i) {
      const double steps = deep[i] * 32768.0;
      ASSERT_LE(std::fabs(std::nearbyint(steps) - editor[i]), 1.0) << "sample " << i;
      withDetail += steps != std::nearbyint(steps);
    }
    EXPECT_GT(withDetail, static_cast<int>(deep.size()) / 2);
  }
}

// [SECTION] Level

struct LoudnessCase {
  const char* name;
  std::vector<std::string> options;
};

TEST_F(RenderExportTest, LoudnessNormalisationMeasuresMinus16WithFfmpeg) {
  // Lengths and outputs of every kind, shorter and longer than the 400 ms window. Fire's peaks stand
  // far above its loudness: it reaches −16 LUFS only with the true-peak limit at 0 dBTP.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {Save(OneElement(Swing, 240), "swing.krva"), {}},
      {Save(OneElement(Explosion, 240), "explosion.krva"), {"--rate", "48000", "--channels", "2"}},
      {Save(OneElement(Magic, 120), "magic.krva"), {"--format", "ogg"}},
      {Save(OneElement(Wood, 240), "wood.krva"), {"--bits", "32f"}},
      {Save(OneElement(Metal, 120), "metal.krva"), {"--format", "flac", "--bits", "24"}},
      {Save(OneElement(Electric, 120), "electric.krva"), {}},
      {Save(OneElement(Fire, 240), "fire.krva"), {"--true-peak-limit", "0"}},
      {SampleComposition(), {"--rate", "48000"}},
      {Save(UnderEffect(Swing, Vol), "vol.krva"), {}},
      {Save(UnderEffect(Electric, Rv), "reverb.krva"), {"--no-trim"}},
      {Save(UnderEffect(Wood, Eq), "eq.krva"), {}},
  };
  for (const auto& [input, options] : cases) {
    SCOPED_TRACE(input + " " + (options.empty() ? "" : options[0]));
    std::string extension = "wav";
    if (!options.empty() && options[0] == "--format")
      extension = options[1];
    const std::string output = files.File("normalised." + extension);
    std::vector<std::string> arguments = {"render", input, "-o", output, "--normalize", "lufs:-16"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const CommandOutcome run = Korvane(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NEAR(judges::LoudnessByFfmpeg(output, logs).integratedLufs, -16.0, 0.3);
  }
}

// A long, fading drone: scaled down, more of its tail falls below the absolute gate and the relative
// gate rises with what is left, so one gain from the unscaled loudness missed −24 LUFS by 0.8 LU.
TEST_F(RenderExportTest, LoudnessNormalisationOfAFadingDroneLandsOnItsTarget) {
  const std::string input = Save(FadingDrone(), "drone.krva");
  for (const char* target : {"-24", "-30"}) {
    SCOPED_TRACE(target);
    const std::string output = files.File("drone.wav");
    const CommandOutcome run =
        Korvane({"render", input, "-o", output, "--normalize", std::string("lufs:") + target});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NEAR(judges::LoudnessByFfmpeg(output, logs).integratedLufs, std::stod(target), 0.1);
  }
}

// A sound whose peaks stand more than 15 dB above its loudness cannot reach −16 LUFS under a −1 dBTP
// ceiling: the gain stops at the ceiling and a note says what was reached.
TEST_F(RenderExportTest, LoudnessNormalisationStopsAtTheTruePeakLimitAndSaysSo) {
  for (int kind : {Swing, Fire}) {
    SCOPED_TRACE(kind);
    const std::string input = Save(OneElement(kind, 120), "peaky.krva");
    const std::string output = files.File("limited.wav");
    const CommandOutcome run = Korvane({"render", input, "-o", output, "--normalize", "lufs:-16"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string prefix = "korvane: " + input + ": reaches ";
    ASSERT_EQ(run.err.rfind(prefix, 0), 0u) << run.err;
    const double reached = std::stod(run.err.substr(prefix.size()));
    EXPECT_LT(reached, -16.3);
    EXPECT_NE(run.err.find("above -1.0 dBTP"), std::string::npos);
    const judges::MeasuredLoudness measured = judges::LoudnessByFfmpeg(output, logs);
    EXPECT_NEAR(measured.integratedLufs, reached, 0.3);
    EXPECT_NEAR(measured.truePeakDbtp, -1.0, 0.2);
  }
}

TEST_F(RenderExportTest, PeakNormalisationHitsItsTarget) {
  const std::string input = Save(OneElement(Electric, 200), "zap.krva");
  struct Case {
    const char* normalize;
    std::vector<std::string> options;
  };
  const Case cases[] = {{"peak:-1", {}},
                        {"peak:-6.5", {"--bits", "24", "--rate", "48000"}},
                        {"peak:0", {"--bits", "32f"}},
                        {"truepeak:-1", {}},
                        {"truepeak:-3", {"--rate", "96000", "--bits", "24"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.normalize);
    const std::string output = files.File("peak.wav");
    std::vector<std::string> arguments = {"render", input, "-o", output, "--normalize", c.normalize};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    ASSERT_EQ(Korvane(arguments).status, 0);
    const std::string normalize = c.normalize;
    const double target = std::stod(normalize.substr(normalize.find(':') + 1));
    if (normalize.rfind("peak:", 0) == 0) {
      EXPECT_NEAR(judges::SamplePeakBySox(output, logs), target, 0.05);
    } else {
      // ffmpeg resamples to 48 kHz before its own 4× true-peak search and prints one decimal.
      EXPECT_NEAR(judges::LoudnessByFfmpeg(output, logs).truePeakDbtp, target, 0.15);
    }
  }
}

// [SECTION] The true-peak limiter

// Every preset, at the two levels games level their one-shots to, through the shapes an export takes.
class LimitedPresetsTest : public RenderExportTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LimitedPresetsTest, ReachTheirLoudnessUnderTheCeilingByFfmpeg) {
  const std::string target = GetParam();
  const std::vector<std::vector<std::string>> shapes = {
      {}, {"--rate", "48000", "--channels", "2"}, {"--format", "flac", "--bits", "24"}, {"--bits", "32f"}};
  const PresetLibrary& library = BuiltInPresets();
  ASSERT_GE(library.presets.size(), 30u);
  for (std::size_t p = 0; p < library.presets.size(); ++p) {
    const Preset& preset = library.presets[p];
    const std::vector<std::string>& shape = shapes[p % shapes.size()];
    SCOPED_TRACE(preset.name + (shape.empty() ? "" : " " + shape[1]));
    const std::string input = files.File(preset.name + ".krva");
    support::WriteBytes(input, preset.bytes);
    const bool flac = !shape.empty() && shape[0] == "--format";
    const std::string output = files.File(preset.name + (flac ? ".flac" : ".wav"));
    std::vector<std::string> arguments = {"render",         input,    "-o", output, "--normalize",
                                          "lufs:" + target, "--limit"};
    arguments.insert(arguments.end(), shape.begin(), shape.end());
    const CommandOutcome run = Korvane(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NEAR(judges::LoudnessByFfmpeg(output, logs).integratedLufs, std::stod(target), 0.5);
    EXPECT_LE(judges::TruePeakByFfmpeg(output, logs), -1.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, LimitedPresetsTest, ::testing::Values("-16", "-18"));

TEST_F(RenderExportTest, TheLimiterHoldsItsCeilingAndLeavesAQuietSoundAlone) {
  const std::string input = Save(OneElement(Swing, 120), "swing.krva");
  // Alone, it takes the sound's own peaks down to the ceiling it is given.
  for (const char* ceiling : {"-3", "-6"}) {
    SCOPED_TRACE(ceiling);
    const std::string output = files.File("limited.wav");
    const CommandOutcome run =
        Korvane({"render", input, "-o", output, "--limit", "--true-peak-limit", ceiling});
    ASSERT_EQ(run.status, 0) << run.err;
    const double truePeak = judges::TruePeakByFfmpeg(output, logs);
    EXPECT_LE(truePeak, std::stod(ceiling));
    EXPECT_GT(truePeak, std::stod(ceiling) - 0.5);
  }
  // A sound whose true peak stays under the ceiling comes out as it does without the limiter.
  const std::string plain = files.File("plain.wav"), limited = files.File("quiet.wav");
  ASSERT_EQ(Korvane({"render", input, "-o", plain, "--normalize", "lufs:-30"}).status, 0);
  ASSERT_EQ(Korvane({"render", input, "-o", limited, "--normalize", "lufs:-30", "--limit"}).status, 0);
  EXPECT_EQ(ReadBytes(limited), ReadBytes(plain));
}

// [SECTION] Errors

TEST_F(RenderExportTest, OptionsThatCannotBeMetAreUsageErrorsAndWriteNothing) {
  const std::string input = Save(OneElement(Swing, 120), "s.krva");
  const std::vector<std::vector<std::string>> cases = {
      {"-o", files.File("out.xyz")},
      {"-o", files.File("out.wav.gz")},
      {"--format", "aiff"},
      {"--rate", "7999"},
      {"--rate", "192001"},
      {"--rate", "48k"},
      {"--bits", "20"},
      {"--bits", "24", "--format", "ogg"},
      {"--bits", "32f", "--format", "flac"},
      {"--channels", "3"},
      {"--format", "opus", "--rate", "44100"},
      {"--format", "mp3", "--rate", "96000"},
      {"--normalize", "lufs:3"},
      {"--normalize", "lufs:-80"},
      {"--normalize", "peak:0.5"},
      {"--normalize", "loud:-16"},
      {"--normalize", "lufs:"},
      {"--normalize", "lufs:nan"},
      {"--true-peak-limit", "-1"},
      {"--normalize", "lufs:-16", "--true-peak-limit", "1"},
      {"--rate"},
  };
  for (const auto& options : cases) {
    SCOPED_TRACE(options[0] + " " + options.back());
    std::vector<std::string> arguments = {"render", input};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const CommandOutcome run = Korvane(arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(files.Entries(), std::vector<std::string>{"s.krva"});
  }
}

TEST_F(RenderExportTest, SilentSoundsAndUnwritableOutputsWithOptions) {
  SoundDocument muted = OneElement(Swing, 120);
  muted.elements[0].muted = 1;
  const std::string silent = Save(muted, "muted.krva");
  const CommandOutcome quiet = Korvane({"render", silent, "--format", "flac", "--normalize", "lufs:-16"});
  EXPECT_EQ(quiet.status, 3);
  EXPECT_NE(quiet.err.find("silent"), std::string::npos);

  // A normalisation that leaves nothing the file can hold is a silent output too; the same level
  // stays audible in a deeper file.
  const std::string swing = Save(OneElement(Swing, 120), "swing.krva");
  const struct {
    std::vector<std::string> options;
    int status;
  } levels[] = {
      {{"--normalize", "peak:-300"}, 3}, {{"--normalize", "truepeak:-300", "--bits", "32f"}, 3},
      {{"--normalize", "peak:-100"}, 3}, {{"--normalize", "peak:-100", "--bits", "24"}, 0},
      {{"--normalize", "peak:-80"}, 0},
  };
  for (const auto& level : levels) {
    SCOPED_TRACE(level.options[1] + " " + level.options.back());
    std::vector<std::string> arguments = {"render", swing, "-o", files.File("quiet.wav")};
    arguments.insert(arguments.end(), level.options.begin(), level.options.end());
    const CommandOutcome run = Korvane(arguments);
    EXPECT_EQ(run.status, level.status) << run.err;
    EXPECT_EQ(std::filesystem::exists(files.File("quiet.wav")), level.status == 0);
    if (level.status == 3) {
      EXPECT_EQ(run.err, "korvane: " + swing + ": the sound is silent; no file written\n");
    }
    std::filesystem::remove(files.File("quiet.wav"));
  }
  std::filesystem::remove(swing);

  const std::string input = Save(OneElement(Swing, 120), "s.krva");
  const CommandOutcome unwritable = Korvane({"render", input, "-o", files.File("no/dir/out.ogg")});
  EXPECT_EQ(unwritable.status, 2);
  EXPECT_NE(unwritable.err.find("no/dir/out.ogg"), std::string::npos);
  EXPECT_EQ(files.Entries(), (std::vector<std::string>{"muted.krva", "s.krva"}));
}

// The one writer's rules: a link is followed and stays a link; the file it names is replaced whole.
TEST_F(RenderExportTest, AnExportThroughALinkReplacesTheFileItNames) {
  const std::string input = Save(OneElement(Swing, 120), "s.krva");
  support::WriteBytes(files.File("real.flac"), {'o', 'l', 'd'});
  std::filesystem::create_symlink("real.flac", files.File("link.flac"));
  ASSERT_EQ(Korvane({"render", input, "-o", files.File("link.flac"), "--bits", "24"}).status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(files.File("link.flac")));
  EXPECT_EQ(judges::ProbedStream(files.File("real.flac"), logs).bits, 24);
  EXPECT_EQ(files.Entries(), (std::vector<std::string>{"link.flac", "real.flac", "s.krva"}));
}

}  // namespace
}  // namespace korvane
