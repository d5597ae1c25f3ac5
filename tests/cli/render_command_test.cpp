/*
 * Runs the korvane command-line program on parameter files saved in a scratch directory and checks
 * its exit status, its messages and the files it leaves. The expected sound comes from a second
 * path: the same parameter file is loaded and rendered inside the test process with the engine,
 * and the two WAV files are compared byte for byte. The statuses expected here are 0 for success,
 * 1 for a usage error, 2 for input or output that failed, or a library that cannot be loaded, and
 * 3 for a silent sound. The last test starts no program and calls the headless entry point
 * directly, to see when it leaves the arguments to the editor.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "cli/command_line.h"
#include "cli_test_support.h"
#include "document/kinds.h"
#include "document/parameter_file.h"
#include "document/wav_export.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "generators/generators.h"

namespace korvane {
namespace {

using cli_support::CommandOutcome;
using cli_support::Quoted;
using cli_support::RunKorvane;
using cli_support::RunProgram;
using cli_support::U16At;
using cli_support::U32At;
using support::ReadBytes;
using support::ScratchDirectory;
using support::WriteBytes;

// Splits on newlines without counting the final one: "a\n" gives one line, and empty text gives
// none. A size of 1 therefore means exactly one message, though not that it ended in a newline.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// A default Swing element at start 10, length 144, as the palette drop makes it.
SoundDocument SwingDocument(int32_t start = 10) {
  SoundDocument document;
  AddElement(document, Swing, start, 120);
  // The document is new, so the element just added has index 0.
  ApplyKindDefaults(document, 0);
  return document;
}

// What the editor's play followed by its export writes for this parameter file.
std::vector<uint8_t> EditorExport(const std::string& parameterFile, const ScratchDirectory& scratch) {
  // The reference side of the comparisons. It reads the saved file back rather than taking the
  // document in memory, so both sides start from the same bytes. The checks are EXPECT because a
  // function that returns a value cannot use ASSERT, so a failed load is reported and the work
  // goes on.
  SoundDocument document;
  EXPECT_EQ(LoadParameterFile(document, parameterFile, LoadMode::Replace), LoadResult::Loaded);
  Engine engine(KindGenerators());
  document.mixStale = true;
  RenderAndMix(document, engine);
  // One fixed name, overwritten by the next call, which is why the bytes are returned and not the
  // path. Callers pass the logs directory, so this file stays out of the directory where the
  // command's output is checked.
  const std::string path = scratch.File("editor.wav");
  EXPECT_EQ(WriteWav(path, BuildWavHeader(), engine.pcmBuffer.data()), ExportResult::Written);
  return ReadBytes(path);
}

// GoogleTest builds a new fixture for each test, so tests can reuse names such as swing.krva. The
// files directory holds inputs and the command's output, while logs is handed to the program
// runner and the reference export. Keep them apart: some tests compare the full listing of files,
// and a stray entry there would fail them.
class RenderCommandTest : public ::testing::Test {
 protected:
  CommandOutcome Korvane(const std::vector<std::string>& arguments) { return RunKorvane(arguments, logs); }

  // The name may include a folder, as in "other/a.krva", but the caller has to create that folder
  // first.
  std::string Save(const SoundDocument& document, const std::string& name) {
    const std::string path = files.File(name);
    EXPECT_EQ(WriteParameterFile(document, path), SaveResult::Written);
    return path;
  }

  ScratchDirectory files;
  ScratchDirectory logs;
};

TEST_F(RenderCommandTest, RendersOneSwingElementAsTheEditorWouldExportIt) {
  const std::string input = Save(SwingDocument(), "swing.krva");
  const CommandOutcome run = Korvane({"render", input});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  // No -o was given, so the output is expected beside the input, under its stem.
  const std::vector<uint8_t> wav = ReadBytes(files.File("swing.wav"));
  // Must stop the test on failure, because the reads below index into the 44-byte header.
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
  // The RIFF size leaves out the first 8 bytes, and the data size further down leaves out the
  // whole 44-byte header.
  EXPECT_EQ(U32At(wav, 4), wav.size() - 8);
  EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(U16At(wav, 20), 1);  // PCM
  EXPECT_EQ(U16At(wav, 22), 1);  // mono
  EXPECT_EQ(U32At(wav, 24), 44100u);
  EXPECT_EQ(U16At(wav, 34), 16);
  EXPECT_EQ(U32At(wav, 40), wav.size() - 44);
  int loudest = 0;
  for (std::size_t i = 44; i + 1 < wav.size(); i += 2) {
    // The cast restores the sign: 65336 read as unsigned is the sample -200, with loudness 200.
    // The absolute value is taken as an int, so -32768 gives 32768 without overflow.
    loudest = std::max(loudest, std::abs(static_cast<int16_t>(U16At(wav, i))));
  }
  EXPECT_GT(loudest, 1000);
  // The element starts at pixel 10: 1102 samples of silence are trimmed, so the sound begins at once.
  EXPECT_NE(U16At(wav, 44), 0);

  // Equality alone would also hold if both paths made the same malformed or silent file, which the
  // checks above rule out.
  EXPECT_EQ(wav, EditorExport(input, logs));
}

TEST_F(RenderCommandTest, RenderingTwiceGivesTheSameBytes) {
  const std::string input = Save(SwingDocument(), "swing.krva");
  ASSERT_EQ(Korvane({"render", input}).status, 0);
  // A separate output path is needed, since the default name would overwrite the first result and
  // leave nothing to compare.
  const std::string second = files.File("again.wav");
  ASSERT_EQ(Korvane({"render", input, "-o", second}).status, 0);
  EXPECT_EQ(ReadBytes(files.File("swing.wav")), ReadBytes(second));
}

TEST_F(RenderCommandTest, SeveralFilesEachGetTheirOwnWav) {
  const std::string a = Save(SwingDocument(10), "a.krva");
  // The upper-case extension must be recognised and removed too, giving b.wav and not b.KRVA.wav.
  const std::string b = Save(SwingDocument(300), "b.KRVA");
  const CommandOutcome run = Korvane({"render", a, b});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadBytes(files.File("a.wav")), EditorExport(a, logs));
  EXPECT_EQ(ReadBytes(files.File("b.wav")), EditorExport(b, logs));
}

TEST_F(RenderCommandTest, BadInputIsOneLineNamingTheFileAndKeepsTheWavBesideIt) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  std::vector<uint8_t> whole = ReadBytes(Save(SwingDocument(), "whole.krva"));
  // Ten bytes short of a complete file, so the start is still valid and the reader fails only near
  // the end, which gives a different message from the text file's.
  std::vector<uint8_t> cut(whole.begin(), whole.end() - 10);
  const Case cases[] = {
      {"cut.krva", cut, "damaged parameter file (ends inside the element arrays)"},
      {"text.krva", {'h', 'e', 'l', 'l', 'o'}, "not a parameter file"},
      {"missing.krva", {}, "cannot be read (No such file or directory)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string input = files.File(c.name);
    // This case needs a path with no file behind it, so that opening it fails with the system's
    // own error text.
    if (std::string(c.name) != "missing.krva")
      WriteBytes(input, c.bytes);
    const std::string beside = files.File(StemOfPath(c.name) + ".wav");
    // An older result already lies at the default output path. A failed render must leave it as it
    // was, neither emptied nor removed.
    WriteBytes(beside, {'o', 'l', 'd'});
    const CommandOutcome run = Korvane({"render", input});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(Lines(run.err), std::vector<std::string>{"korvane: " + input + ": " + c.reason});
    EXPECT_EQ(ReadBytes(beside), (std::vector<uint8_t>{'o', 'l', 'd'}));
  }
}

TEST_F(RenderCommandTest, OneBadFileAmongGoodOnesStillRendersTheGoodOnes) {
  const std::string good = Save(SwingDocument(), "good.krva");
  const std::string bad = files.File("bad.krva");
  WriteBytes(bad, {4, 'K', 'O', 'R', 'V', 'A', 's', 'P', 'F', 0, 0, 9});
  // The bad file is named first, so the good one is rendered only if the run continues after a
  // failure.
  const CommandOutcome run = Korvane({"render", bad, good});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(Lines(run.err).size(), 1u);
  EXPECT_EQ(ReadBytes(files.File("good.wav")), EditorExport(good, logs));
}

// A batch renders its files side by side: every file gets the bytes it gets alone, the messages come
// in the order the files were named (a file late in the list may finish first), and the status is the
// worst outcome. Threads are asked for, so the batch runs side by side on a small machine too.
// Each file is written as soon as it is done, so the messages come in the order the files finish;
// every message names its file, and each file's output and message are what it alone would give.
TEST_F(RenderCommandTest, ABatchRendersEveryFileAsItAloneWould) {
  std::vector<std::string> inputs;
  std::vector<std::string> expectedErrors;
  // Twelve files cycle through seven kinds. Index 10 picks kinds[3], Magic, which index 3 does not
  // render because that file is damaged. Electric is picked only by index 6, the muted file, so it
  // is never compared as sound here.
  const int kinds[] = {Explosion, Swing, Wood, Magic, Fire, Metal, Electric};
  for (int i = 0; i < 12; ++i) {
    const std::string name = "file" + std::to_string(i) + ".krva";
    if (i == 3 || i == 9) {  // damaged
      const std::string path = files.File(name);
      WriteBytes(path, {'h', 'e', 'l', 'l', 'o'});
      inputs.push_back(path);
      expectedErrors.push_back("korvane: " + path + ": not a parameter file");
      continue;
    }
    SoundDocument document;
    // Start and params[1] both follow the index, 50 and 5000 for file 5, so no two of these inputs
    // are alike.
    AddElement(document, kinds[i % 7], 10 * i, 120);
    ApplyKindDefaults(document, 0);
    document.elements[0].params[1] = 1000 * i;  // a seed of its own
    document.elements[0].muted = i == 6 ? 1 : 0;
    inputs.push_back(Save(document, name));
    if (i == 6)
      expectedErrors.push_back("korvane: " + inputs.back() + ": the sound is silent; no file written");
  }
  std::vector<std::string> arguments{"render"};
  arguments.insert(arguments.end(), inputs.begin(), inputs.end());
  for (const char* threads : {"1", "5"}) {
    SCOPED_TRACE(std::string("KORVANE_THREADS=") + threads);
    // The variable is set in the test's own environment for the program to inherit, and removed
    // straight after the run so that later runs do not see it.
    setenv("KORVANE_THREADS", threads, 1);
    const CommandOutcome run = Korvane(arguments);
    unsetenv("KORVANE_THREADS");
    // The muted file alone would give 3 and a damaged one 2. The batch gives 2, so the worst
    // outcome is not simply the highest number.
    EXPECT_EQ(run.status, 2);
    std::vector<std::string> errors = Lines(run.err);
    // Both sides are sorted, so the test fixes which messages appear and how often, but not their
    // order.
    std::sort(errors.begin(), errors.end());
    std::sort(expectedErrors.begin(), expectedErrors.end());
    EXPECT_EQ(errors, expectedErrors);
    for (int i = 0; i < 12; ++i) {
      if (i == 3 || i == 9 || i == 6)
        continue;
      const std::string wav = files.File("file" + std::to_string(i) + ".wav");
      EXPECT_EQ(ReadBytes(wav), EditorExport(inputs[static_cast<size_t>(i)], logs)) << wav;
      // Removed so that the second pass, with the other thread count, cannot succeed on files left
      // by the first.
      std::remove(wav.c_str());
    }
  }
}

// The editor's library is loaded only to start the editor: a render maps no SDL library (the loader's
// own account of what it loads; the formats library shows that the account is complete).
// A render never maps SDL; the formats' library and the field's libraries behind it only when the
// command encodes, resamples or measures.
TEST_F(RenderCommandTest, ARenderLoadsNoSdlAndTheFormatsOnlyWhenItNeedsThem) {
  const std::string input = Save(SwingDocument(), "swing.krva");
  // Spelling out the default depth and channel count must stay on the path without the library,
  // while the other options listed need it.
  const struct {
    std::vector<std::string> options;
    bool loadsFormats;
  } cases[] = {
      {{}, false},
      {{"--bits", "16", "--channels", "1"}, false},
      {{"--no-trim"}, true},
      {{"--format", "flac"}, true},
      {{"--rate", "48000"}, true},
      {{"--normalize", "lufs:-16"}, true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"render", input, "-o", files.File("out.wav")};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    // The first four arguments are the same in all cases, so index 4 is the first option, and the
    // plain case has none.
    SCOPED_TRACE(arguments.size() > 4 ? arguments[4] : "plain");
    // With this set, the dynamic loader of the started program writes its library searches to
    // standard error. That is why run.err is searched here and not compared with an empty string.
    setenv("LD_DEBUG", "libs", 1);
    const CommandOutcome run = Korvane(arguments);
    unsetenv("LD_DEBUG");
    ASSERT_EQ(run.status, 0) << run.err;
    // Compares two truth values, so it fails both when a needed library is absent and when an
    // unneeded one is loaded.
    EXPECT_EQ(run.err.find("korvane-formats.so") != std::string::npos, c.loadsFormats) << run.err;
    EXPECT_EQ(run.err.find("libsndfile") != std::string::npos, c.loadsFormats) << run.err;
    EXPECT_EQ(run.err.find("SDL"), std::string::npos) << run.err;
    // Spectra come with the formats; the match's optimiser with the match alone.
    EXPECT_EQ(run.err.find("libfftw3") != std::string::npos, c.loadsFormats) << run.err;
    EXPECT_EQ(run.err.find("nlopt"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("korvane-match.so"), std::string::npos) << run.err;
  }
}

// An install without the formats' library still renders as the editor exports; what needs the library
// says that it cannot be loaded and writes nothing.
TEST_F(RenderCommandTest, WithoutTheFormatsLibraryOnlyWhatNeedsItFails) {
  const std::string input = Save(SwingDocument(), "swing.krva");
  const std::string program = files.File("korvane");
  // Only the executable is copied, so no formats library lies beside it.
  std::filesystem::copy_file(KORVANE_EXECUTABLE, program);
  ASSERT_EQ(RunProgram(program, {"render", input, "-o", files.File("plain.wav")}, logs).status, 0);
  ASSERT_EQ(Korvane({"render", input, "-o", files.File("built.wav")}).status, 0);
  EXPECT_EQ(ReadBytes(files.File("plain.wav")), ReadBytes(files.File("built.wav")));
  // The import case reads plain.wav, which the copy has just rendered, so its input exists and the
  // library is what it lacks. The first entry names its type because the element type of the list
  // cannot be deduced from nested braces.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"render", input, "-o", files.File("x.flac"), "--format", "flac"},
        {"info", input},
        {"plot", input, "-o", files.File("x.png")},
        {"import", "--convert", files.File("plain.wav"), "-o", files.File("x.krva")}}) {
    SCOPED_TRACE(arguments[0]);
    const CommandOutcome run = RunProgram(program, arguments, logs);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("korvane: the audio formats cannot be loaded: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("korvane-formats.so is missing"), std::string::npos) << run.err;
  }
  // The info command has no output path, hence three names for four commands.
  for (const char* name : {"x.flac", "x.png", "x.krva"})
    EXPECT_FALSE(std::filesystem::exists(files.File(name))) << name;
}

TEST_F(RenderCommandTest, AllMutedFileIsSilentAndWritesNothing) {
  SoundDocument document = SwingDocument();
  document.elements[0].muted = 1;
  const std::string input = Save(document, "muted.krva");
  const CommandOutcome run = Korvane({"render", input});
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(Lines(run.err).size(), 1u);
  EXPECT_NE(run.err.find(input), std::string::npos);
  // The full listing also catches a temporary or empty file left behind, not just a finished WAV.
  EXPECT_EQ(files.Entries(), std::vector<std::string>{"muted.krva"});
}

TEST_F(RenderCommandTest, UnwritableOutputIsBadOutput) {
  const std::string input = Save(SwingDocument(), "swing.krva");
  // Missing folders in an -o path are an error, whereas --out-dir is expected to create its
  // folder, even a nested one.
  const CommandOutcome run = Korvane({"render", input, "-o", files.File("no/such/dir/out.wav")});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(Lines(run.err).size(), 1u);
  EXPECT_NE(run.err.find("no/such/dir/out.wav"), std::string::npos);
}

TEST_F(RenderCommandTest, UsageErrorsWriteNothing) {
  const std::string a = Save(SwingDocument(), "a.krva");
  const std::string b = Save(SwingDocument(), "b.krva");
  // The last group includes two parameter files without a command: one such file opens the editor,
  // but two are refused. The case named "all" would give both inputs the same output name.
  const std::vector<std::vector<std::string>> cases = {
      {"render"},
      {"render", a, "-o"},
      {"render", a, b, "-o", files.File("both.wav")},
      {"render", a, "-o", files.File("x.wav"), "-o", files.File("y.wav")},
      {"render", "--loud", a},
      {"render", a, "--out-dir", files.File("out"), "-o", files.File("x.wav")},
      {"render", a, "--out-dir", ""},
      {"render", a, b, "--out-dir", files.File("out"), "--name", "all"},
      {"render", a, "--name", "../{name}"},
      {"render", a, "--name", "up/{name}"},
      {"render", a, "--name", ".."},
      {"render", a, "--name", "{stem}"},
      {"frobnicate"},
      {a, b},
      {"--nonsense"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments[0] + (arguments.size() > 1 ? " " + arguments.back() : ""));
    const CommandOutcome run = Korvane(arguments);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(Lines(run.err).size(), 1u);
    EXPECT_EQ(run.out, "");
  }
  // Checked once after the loop, so an unwanted file from any case fails here without telling
  // which case wrote it.
  EXPECT_EQ(files.Entries(), (std::vector<std::string>{"a.krva", "b.krva"}));
}

TEST_F(RenderCommandTest, ManyFilesGoIntoOneFolderUnderTheirNamePattern) {
  const std::string a = Save(SwingDocument(), "a.krva");
  const std::string b = Save(SwingDocument(40), "b.krva");
  const std::string plain = files.File("plain"), sounds = files.File("game/sounds");
  ASSERT_EQ(Korvane({"render", a, b, "--out-dir", plain}).status, 0);
  EXPECT_EQ(ReadBytes(plain + "/a.wav"), EditorExport(a, logs));
  EXPECT_EQ(ReadBytes(plain + "/b.wav"), EditorExport(b, logs));
  // The pattern's {name} stands for the input's stem and the extension comes from the format, so
  // a.krva becomes sfx_a.flac.
  const CommandOutcome named =
      Korvane({"render", a, b, "--out-dir", sounds, "--name", "sfx_{name}", "--format", "flac"});
  ASSERT_EQ(named.status, 0) << named.err;
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(sounds))
    written.push_back(entry.path().filename().string());
  // Directory iteration has no defined order, so the names are sorted before the comparison.
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<std::string>{"sfx_a.flac", "sfx_b.flac"}));

  // Two sources of one name would land on one file: refused before anything is rendered.
  std::filesystem::create_directory(files.File("other"));
  const std::string otherA = Save(SwingDocument(80), "other/a.krva");
  // Both inputs have the stem a and would become clash/a.wav. The refusal has to come before the
  // output folder is created, as the last check shows.
  const CommandOutcome clash = Korvane({"render", a, otherA, "--out-dir", files.File("clash")});
  EXPECT_EQ(clash.status, 1);
  EXPECT_NE(clash.err.find("a.wav"), std::string::npos) << clash.err;
  EXPECT_FALSE(std::filesystem::exists(files.File("clash")));
}

TEST_F(RenderCommandTest, HelpAndVersionGoToStandardOutput) {
  const CommandOutcome help = Korvane({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("korvane render FILE.krva"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const CommandOutcome version = Korvane({"--version"});
  EXPECT_EQ(version.status, 0);
  // Compares the first line with its newline. If there were no newline, npos + 1 wraps to 0 and
  // the empty string fails the comparison cleanly.
  EXPECT_EQ(version.out.substr(0, version.out.find('\n') + 1),
            std::string("korvane ") + KORVANE_VERSION + "\n");
  EXPECT_NE(version.out.find("Licence: MIT"), std::string::npos) << version.out;
}

TEST_F(RenderCommandTest, NamesAfterDoubleDashAreFilesEvenWithALeadingDash) {
  Save(SwingDocument(), "-odd.krva");
  // A full path would begin with a slash and hide the leading dash, so the command changes into
  // the directory and uses the bare name. That takes a shell, and the paths are quoted for it.
  const std::string command =
      "cd " + Quoted(files.Path().string()) + " && " + Quoted(KORVANE_EXECUTABLE) + " render -- -odd.krva";
  // std::system returns a wait status, from which WEXITSTATUS takes the exit code.
  EXPECT_EQ(WEXITSTATUS(std::system(command.c_str())), 0);
  EXPECT_FALSE(ReadBytes(files.File("-odd.wav")).empty());
}

TEST(HeadlessCommand, NoArgumentsOrOneParameterFileOpenTheEditor) {
  const std::vector<std::vector<std::string>> editorCases = {{"korvane"},
                                                             {"korvane", "song.krva"},
                                                             {"korvane", "/tmp/Song.KrVa"},
                                                             {"korvane", "relative/dir/x.KRVA"}};
  for (const auto& arguments : editorCases) {
    // The pointers borrow from the strings in arguments, which outlive the call. There is no
    // closing null pointer, so the callee must go by the count.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    int status = -1;
    // False means the arguments are no headless command and the editor should start. The extension
    // counts in any mix of case, and the test creates none of these files.
    EXPECT_FALSE(RunHeadlessCommand(static_cast<int>(argv.size()), argv.data(), status)) << arguments.back();
  }
}

}  // namespace
}  // namespace korvane
