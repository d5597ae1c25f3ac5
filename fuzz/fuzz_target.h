// What every file-reader fuzzer shares: its scratch files, one pair per process so that parallel
// fuzzing jobs never read each other's inputs, and the way a broken promise ends the run.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/file_reader_checks.h"

namespace korvane::fuzz {

// Memory-backed when the machine has it: every input is written to a file and read back.
inline std::filesystem::path ScratchDirectory() {
  std::error_code error;
  if (std::filesystem::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0)
    return "/dev/shm";
  return std::filesystem::temp_directory_path(error);
}

// Removes the scratch files when the run ends normally; a crashed run leaves its input for inspection.
struct ScratchFileRemover {
  ~ScratchFileRemover() {
    std::remove(files.input.c_str());
    std::remove(files.roundTrip.c_str());
  }
  support::ReaderScratchFiles files;
};

// The checker of one fuzzing process, with scratch files of its own.
inline support::FileReaderChecker& ProcessChecker(const char* target, const char* extension) {
  static ScratchFileRemover remover;
  static support::FileReaderChecker checker = [&] {
    const std::string name = std::string("korvane-fuzz-") + target + "-" + std::to_string(getpid());
    remover.files.input = (ScratchDirectory() / (name + extension)).string();
    remover.files.roundTrip = (ScratchDirectory() / (name + "-saved.krva")).string();
    return support::FileReaderChecker(remover.files);
  }();
  return checker;
}

// A broken promise is a crash to the fuzzer: it keeps the input and stops.
inline void StopOnFault(const char* target, const std::string& fault) {
  if (fault.empty())
    return;
  std::fprintf(stderr, "\n%s: %s\n", target, fault.c_str());
  std::abort();
}

}  // namespace korvane::fuzz
