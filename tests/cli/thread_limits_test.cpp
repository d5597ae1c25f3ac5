// The executable at the limits of its process: threads that cannot be made, a limit of the user's
// processes, a small address space. Every run ends with the bytes a render without limits writes, or
// with status 2 and a line naming the file; never an abort or a hang.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <string>
#include <vector>

#include "cli_test_support.h"
#include "document/kinds.h"
#include "document/parameter_file.h"
#include "support/limited_run.h"

namespace korvane {
namespace {

using support::Limit;
using support::ReadBytes;
using support::ScratchDirectory;

// A long element of a generator at its densest: enough grains for every thread the render may ask for.
void WriteHeavyFile(const std::string& path, int kind, std::vector<std::pair<int, int32_t>> densest) {
  SoundDocument document;
  AddElement(document, kind, 0, 200);
  ApplyKindDefaults(document, 0);
  document.elements[0].length = MaxElementLength;
  for (const auto& [slot, value] : densest)
    document.elements[0].params[slot] = value;
  ASSERT_EQ(WriteParameterFile(document, path), SaveResult::Written);
  chmod(path.c_str(), 0644);
}

class ExecutableAtTheLimit : public ::testing::TestWithParam<Limit> {};

TEST_P(ExecutableAtTheLimit, EndsWithTheRightBytesOrAReason) {
  const Limit& limit = GetParam();
  ScratchDirectory scratch;
  // A user of its own may have to write here.
  chmod(scratch.Path().c_str(), 0777);
  const std::vector<std::string> files{scratch.File("wood.krva"), scratch.File("fire.krva"),
                                       scratch.File("swing.krva")};
  WriteHeavyFile(files[0], Wood, {{4, 200000}, {7, 200000}});
  WriteHeavyFile(files[1], Fire, {{5, 120000}, {8, 120000}});
  WriteHeavyFile(files[2], Swing, {{3, 120000}, {8, 120000}});
  std::vector<std::vector<uint8_t>> expected;
  for (const std::string& file : files) {
    ASSERT_EQ(cli_support::RunKorvane({"render", file, "-o", file + ".expected.wav"}, scratch).status, 0);
    expected.push_back(ReadBytes(file + ".expected.wav"));
  }

  // One file, then all three at once, on more threads than the limit lets the process make.
  const std::vector<std::vector<std::string>> runs{{"render", files[0], "-o", scratch.File("one.wav")},
                                                   {"render", files[0], files[1], files[2]}};
  for (const std::vector<std::string>& arguments : runs) {
    SCOPED_TRACE(arguments.size() == 4 ? "one file" : "three files");
    const support::LimitedOutcome run = support::RunLimited(limit, KORVANE_EXECUTABLE, arguments, 8,
                                                            KORVANE_THREAD_FAULTS, scratch.File("stderr"));
    const std::vector<uint8_t> err = ReadBytes(scratch.File("stderr"));
    const std::string message(err.begin(), err.end());
    ASSERT_TRUE(run.status == 0 || run.status == 2) << "status " << run.status << ": " << message;
    if (run.status == 2) {
      // Only memory may run out, and the message says so for a file it names.
      EXPECT_EQ(limit.ulimit.rfind("-v", 0), 0u) << message;
      EXPECT_NE(message.find("memory"), std::string::npos) << message;
      EXPECT_NE(message.find(".krva"), std::string::npos) << message;
      continue;
    }
    EXPECT_TRUE(message.empty()) << message;
    if (arguments.size() == 4) {
      EXPECT_EQ(ReadBytes(scratch.File("one.wav")), expected[0]);
    } else {
      for (size_t i = 0; i < files.size(); ++i)
        EXPECT_EQ(ReadBytes(scratch.File(std::string(i == 0   ? "wood"
                                                     : i == 1 ? "fire"
                                                              : "swing") +
                                         ".wav")),
                  expected[i])
            << files[i];
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, ExecutableAtTheLimit, ::testing::ValuesIn(support::ThreadLimits()),
                         support::LimitTestName);

}  // namespace
}  // namespace korvane
