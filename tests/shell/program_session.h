// What the end-to-end tests of the program share: a directory of each test's own under the system's
// temporary one (kept when the test fails, to look into), a copy of the program beside its editor
// library, and the reading of what a session left there.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

namespace korvane {

class ProgramSessionTest : public ::testing::Test {
 protected:
  // The directory is named korvane-PURPOSE-e2e-PID-TEST.
  explicit ProgramSessionTest(std::string purpose) : purpose_(std::move(purpose)) {}

  void SetUp() override {
    directory = std::filesystem::temp_directory_path() /
                ("korvane-" + purpose_ + "-e2e-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
  }
  void TearDown() override {
    if (!HasFailure())
      std::filesystem::remove_all(directory);
  }

  // A copy of the executable in folder, with the editor's and the formats' libraries beside it where
  // the program looks for them. A copy in a writable directory: the program's default file is that
  // directory's "new".
  static std::filesystem::path CopyProgramInto(const std::filesystem::path& folder) {
    const std::filesystem::path program = folder / "korvane";
    std::filesystem::copy_file(KORVANE_EXECUTABLE, program);
    for (const std::filesystem::path library : {KORVANE_EDITOR_LIBRARY, KORVANE_FORMATS_LIBRARY})
      std::filesystem::copy_file(library, folder / library.filename());
    return program;
  }

  std::string Read(const std::string& name) const {
    std::ifstream file(directory / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), {});
  }

  std::filesystem::path directory;

 private:
  std::string purpose_;
};

// The NAME=VALUE lines that `xdotool getwindowgeometry --shell` and the like print.
inline std::map<std::string, std::string> ShellVariables(const std::string& text) {
  std::map<std::string, std::string> values;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos)
      values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

}  // namespace korvane
