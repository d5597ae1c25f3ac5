/*
 * Runs the import command inside the test process and judges it by its exit status, its stderr
 * text and the files it leaves. The fixture gives each test a scratch directory holding a
 * five-sample tone.wav, and the figures 5 and 500 expected further down come from those samples.
 * Tests pass arguments to Run, then read a written parameter file back with LoadParameterFile or
 * check that no output exists. WriteBase supplies the compositions that --into merges with.
 */
#include "cli/import_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "document/parameter_file.h"
#include "document/sound_document.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;

// A plain 16-bit mono 44100 Hz file holding these samples.
void WriteMonoWav(const fs::path& path, const std::vector<int16_t>& samples) {
  // Emits the low byte first, as RIFF requires, whatever the host's byte order: 44100 is 0xAC44
  // and goes out as 44 AC 00 00.
  auto put = [](std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      out.put(static_cast<char>((value >> (8 * i)) & 0xff));
  };
  // Five samples give 10 data bytes, so the RIFF size below is 46: the 54-byte file less its first
  // 8 bytes.
  const uint32_t dataBytes = static_cast<uint32_t>(2 * samples.size());
  std::ofstream out(path, std::ios::binary);
  out.write("RIFF", 4);
  put(out, 36 + dataBytes, 4);
  out.write("WAVEfmt ", 8);
  // The format chunk has a 16-byte body: PCM, one channel, the rate, 88200 bytes per second (44100
  // * 2), 2 bytes per frame, 16 bits.
  put(out, 16, 4);
  put(out, 1, 2);
  put(out, 1, 2);
  put(out, 44100, 4);
  put(out, 88200, 4);
  put(out, 2, 2);
  put(out, 16, 2);
  out.write("data", 4);
  put(out, dataBytes, 4);
  for (int16_t sample : samples)
    put(out, static_cast<uint16_t>(sample), 2);
}

struct CommandRun {
  int status;
  std::string errors;
};

class ImportCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // The process id and test name keep tests that run at the same time out of each other's
    // directory, which TearDown deletes whole.
    directory_ = fs::temp_directory_path() / ("korvane-import-" + std::to_string(getpid()) + "-" + name);
    fs::create_directories(directory_);
    WriteMonoWav(Path("tone.wav"), {100, -200, 300, -400, 500});
  }
  void TearDown() override { fs::remove_all(directory_); }

  std::string Path(const std::string& name) const { return (directory_ / name).string(); }

  CommandRun Run(std::vector<std::string> arguments) {
    // Must come before the pointers are taken: inserting moves the strings, and pointers gathered
    // earlier would dangle.
    arguments.insert(arguments.begin(), "import");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
      argv.push_back(argument.data());
    // The closing null is not counted in argc: two arguments give argc 3 and four pointers.
    argv.push_back(nullptr);
    ::testing::internal::CaptureStderr();
    // The status is stored first, so the command has finished before GetCapturedStderr ends the
    // capture and returns its text.
    const int status = RunImportCommand(static_cast<int>(arguments.size()), argv.data());
    return {status, ::testing::internal::GetCapturedStderr()};
  }

  // A base composition of `elements` generator elements, written by the parameter file itself.
  std::string WriteBase(const std::string& name, int elements) {
    SoundDocument document;
    // Kind, start and row differ for each element, so a lost or reordered one shows in a
    // comparison.
    for (int i = 0; i < elements; ++i)
      AddElement(document, Swing + i, 100 * i, 30 * i);
    // ASSERT_EQ cannot be used here, since it needs a function returning void.
    EXPECT_EQ(WriteParameterFile(document, Path(name)), SaveResult::Written);
    return Path(name);
  }

  fs::path directory_;
};

// The empty check comes first because back() on an empty string is undefined. "a\nb\n" fails with
// two newlines, "a" with none.
bool IsOneLine(const std::string& text) {
  return !text.empty() && text.back() == '\n' && std::count(text.begin(), text.end(), '\n') == 1;
}

