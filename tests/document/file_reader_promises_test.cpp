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
using support::FileReaderChecker;
using support::ReadBytes;
using support::ScratchDirectory;

std::vector<fs::path> SeedsOf(const std::string& target) {
  std::vector<fs::path> seeds;
  for (const auto& entry : fs::directory_iterator(fs::path(KORVANE_FUZZ_CORPUS) / target))
    seeds.push_back(entry.path());
  std::sort(seeds.begin(), seeds.end());
  return seeds;
}

TEST(FileReaderPromises, EverySeedKeepsThemInEveryStartingDocument) {
  ScratchDirectory scratch;
  FileReaderChecker checker({scratch.File("dropped"), scratch.File("saved.krva")});
  struct Target {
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
    EXPECT_GE(seeds.size(), 10u) << target.name;
    for (const fs::path& seed : seeds) {
      SCOPED_TRACE(seed.filename().string());
      const std::vector<uint8_t> bytes = ReadBytes(seed.string());
      EXPECT_EQ((checker.*target.check)(bytes.data(), bytes.size()), "");
    }
  }
}

}  // namespace
}  // namespace korvane
