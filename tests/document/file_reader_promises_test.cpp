// Every seed of the fuzzers, run through the same checks as the fuzzers run, in the ordinary build: the
// readers keep the document whole whatever a real or damaged file holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "document_test_support.h"
#include "support/file_reader_checks.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using support::Bytes;
using support::FileReaderChecker;
using support::ReadBytes;
using support::ScratchDirectory;

// Lists the seed files of one fuzz target. The corpus root comes from a macro that the build must
// define, and a missing target directory ends the test with an exception from the iterator.
std::vector<fs::path> SeedsOf(const std::string& target) {
  std::vector<fs::path> seeds;
  for (const auto& entry : fs::directory_iterator(fs::path(KORVANE_FUZZ_CORPUS) / target))
    seeds.push_back(entry.path());
  // Directory iteration has no defined order, so sorting keeps runs and their failure output
  // comparable.
  std::sort(seeds.begin(), seeds.end());
  return seeds;
}

TEST(FileReaderPromises, EverySeedKeepsThemInEveryStartingDocument) {
  ScratchDirectory scratch;
  // The checker works on two files in the scratch directory, which is declared first and so
  // outlives it.
  FileReaderChecker checker({scratch.File("dropped"), scratch.File("saved.krva")});
  struct Target {
    // The name doubles as the corpus subdirectory, so it must match the directory on disk.
    const char* name;
    std::string (FileReaderChecker::*check)(const uint8_t*, std::size_t);
  };
  const Target targets[] = {
      {"parameter_file_replace", &FileReaderChecker::ParameterFileReplace},
      {"parameter_file_merge", &FileReaderChecker::ParameterFileMerge},
      {"wav_import", &FileReaderChecker::WavImport},
  };
  for (const Target& target : targets) {
    const std::vector<fs::path> seeds = SeedsOf(target.name);
    // A nearly empty corpus would let the loop below pass without testing much, so a minimum
    // number of seeds is required.
    EXPECT_GE(seeds.size(), 10u) << target.name;
    for (const fs::path& seed : seeds) {
      SCOPED_TRACE(seed.filename().string());
      const std::vector<uint8_t> bytes = ReadBytes(seed.string());
      EXPECT_EQ((checker.*target.check)(bytes.data(), bytes.size()), "");
    }
  }
}

// Sizes the fuzzers' inputs never reach: sample blocks up to the largest stored count, WAV files past
// the two seconds, and data chunks that claim more than the file holds.
Bytes LargeParameterFile() {
  // These counts go into the sample blocks, while p3 is 100000 for all three elements. Each
  // block's count therefore disagrees with its element's parameter.
  const int32_t counts[] = {529199, 90240, 88200};
  Bytes file;
  file.ParameterFileHeader().U8(3);
  for (int i = 0; i < 3; ++i)
    file.U8(Sample);
  for (int i = 0; i < 3; ++i)
    file.U8(0);
  for (int i = 0; i < 3; ++i)
    file.I32(100 * i);
  for (int i = 0; i < 3; ++i)
    file.U16(static_cast<uint16_t>(60 + i));
  for (int i = 0; i < 3; ++i)
    file.I32(800);
  // The fields are stored array by array, so the parameters of all three elements follow one
  // another here before the first sample block.
  for (int i = 0; i < 3 * ParameterSlots; ++i)
    file.I32(100000);
  for (int32_t count : counts) {
    file.I32(count);
    for (int32_t j = 0; j < count; ++j)
      file.I16(static_cast<int16_t>(j * 37));
  }
  return file;
}

// Builds a PCM WAV file whose data chunk can claim a different size than it holds. The RIFF size,
// byte rate and block alignment are written as 0.
Bytes Wav(uint16_t channels, uint32_t rate, uint16_t bits, uint32_t claimedData, uint32_t heldData) {
  Bytes file;
  file.Text("RIFF").I32(0).Text("WAVE").Text("fmt ").I32(16);
  file.U16(1).U16(channels).I32(static_cast<int32_t>(rate)).I32(0).U16(0).U16(bits);
  file.Text("data").I32(static_cast<int32_t>(claimedData));
  for (uint32_t j = 0; j < heldData; ++j)
    file.U8(static_cast<uint8_t>(j * 13));
  return file;
}

TEST(FileReaderPromises, LargeFilesKeepThemToo) {
  ScratchDirectory scratch;
  FileReaderChecker checker({scratch.File("dropped"), scratch.File("saved.krva")});
  const Bytes parameterFile = LargeParameterFile();
  EXPECT_EQ(checker.ParameterFileReplace(parameterFile.data.data(), parameterFile.data.size()), "");
  EXPECT_EQ(checker.ParameterFileMerge(parameterFile.data.data(), parameterFile.data.size()), "");

  // The 5-channel file has frames of 15 bytes, so 3000 bytes make 200 frames, or 200 seconds at 1
  // Hz. The last file holds 1001 bytes, which is 250 stereo frames of 4 bytes and one byte over.
  const struct {
    const char* name;
    Bytes file;
  } wavs[] = {
      {"8-bit mono 11025, 3 s", Wav(1, 11025, 8, 33075, 33075)},
      {"16-bit stereo 48000, 2.5 s", Wav(2, 48000, 16, 480000, 480000)},
      {"24-bit, 5 channels at 1 Hz", Wav(5, 1, 24, 3000, 3000)},
      {"data chunk claiming 4 GiB", Wav(2, 44100, 16, 0xFFFFFFFF, 1001)},
  };
  for (const auto& wav : wavs) {
    SCOPED_TRACE(wav.name);
    EXPECT_EQ(checker.WavImport(wav.file.data.data(), wav.file.data.size()), "");
  }
}

}  // namespace
}  // namespace korvane