TEST_F(ImportCommand, WritesAParameterFileWhoseOnlyElementIsTheSample) {
  const CommandRun run = Run({Path("tone.wav"), "-o", Path("out.krva")});
  EXPECT_EQ(run.status, ExitSuccess);
  EXPECT_EQ(run.errors, "");
  // One sample element of five samples: 80 bytes of table, the count and the samples.
  EXPECT_EQ(fs::file_size(Path("out.krva")), 80u + 4 + 2 * 5);

  SoundDocument loaded;
  ASSERT_EQ(LoadParameterFile(loaded, Path("out.krva"), LoadMode::Replace), LoadResult::Loaded);
  ASSERT_EQ(loaded.count, 1);
  const SoundElement& element = loaded.elements[0];
  EXPECT_EQ(element.kind, Sample);
  EXPECT_EQ(element.start, 40);
  EXPECT_EQ(element.row, 60);
  // The length grows with the sample count as 1 + (count * 0.00907, truncated): five samples give
  // 1 + 0.
  EXPECT_EQ(element.length, 1);
  EXPECT_EQ(element.params, (ElementParams{200000, 100000, 1, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<int16_t>(element.samples.get(), element.samples.get() + 5),
            (std::vector<int16_t>{100, -200, 300, -400, 500}));
}

TEST_F(ImportCommand, AddsTheSampleToTheBaseElements) {
  const std::string base = WriteBase("base.krva", 2);
  // Taken before the run, to show that --into leaves the base file's length alone while the result
  // goes to the -o path.
  const uintmax_t baseSize = fs::file_size(base);
  const CommandRun run = Run({"--into", base, Path("tone.wav"), "-o", Path("out.krva")});
  ASSERT_EQ(run.status, ExitSuccess) << run.errors;
  EXPECT_EQ(fs::file_size(base), baseSize);

  SoundDocument original, merged;
  ASSERT_EQ(LoadParameterFile(original, base, LoadMode::Replace), LoadResult::Loaded);
  ASSERT_EQ(LoadParameterFile(merged, Path("out.krva"), LoadMode::Replace), LoadResult::Loaded);
  ASSERT_EQ(merged.count, 3);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(merged.elements[i].kind, original.elements[i].kind);
    EXPECT_EQ(merged.elements[i].start, original.elements[i].start);
    EXPECT_EQ(merged.elements[i].row, original.elements[i].row);
    EXPECT_EQ(merged.elements[i].params, original.elements[i].params);
  }
  // The sample is appended after the two base elements; its last value, 500, shows that all five
  // samples were carried over.
  EXPECT_EQ(merged.elements[2].kind, Sample);
  EXPECT_EQ(merged.elements[2].params[3], 5);
  EXPECT_EQ(merged.elements[2].samples[4], 500);
}

TEST_F(ImportCommand, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"tone.wav"},
      {"-o", "out.krva"},
      {"tone.wav", "-o"},
      {"tone.wav", "-o", "out.krva", "--into"},
      {"tone.wav", "other.wav", "-o", "out.krva"},
      {"tone.wav", "-o", "out.krva", "-o", "again.krva"},
      {"tone.wav", "-o", "out.krva", "--loud"},
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(testing::PrintToString(arguments));
    const CommandRun run = Run(arguments);
    EXPECT_EQ(run.status, ExitUsage);
    EXPECT_TRUE(IsOneLine(run.errors)) << run.errors;
    EXPECT_NE(run.errors.find("usage: korvane import"), std::string::npos) << run.errors;
  }
}

TEST_F(ImportCommand, FailuresNameTheFileAndWriteNothing) {
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // command reads it.
  std::ofstream(Path("noise.wav")) << "not a sound";
  // Three elements leave no room for the sample, whereas the base of two in the merge test still
  // takes it.
  const std::string fullBase = WriteBase("full.krva", 3);
  struct Case {
    std::vector<std::string> arguments;
    std::string named;
  };
  // The second member is the file at fault, which may be the input, the base or the output.
  const Case cases[] = {
      {{Path("noise.wav"), "-o", Path("out.krva")}, Path("noise.wav")},
      {{Path("missing.wav"), "-o", Path("out.krva")}, Path("missing.wav")},
      {{Path("tone.wav"), "-o", Path("out.krva"), "--into", Path("missing.krva")}, Path("missing.krva")},
      {{Path("tone.wav"), "-o", Path("out.krva"), "--into", Path("tone.wav")}, Path("tone.wav")},
      {{Path("tone.wav"), "-o", Path("out.krva"), "--into", fullBase}, fullBase},
      {{Path("tone.wav"), "-o", Path("no-such-directory/out.krva")}, Path("no-such-directory/out.krva")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    const CommandRun run = Run(c.arguments);
    EXPECT_EQ(run.status, ExitBadInput);
    EXPECT_TRUE(IsOneLine(run.errors)) << run.errors;
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(run.errors.rfind("korvane import: " + c.named + ": ", 0), 0u) << run.errors;
    EXPECT_FALSE(fs::exists(Path("out.krva")));
  }
}

// A name that holds a terminal's escape or a newline is shown escaped: one line, nothing obeyed.
TEST_F(ImportCommand, NamesAreShownWithTheirControlCharactersEscaped) {
  const std::string hostile = "\x1B]2;owned\x07\x1B[2J\nkorvane import: done";
  // Doubled backslashes make these the literal characters \x1B, \x07 and \n, as the message should
  // print them.
  const std::string shown = "\\x1B]2;owned\\x07\\x1B[2J\\nkorvane import: done";
  const CommandRun missing = Run({Path(hostile + ".wav"), "-o", Path("out.krva")});
  EXPECT_EQ(missing.status, ExitBadInput);
  EXPECT_EQ(missing.errors,
            "korvane import: " + Path(shown + ".wav") + ": cannot be read (No such file or directory)\n");

  const CommandRun unknown = Run({Path("tone.wav"), "--x\nkorvane: done", "-o", Path("out.krva")});
  EXPECT_EQ(unknown.status, ExitUsage);
  EXPECT_EQ(unknown.errors.rfind("korvane import: unknown option --x\\nkorvane: done; usage: ", 0), 0u)
      << unknown.errors;
  EXPECT_TRUE(IsOneLine(unknown.errors)) << unknown.errors;
  // The directory does not exist, so the output cannot be opened and its name, carriage return
  // included, reaches the message.
  const CommandRun output = Run({Path("tone.wav"), "-o", Path("no\rdir/out.krva")});
  EXPECT_EQ(output.status, ExitBadInput);
  EXPECT_TRUE(IsOneLine(output.errors)) << output.errors;
  EXPECT_EQ(output.errors.rfind("korvane import: " + Path("no\\rdir/out.krva") + ": ", 0), 0u)
      << output.errors;
  EXPECT_FALSE(fs::exists(Path("out.krva")));
}

}  // namespace
}  // namespace korvane
