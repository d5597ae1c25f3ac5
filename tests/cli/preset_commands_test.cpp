/*
 * Holds the built-in preset library to the sources under presets/ and then tries the commands that
 * list, copy and render presets. The library tests work in process: they parse the index, open and
 * render each preset, and ask the command dispatcher whether it leaves an argument list to the
 * editor. The command tests run the executable and compare its output and files with
 * BuiltInPresets(), the reference both groups share. The closing tests measure the exported sounds
 * with outside programs and run a script over the preset table, so sox, ffmpeg and the source tree
 * are needed at run time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>

#include "audio_judges.h"
#include "cli/command_line.h"
#include "cli_test_support.h"
#include "document/wav_export.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "generators/generators.h"
#include "presets/preset_library.h"

namespace korvane {
namespace {

using cli_support::CommandOutcome;
using cli_support::Quoted;
using cli_support::RunKorvane;
using support::ReadBytes;
using support::ScratchDirectory;

namespace fs = std::filesystem;

const fs::path PresetSources = fs::path(KORVANE_SOURCE_DIR) / "presets";

TEST(PresetLibrary, EveryPresetIsItsFileUnderPresetsAndRendersAnAudibleSound) {
  const PresetLibrary& library = BuiltInPresets();
  // The floor keeps the loop below from passing with an empty or badly cut library.
  ASSERT_GE(library.presets.size(), 30u);
  PresetLibrary index;
  std::string problem;
  const std::vector<uint8_t> indexBytes = ReadBytes((PresetSources / "index.txt").string());
  ASSERT_TRUE(ParsePresetIndex(std::string(indexBytes.begin(), indexBytes.end()), index, problem)) << problem;
  ASSERT_EQ(index.presets.size(), library.presets.size());  // none dropped for a missing file

  std::set<std::string> categoriesUsed;
  std::set<fs::path> indexed;
  // One engine serves the whole loop, so its pcmBuffer can still hold the previous preset's sound
  // when the next one opens. That is why mixStale is set before each RenderAndMix.
  Engine engine(KindGenerators());
  for (const Preset& preset : library.presets) {
    SCOPED_TRACE(preset.name);
    categoriesUsed.insert(preset.category);
    indexed.insert(PresetSources / PresetFilePath(preset));
    EXPECT_EQ(preset.bytes, ReadBytes((PresetSources / PresetFilePath(preset)).string()));

    SoundDocument document;
    // The path is only a stem handed to the document, and the test writes nothing there. A failure
    // here ends the whole test, so later presets go unchecked.
    ASSERT_EQ(OpenPreset(document, preset, "/tmp/" + preset.name), LoadResult::Loaded);
    EXPECT_EQ(document.stem, "/tmp/" + preset.name);
    document.mixStale = true;
    RenderAndMix(document, engine);
    int first = 0, last = 0;
    // The result alone tells whether there is sound; the range itself is not looked at.
    EXPECT_TRUE(FindTrimmedRange(engine.pcmBuffer.data(), first, last));
  }
  EXPECT_EQ(categoriesUsed.size(), library.categories.size());  // no empty category

  // And no parameter file under presets/ that the index does not name.
  for (const auto& entry : fs::recursive_directory_iterator(PresetSources)) {
    // Other files, such as index.txt, are passed over. Both the set and the iterator build their
    // paths from PresetSources, so they can be compared as they stand.
    if (entry.path().extension() == ".krva") {
      EXPECT_TRUE(indexed.count(entry.path())) << entry.path();
    }
  }
}

TEST(PresetLibrary, NoPresetNameIsACommandSoTheEditorOpensItByName) {
  for (const char* command : {"render", "import", "vary", "presets", "new", "info", "plot", "help"})
    EXPECT_EQ(FindPreset(BuiltInPresets(), command), nullptr) << command;

  struct Case {
    std::vector<const char*> arguments;
    bool editorStarts;
  };
  // An upper-case extension still counts as a parameter file, and the 2 after --scale belongs to
  // the option, not to a second argument.
  const Case cases[] = {
      {{"korvane", "sword-heavy"}, true},
      {{"korvane", "fireball"}, true},
      {{"korvane", "song.KRVA"}, true},
      {{"korvane", "sword-heavy", "extra"}, false},  // no editor takes two arguments
      {{"korvane", "sword-heavy", "--scale", "2"}, true},
      {{"korvane", "--recover", "--scale=2"}, true},
      {{"korvane", "no-such-preset"}, false},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv;
    for (const char* argument : c.arguments)
      argv.push_back(const_cast<char*>(argument));
    int status = -1;
    // GoogleTest allows one stderr capture at a time, so it is ended in each round. The text is
    // dropped, which keeps expected refusals out of the test log.
    testing::internal::CaptureStderr();
    const bool handled = RunHeadlessCommand(static_cast<int>(argv.size()), argv.data(), status);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(!handled, c.editorStarts) << c.arguments[1];
  }
}

TEST(PresetLibrary, IndexLinesThatFitNoFormAreRefusedWithTheirLine) {
  struct Case {
    const char* text;
    const char* problem;
  };
  const Case cases[] = {
      {"swing  no category yet\n", "line 1: a preset before the first category"},
      {"[metal] Metal\n\nBell  capital letters\n", "line 3: a preset is"},
      {"[metal] Metal\nbell\n", "line 2: a preset is"},
      {"[metal]\n", "line 1: a category is"},
      {"[Metal Works] Metal\n", "line 1: a category is"},
      {"[metal] Metal\nbell  one\n[wood] Wood\nbell  two\n", "line 4: the name bell is used twice"},
  };
  for (const Case& c : cases) {
    PresetLibrary library;
    std::string problem;
    EXPECT_FALSE(ParsePresetIndex(c.text, library, problem)) << c.text;
    // Finding the text at position 0 means the message starts with it; the rest of the wording is
    // free.
    EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
  }
  PresetLibrary library;
  std::string problem;
  ASSERT_TRUE(
      ParsePresetIndex("# note\n[metal] Metal things\n  bell   A bell, struck.  \n", library, problem));
  ASSERT_EQ(library.presets.size(), 1u);
  EXPECT_EQ(library.categories[0].title, "Metal things");
  EXPECT_EQ(library.presets[0].description, "A bell, struck.");
  EXPECT_EQ(PresetFilePath(library.presets[0]), "metal/bell.krva");
}

// GoogleTest builds a new fixture for each test, so no test sees another's files.
class PresetCommandTest : public ::testing::Test {
 protected:
  CommandOutcome Korvane(const std::vector<std::string>& arguments) { return RunKorvane(arguments, logs); }
  ScratchDirectory files, logs;
};

TEST_F(PresetCommandTest, PresetsListsEveryPresetUnderItsCategoryInIndexOrder) {
  const CommandOutcome run = Korvane({"presets"});
  ASSERT_EQ(run.status, 0) << run.err;
  std::string expected;
  const PresetLibrary& library = BuiltInPresets();
  for (const PresetCategory& category : library.categories) {
    // Every title but the first has an empty line before it. Preset entries carry no newline here,
    // and the listing is rebuilt the same way below.
    expected += (expected.empty() ? "" : "\n") + category.title + "\n";
    for (const Preset& preset : library.presets) {
      if (preset.category == category.folder)
        expected += "  " + preset.name + " ";  // then padding and the description
    }
  }
  // The names, in order, each under its title: compare the listing with its descriptions taken out.
  std::istringstream lines(run.out);
  std::string listed;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  ", 0) == 0) {
      // The name runs from column 2 to the next space: in "  bell   A bell" that space is at 6, so
      // 6 - 2 = 4 characters are taken.
      const std::string name = line.substr(2, line.find(' ', 2) - 2);
      const Preset* preset = FindPreset(library, name);
      ASSERT_NE(preset, nullptr) << line;
      EXPECT_NE(line.find(preset->description), std::string::npos);
      listed += "  " + name + " ";
    } else {
      listed += (line.empty() ? "\n" : line + "\n");
    }
  }
  EXPECT_EQ(listed, expected);
}

TEST_F(PresetCommandTest, NewWritesThePresetsBytesAndKeepsAnExistingFile) {
  const Preset* preset = FindPreset(BuiltInPresets(), "dagger-slash");
  ASSERT_NE(preset, nullptr);
  // Without -o the file lands in the current directory, so the shell changes to the scratch
  // directory first.
  const std::string inHere = "cd " + Quoted(files.Path().string()) + " && " + Quoted(KORVANE_EXECUTABLE);
  ASSERT_EQ(std::system((inHere + " new dagger-slash").c_str()), 0);
  EXPECT_EQ(ReadBytes(files.File("dagger-slash.krva")), preset->bytes);

  const std::string target = files.File("mine.krva");
  ASSERT_EQ(Korvane({"new", "dagger-slash", "-o", target}).status, 0);
  EXPECT_EQ(ReadBytes(target), preset->bytes);

  // A different preset is used on purpose: writing dagger-slash again would leave the same bytes
  // whether or not the file was kept.
  const CommandOutcome kept = Korvane({"new", "sword-heavy", "-o", target});
  EXPECT_EQ(kept.status, 2);
  EXPECT_NE(kept.err.find("already exists; --force replaces it"), std::string::npos) << kept.err;
  EXPECT_EQ(ReadBytes(target), preset->bytes);
  ASSERT_EQ(Korvane({"new", "sword-heavy", "-o", target, "--force"}).status, 0);
  EXPECT_EQ(ReadBytes(target), FindPreset(BuiltInPresets(), "sword-heavy")->bytes);

  // The start of a name is not enough to choose a preset; it only brings suggestions, with status
  // 1 instead of the 2 of a kept file.
  const CommandOutcome unknown = Korvane({"new", "sword", "-o", files.File("x.krva")});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("no preset is named sword (perhaps sword-heavy, sword-light"), std::string::npos)
      << unknown.err;
  EXPECT_FALSE(fs::exists(files.File("x.krva")));
}

// A library's one-shots leave headroom for the game's mix: every preset's export, as `render` writes it,
// peaks at or below -1 dBFS (sox) with its true peak at or below -1 dBTP (ffmpeg's meter). The judges
// take the exports one after another, a tenth of a second of silence apart, and measure each alone only
// to name the ones that pass the ceiling.
TEST_F(PresetCommandTest, EveryPresetsExportPeaksOneDecibelBelowFullScale) {
  const std::vector<Preset>& presets = BuiltInPresets().presets;
  std::vector<std::string> render = {"render"}, exports;
  for (const Preset& preset : presets) {
    // Both lists grow in step with presets, so exports[i] belongs to presets[i] when a loud one
    // has to be named.
    render.push_back(files.File(preset.name + ".krva"));
    support::WriteBytes(render.back(), preset.bytes);
    exports.push_back(files.File(preset.name + ".wav"));
  }
  const CommandOutcome rendered = Korvane(render);
  ASSERT_EQ(rendered.status, 0) << rendered.err;

  const std::string silence = files.File("silence.wav"), joined = files.File("all.wav");
  // Makes 4410 samples of mono silence (44100 x 0.1). sox joins only files of equal rate and
  // channel count, so an export in another format fails the join.
  ASSERT_EQ(cli_support::RunProgram(
                "sox", {"-n", "-r", "44100", "-c", "1", "-b", "16", silence, "trim", "0", "0.1"}, logs)
                .status,
            0);
  std::vector<std::string> join;
  for (const std::string& wav : exports)
    join.insert(join.end(), {wav, silence});
  // sox takes the last file name as its output, so this must come after all the inputs.
  join.push_back(joined);
  ASSERT_EQ(cli_support::RunProgram("sox", join, logs).status, 0);

  const double loudestSamplePeak = judges::SamplePeakBySox(joined, logs);
  const double loudestTruePeak = judges::LoudnessByFfmpeg(joined, logs).truePeakDbtp;
  EXPECT_LE(loudestSamplePeak, -1.0);
  EXPECT_LE(loudestTruePeak, -1.0);
  // Written as a negation so that a reading that is not a number, which fails every comparison,
  // also leads to the separate measurements.
  if (!(loudestSamplePeak <= -1.0 && loudestTruePeak <= -1.0)) {
    for (std::size_t i = 0; i < presets.size(); ++i) {
      EXPECT_LE(judges::SamplePeakBySox(exports[i], logs), -1.0) << presets[i].name;
      EXPECT_LE(judges::LoudnessByFfmpeg(exports[i], logs).truePeakDbtp, -1.0) << presets[i].name;
    }
  }
}

// The table in presets/README.md holds the figures that a fresh render of each preset measures.
TEST(PresetTable, MatchesAFreshRenderOfEveryPreset) {
  ScratchDirectory logs;
  // The script gets the executable under test, and its exit status alone decides the result.
  const CommandOutcome run =
      cli_support::RunProgram((fs::path(KORVANE_SOURCE_DIR) / "scripts" / "presets-table").string(),
                              {"--check", "--korvane", KORVANE_EXECUTABLE}, logs);
  EXPECT_EQ(run.status, 0) << run.err;
}

}  // namespace
}  // namespace korvane
