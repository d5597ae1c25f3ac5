/*
 * Checks the WAV files written from the engine's output buffer: a fixed header part, the trimming
 * of silence, and what is left on disk when nothing can or should be written. Each test fills a
 * silent buffer with a few marked samples, exports it into a scratch directory and reads the bytes
 * back. A finished file is "RIFF", a size, the 32-byte template, the data size and then the
 * samples from byte 44 on. Listing the directory afterwards shows that no working file stays
 * behind, whether the export succeeded or not.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "document/wav_export.h"
#include "document_test_support.h"

namespace korvane {
namespace {

using support::Bytes;
using support::ReadBytes;
using support::ScratchDirectory;

constexpr int OutputBufferLength = 90440;  // the output buffer holds more than the two seconds exported

// Reads four bytes, lowest first. The top byte is cast before its shift because a uint8_t is
// promoted to int, where a value of 128 or more shifted by 24 would run into the sign bit.
uint32_t U32At(const std::vector<uint8_t>& bytes, std::size_t at) {
  return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
         (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

TEST(WavHeader, TemplateIsTheFixedMiddleOfEveryHeader) {
  Bytes expected;
  // The two sizes that depend on the sample count lie outside this part, one before and one after
  // it, so one template serves every export. 88200 is the bytes per second: 44100 samples of two
  // bytes.
  expected.Text("WAVEfmt ").I32(16).U16(1).U16(1).I32(44100).I32(88200).U16(2).U16(16).Text("data");
  const WavHeaderTemplate header = BuildWavHeader();
  EXPECT_EQ(std::vector<uint8_t>(header.begin(), header.end()), expected.data);
}

TEST(WavExport, TrimsSilenceAtBothEnds) {
  struct Case {
    std::vector<std::pair<int, int16_t>> sound;  // index, value
    // Index of the first sample exported and the number exported. Sound at 5 and 40 gives first 5
    // and kept 36, since both ends count.
    int first, kept;
  };
  const Case cases[] = {
      {{{100, 1234}}, 100, 1},
      {{{88100, -5}}, 0, 88101},  // sound that starts in the last 200 samples is kept from the start
      {{{0, 7}, {88199, -7}}, 0, 88200},
      {{{87999, 3}}, 87999, 1},
      {{{88000, 3}}, 0, 88001},
      {{{5, -32768}, {40, 32767}, {88199 + 1, 99}}, 5, 36},  // samples past two seconds are not exported
  };
  ScratchDirectory scratch;
  const WavHeaderTemplate header = BuildWavHeader();
  for (const Case& c : cases) {
    SCOPED_TRACE("first non-zero at " + std::to_string(c.sound[0].first));
    std::vector<int16_t> output(OutputBufferLength, 0);
    for (const auto& [index, value] : c.sound)
      output[index] = value;
    const std::string path = scratch.File("out.wav");
    ASSERT_EQ(WriteWav(path, header, output.data()), ExportResult::Written);

    const std::vector<uint8_t> file = ReadBytes(path);
    ASSERT_EQ(file.size(), 44u + 2 * c.kept);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    // The RIFF size leaves out the first 8 bytes of the file. With one sample kept the file has 46
    // bytes, this field says 38 and the data size says 2.
    EXPECT_EQ(U32At(file, 4), 36u + 2 * c.kept);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin() + 8));
    EXPECT_EQ(U32At(file, 40), 2u * c.kept);
    Bytes samples;
    for (int i = 0; i < c.kept; ++i)
      samples.I16(output[c.first + i]);
    EXPECT_TRUE(std::equal(samples.data.begin(), samples.data.end(), file.begin() + 44));
  }
}

TEST(WavExport, FullOutputHasTheLargestSizes) {
  ScratchDirectory scratch;
  std::vector<int16_t> output(OutputBufferLength, 0);
  // Sound in the first and the last exportable sample leaves nothing to trim: 88200 samples make
  // 176400 data bytes, and 36 more for the RIFF size.
  output[0] = 1;
  output[88199] = 1;
  ASSERT_EQ(WriteWav(scratch.File("full.wav"), BuildWavHeader(), output.data()), ExportResult::Written);
  const std::vector<uint8_t> file = ReadBytes(scratch.File("full.wav"));
  EXPECT_EQ(U32At(file, 4), 176436u);
  EXPECT_EQ(U32At(file, 40), 176400u);
}

TEST(WavExport, SilentOutputWritesNothingAndLeavesTheOldFile) {
  ScratchDirectory scratch;
  SoundDocument document;
  document.stem = scratch.File("sword");
  support::WriteBytes(scratch.File("sword.wav"), {1, 2, 3});
  std::vector<int16_t> output(OutputBufferLength, 0);
  output[88200] = 500;  // beyond the two seconds
  EXPECT_EQ(ExportWav(document, BuildWavHeader(), output.data()), ExportResult::Silent);
  EXPECT_EQ(ReadBytes(scratch.File("sword.wav")), (std::vector<uint8_t>{1, 2, 3}));
  // The old file is the sole entry, so a silent export leaves no half-made file beside it either.
  EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"sword.wav"});
}

TEST(WavExport, WritesBesideTheParameterFile) {
  ScratchDirectory scratch;
  SoundDocument document;
  document.stem = scratch.File("sword");
  std::vector<int16_t> output(OutputBufferLength, 0);
  output[10] = 9;
  EXPECT_EQ(ExportWav(document, BuildWavHeader(), output.data()), ExportResult::Written);
  // One sample is kept, so the file is the 44 header bytes plus 2. Its name is the document's stem
  // with ".wav" added.
  EXPECT_EQ(ReadBytes(scratch.File("sword.wav")).size(), 46u);
  EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"sword.wav"});
}

// A write that fails halfway (here: the file size limit) must leave the previous export whole.
TEST(WavExport, FailedWriteKeepsThePreviousFile) {
  ScratchDirectory scratch;
  const std::string path = scratch.File("sword.wav");
  const std::vector<uint8_t> previous(1000, 0x5A);
  support::WriteBytes(path, previous);
  std::vector<int16_t> output(OutputBufferLength, 0);
  // Sound at both ends makes the export 176444 bytes long, far beyond the 4096 allowed below, so
  // the write is sure to hit the limit.
  output[0] = 1;
  output[88199] = 1;

  struct sigaction ignore {
  }, old{};
  // By default SIGXFSZ ends the process. While it is ignored, a write past the limit returns an
  // error that WriteWav can report.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old);
  rlimit limit{}, saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  limit = saved;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again afterwards.
  limit.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const ExportResult result = WriteWav(path, BuildWavHeader(), output.data());
  // Both settings hold for the whole process, so they are put back before the checks. The limit
  // goes first: with the signal's old action restored under a low limit, a large write could still
  // end the process.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &old, nullptr);

  EXPECT_EQ(result, ExportResult::CannotWrite);
  EXPECT_EQ(ReadBytes(path), previous);
  EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"sword.wav"});
}

TEST(WavExport, MissingDirectoryCannotBeWritten) {
  ScratchDirectory scratch;
  std::vector<int16_t> output(OutputBufferLength, 0);
  output[3] = 3;
  // The export does not create missing directories; it reports the failure to its caller.
  EXPECT_EQ(WriteWav(scratch.File("no/such/dir/x.wav"), BuildWavHeader(), output.data()),
            ExportResult::CannotWrite);
}

}  // namespace
}  // namespace korvane
