/*
 * Runs the vary command as a user would and judges it by its exit status, its messages and the
 * files it leaves behind. Each test starts from a freshly written hit.krva with the same three
 * elements, runs the command on it or on a file made for the case, and then loads, renders or
 * measures the results. Folder listings are compared whole, so a leftover file fails a test just
 * as a missing one does. That is why logs and helper renders go to a second directory. Expected
 * sounds and sizes come from further runs of the same executable, not from stored data.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "audio_judges.h"
#include "cli_test_support.h"
#include "document/kinds.h"
#include "document/parameter_file.h"
#include "document/variation.h"
#include "generators/generators.h"
#include "output_test_support.h"

namespace korvane {
namespace {

using cli_support::CommandOutcome;
using cli_support::RunKorvane;
using support::ReadBytes;
using support::ScratchDirectory;

namespace fs = std::filesystem;

// A Swing under an Rv, and a short Wood: two generators and an effect.
SoundDocument Composition() {
  // The order of the elements matters: tests reach the Swing as element 0 and the Wood as element
  // 1 when they change a start, compare a seed or mute a volume.
  SoundDocument document;
  AddElement(document, Swing, 0, 200);
  ApplyKindDefaults(document, 0);
  document.elements[0].length = 60;
  AddElement(document, Wood, 40, 220);
  ApplyKindDefaults(document, 1);
  document.elements[1].length = 12;
  AddElement(document, Rv, 0, 20);
  ApplyKindDefaults(document, 2);
  document.elements[2].length = 80;
  return document;
}

class VaryTest : public ::testing::Test {
 protected:
  // The input is written anew for every test, so a test may overwrite it, as the one on default
  // seeds does. A failed write here is fatal and keeps the test body from running on a missing
  // file.
  void SetUp() override {
    input = files.File("hit.krva");
    ASSERT_EQ(WriteParameterFile(Composition(), input), SaveResult::Written);
  }

  // Returns the outcome unchecked, since many runs here are meant to fail with a status of their
  // own.
  CommandOutcome Korvane(const std::vector<std::string>& arguments) { return RunKorvane(arguments, logs); }

  // A failed load is reported with EXPECT because ASSERT cannot be used in a function that returns
  // a value. The test then goes on with whatever the document holds, so later failures may only
  // follow from this one.
  static SoundDocument Load(const std::string& path) {
    SoundDocument document;
    EXPECT_EQ(LoadParameterFile(document, path, LoadMode::Replace), LoadResult::Loaded) << path;
    return document;
  }

  // The WAV that `korvane render` writes for a parameter file.
  std::vector<uint8_t> Rendered(const std::string& parameterFile) {
    // One name in the log directory serves every call. Each render replaces the one before, so the
    // bytes are read before returning.
    const std::string wav = logs.File("rendered.wav");
    EXPECT_EQ(Korvane({"render", parameterFile, "-o", wav}).status, 0);
    return ReadBytes(wav);
  }

  // Lists names one level deep, subdirectories included. The directory must exist, as the iterator
  // throws otherwise.
  std::vector<std::string> Written(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory))
      names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so names are sorted before they can be compared
    // with a list.
    std::sort(names.begin(), names.end());
    return names;
  }

  ScratchDirectory files, logs;
  std::string input;
};

TEST_F(VaryTest, SeedOnlyVariantsAreDistinctAudibleFilesThatDifferOnlyInTheirGeneratorSeeds) {
  const CommandOutcome run = Korvane({"vary", input, "-n", "4", "--seed", "5"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  // Without -o the variants land beside the input, so the listing holds hit.krva as well.
  EXPECT_EQ(Written(files.Path()),
            (std::vector<std::string>{"hit.krva", "hit_01.krva", "hit_01.wav", "hit_02.krva", "hit_02.wav",
                                      "hit_03.krva", "hit_03.wav", "hit_04.krva", "hit_04.wav"}));
  const SoundDocument original = Load(input);
  // The input's own render goes in first, so a variant that sounds like the original fails the
  // insert below just as one that repeats an earlier variant does.
  std::set<std::vector<uint8_t>> sounds{Rendered(input)};
  for (const char* stem : {"hit_01", "hit_02", "hit_03", "hit_04"}) {
    SCOPED_TRACE(stem);
    const SoundDocument variant = Load(files.File(std::string(stem) + ".krva"));
    ASSERT_EQ(variant.count, original.count);
    for (int i = 0; i < original.count; ++i) {
      const SoundElement &was = original.elements[i], &now = variant.elements[i];
      EXPECT_EQ(now.kind, was.kind);
      EXPECT_EQ(now.start, was.start);
      EXPECT_EQ(now.length, was.length);
      for (int slot = 0; slot < ParameterSlots; ++slot) {
        // Slot 1 holds the seed in generator kinds only. For the Rv the same slot is an ordinary
        // parameter and must stay as it was.
        if (slot == 1 && IsGeneratorKind(was.kind)) {
          EXPECT_NE(now.params[slot], was.params[slot]);
        } else {
          EXPECT_EQ(now.params[slot], was.params[slot]) << "element " << i << " slot " << slot;
        }
      }
    }
    // The WAV beside it is the variant's own render, and no two sounds are alike.
    const std::vector<uint8_t> wav = ReadBytes(files.File(std::string(stem) + ".wav"));
    EXPECT_TRUE(cli_support::IsMonoWav44100(wav));
    EXPECT_EQ(wav, Rendered(files.File(std::string(stem) + ".krva")));
    EXPECT_TRUE(sounds.insert(wav).second);
  }
}

TEST_F(VaryTest, TheSameSeedGivesTheSameFilesAndTheDefaultSeedFollowsTheFile) {
  // Only the first variant's parameter file is returned, which is enough to tell two seeds apart.
  // Folder a is used twice, so the command must also accept a folder that already holds its files.
  auto vary = [&](const std::string& directory, std::vector<std::string> extra) {
    std::vector<std::string> arguments{"vary", input, "-n", "2", "-o", files.File(directory)};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    EXPECT_EQ(Korvane(arguments).status, 0);
    return ReadBytes(files.File(directory + "/hit_01.krva"));
  };
  EXPECT_EQ(vary("a", {"--seed", "11"}), vary("b", {"--seed=11"}));
  EXPECT_NE(vary("a", {"--seed", "11"}), vary("c", {"--seed", "12"}));
  // With no seed given, two runs on one input must agree although their output folders differ, so
  // the default can depend on neither the folder nor the time.
  EXPECT_EQ(vary("d", {}), vary("e", {}));

  // Another file: other default variants, though the seed of the variation is not given.
  SoundDocument moved = Composition();
  // Only the Wood's start changes, from 40 to 41, while the seed compared below belongs to the
  // untouched Swing. A difference there can come only from the default seed following the whole
  // file.
  moved.elements[1].start = 41;
  ASSERT_EQ(WriteParameterFile(moved, input), SaveResult::Written);
  vary("f", {});
  SoundDocument first = Load(files.File("d/hit_01.krva")), second = Load(files.File("f/hit_01.krva"));
  EXPECT_NE(first.elements[0].params[1], second.elements[0].params[1]);
}

TEST_F(VaryTest, MutationMovesOnlyTheVisibleSlidersWithinItsPercentage) {
  ASSERT_EQ(Korvane({"vary", input, "-n", "3", "--mutate", "10", "-o", files.File("out")}).status, 0);
  const SoundDocument original = Load(input);
  std::set<int> movedSlots;
  for (const char* name : {"out/hit_01.krva", "out/hit_02.krva", "out/hit_03.krva"}) {
    const SoundDocument variant = Load(files.File(name));
    for (int i = 0; i < original.count; ++i) {
      const int kind = original.elements[i].kind;
      for (int slot = 0; slot < ParameterSlots; ++slot) {
        const int32_t was = original.elements[i].params[slot], now = variant.elements[i].params[slot];
        if (slot == 1 && IsGeneratorKind(kind))
          continue;  // a new seed, anywhere
        if (!IsMutableParameter(kind, slot)) {
          EXPECT_EQ(now, was) << name << " element " << i << " slot " << slot;
          continue;
        }
        // The bound is a share of the full range, not of the slider's own value: 10 per cent of
        // 200000 is 20000, so a slider at 50000 may land anywhere from 30000 to 70000, not just
        // from 45000 to 55000. The two checks after it hold sliders near an end inside the range.
        EXPECT_LE(std::abs(now - was), 20000) << name << " element " << i << " slot " << slot;
        EXPECT_GE(now, 0);
        EXPECT_LE(now, ParamMaximum);
        if (now != was)
          movedSlots.insert(kind * 100 + slot);
      }
    }
  }
  // Each entry is kind times 100 plus slot, so a slider that moved in several variants counts
  // once. The check on the Rv's slot 2 shows that effects are mutated too, not only generators.
  EXPECT_GT(movedSlots.size(), 15u);  // most sliders of the three elements moved
  EXPECT_TRUE(movedSlots.count(Rv * 100 + 2));
}

// The link stands where the last of the four files would go and has another name than the input.
// The command therefore has to follow links when it compares paths, and has to check every target
// before it writes the first.
TEST_F(VaryTest, AVariantIsNeverWrittenOverItsInput) {
  const std::vector<uint8_t> before = ReadBytes(input);
  fs::create_directory(files.File("out"));
  fs::create_symlink(input, files.File("out/hit_02.wav"));
  const CommandOutcome run = Korvane({"vary", input, "-n", "2", "-o", files.File("out")});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("hit_02.wav: is the input itself; nothing written"), std::string::npos) << run.err;
  EXPECT_EQ(ReadBytes(input), before);
  EXPECT_EQ(Written(files.Path() / "out"), std::vector<std::string>{"hit_02.wav"});  // not even the first
}

// A round-robin set for a game: eight variants at one loudness under one ceiling, as ffmpeg measures
// them, named as the game's folder wants them.
TEST_F(VaryTest, ANormalisedSetPlaysAtOneLoudnessUnderTheCeiling) {
  const std::string folder = files.File("sounds");
  // The folder does not exist yet, so the command has to create it. The variant number is padded
  // to two digits even in a set of eight, which gives hit-rr01 to hit-rr08.
  const CommandOutcome run = Korvane({"vary", input, "-n", "8", "--normalize", "lufs:-18", "--limit",
                                      "--format", "flac", "--out-dir", folder, "--name", "hit-rr{variant}"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  std::vector<std::string> expected;
  for (int v = 1; v <= 8; ++v) {
    const std::string name = "hit-rr0" + std::to_string(v);
    expected.push_back(name + ".flac");
    expected.push_back(name + ".krva");
  }
  std::sort(expected.begin(), expected.end());
  ASSERT_EQ(Written(folder), expected);
  for (int v = 1; v <= 8; ++v) {
    const std::string sound = folder + "/hit-rr0" + std::to_string(v) + ".flac";
    SCOPED_TRACE(sound);
    EXPECT_NEAR(judges::LoudnessByFfmpeg(sound, logs).integratedLufs, -18.0, 0.5);
    EXPECT_LE(judges::TruePeakByFfmpeg(sound, logs), -1.0);
  }
}

TEST_F(VaryTest, WhatCannotVaryIsRefusedAndNothingIsWritten) {
  SoundDocument effectsOnly;
  AddElement(effectsOnly, Eq, 0, 100);
  ApplyKindDefaults(effectsOnly, 0);
  const std::string effects = files.File("effects.krva");
  ASSERT_EQ(WriteParameterFile(effectsOnly, effects), SaveResult::Written);

  // One imported sample: it sounds, but has no seed.
  SoundDocument sample;
  AddElement(sample, Swing, 0, 100);
  SoundElement& recorded = sample.elements[0];
  recorded.kind = Sample;
  recorded.length = 40;
  recorded.params = {170000, 100000, 0, 1000};
  // A sawtooth of 25 periods of 40 samples, rising from -16000 to 15200, so every value fits in 16
  // bits and the sample is clearly audible.
  for (int i = 0; i < 1000; ++i)
    recorded.samples[i] = static_cast<int16_t>((i % 40 - 20) * 800);
  const std::string sampled = files.File("sampled.krva");
  ASSERT_EQ(WriteParameterFile(sample, sampled), SaveResult::Written);

  // Both generators have to be muted: with the Swing alone at 0, the Wood would still sound and
  // the variant would be accepted.
  SoundDocument mutedVolume = Composition();
  mutedVolume.elements[0].params[0] = 0;  // volume 0: silent, and mutation never moves a volume
  mutedVolume.elements[1].params[0] = 0;
  const std::string silent = files.File("silent.krva");
  ASSERT_EQ(WriteParameterFile(mutedVolume, silent), SaveResult::Written);

  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* message;
  };
  // The statuses fall into three groups: 1 for a command line that cannot be accepted, 2 for an
  // input that cannot be read or varied, 3 for variants that stay silent.
  const Case cases[] = {
      {{"vary", effects, "-n", "2"}, 2, "no generator element that plays"},
      // Sliders moved by nothing: every draw sounds like the original, so none is taken.
      {{"vary", sampled, "-n", "1", "--mutate", "0"},
       2,
       "sounded like an earlier one in 20 draws; nothing written"},
      {{"vary", silent, "-n", "1"}, 3, "stayed silent in 20 draws; nothing written"},
      {{"vary", silent, "-n", "1", "--mutate", "20"}, 3, "stayed silent"},
      {{"vary", files.File("missing.krva"), "-n", "1"}, 2, "cannot be read"},
      {{"vary", input}, 1, "how many variants"},
      {{"vary", input, "-n", "0"}, 1, "-n takes a count from 1 to 99"},
      {{"vary", input, "-n", "100"}, 1, "-n takes a count from 1 to 99"},
      {{"vary", input, "-n", "2", "--mutate", "101"}, 1, "--mutate takes a percentage"},
      {{"vary", input, "-n", "2", "--seed", "-3"}, 1, "--seed takes a whole number"},
      {{"vary", input, "-n", "2", "--loud"}, 1, "unknown option --loud"},
      {{"vary", input, "-n", "2", "--name", "hit"}, 1, "--name must hold {variant}"},
      {{"vary", input, "-n", "2", "--name", "../{variant}"}, 1, "no / in"},
      {{"vary", input, "-n", "2", "-o", files.File("a"), "--out-dir", files.File("b")}, 1, "give one"},
      {{"vary", input, "-n", "2", "--bits", "24", "--format", "ogg"}, 1, "--bits applies to wav and flac"},
  };
  // Taken after the special inputs are written and before the first case. Since subdirectories are
  // listed too, the comparison at the end also catches an output folder created by a refused run.
  const std::vector<std::string> before = Written(files.Path());
  for (const Case& c : cases) {
    const CommandOutcome run = Korvane(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  EXPECT_EQ(Written(files.Path()), before);
}

// A disk that fills while the set is written leaves no part of it: the files written before the
// failure are removed again, and the message names the one that could not be written.
TEST_F(VaryTest, ASetIsWrittenWholeOrNotAtAll) {
  // A run without faults supplies the file sizes. The runs below must repeat its seed and count,
  // or the limits worked out from these sizes would fall in other files.
  ASSERT_EQ(Korvane({"vary", input, "-n", "3", "--seed", "2", "-o", files.File("whole")}).status, 0);
  const std::vector<std::string> names = Written(files.File("whole"));
  ASSERT_EQ(names.size(), 6u);
  // In the order written: hit_01.krva, hit_01.wav, hit_02.krva, …
  std::vector<uintmax_t> sizes;
  for (const std::string& name : names)
    sizes.push_back(fs::file_size(fs::path(files.File("whole")) / name));
  // Each room is the number of bytes that fit before writing fails. If every .krva took 100 bytes
  // and every .wav 900, the rooms would be 1550, 2999 and 50, ending inside the fourth, the sixth
  // and the first file.
  const struct {
    uintmax_t room;
    std::string failing;
  } cases[] = {
      {sizes[0] + sizes[1] + sizes[2] + sizes[3] / 2, "hit_02.wav"},  // a .krva would stand alone
      {sizes[0] + sizes[1] + sizes[2] + sizes[3] + sizes[4] + sizes[5] - 1, "hit_03.wav"},  // the last byte
      {sizes[0] / 2, "hit_01.krva"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    const std::string out = files.File("full-" + c.failing);
    // Made beforehand so that the folder can be listed after the failed run, whatever the command
    // does about folders of its own.
    ASSERT_TRUE(fs::create_directory(out));
    std::vector<std::string> command = output_support::WithWriteFault("disk-full-after");
    // The setting has to come before the executable in the list; anything after it would reach
    // vary as an argument.
    command.push_back("KORVANE_WRITE_FAULT_BYTES=" + std::to_string(c.room));
    command.insert(command.end(),
                   {KORVANE_EXECUTABLE, "vary", input, "-n", "3", "--seed", "2", "-o", out, "-v"});
    const CommandOutcome run =
        cli_support::RunProgram(command[0], {command.begin() + 1, command.end()}, logs);
    EXPECT_EQ(run.status, 2);
    // Searching backwards from position 0 can match only at the very start, so this asks that the
    // message begin with the command and the full path of the failing file.
    EXPECT_EQ(run.err.rfind("korvane vary: " + (fs::path(out) / c.failing).string() + ": ", 0), 0u)
        << run.err;
    // Exactly one line, even with -v: the removal of the earlier files adds no messages, and no
    // file is reported as written on standard output.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Written(out), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace korvane
