// A C program that links the library (the example render_to_wav, which makes its context with the
// default thread count) at the limits of its process: threads that cannot be made, a limit of the
// user's processes, a small address space. Every run writes the bytes the executable writes, or ends
// with status 2 and the library's reason; the library never aborts the program or hangs it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <string>
#include <vector>

#include "../document/document_test_support.h"
#include "capi_test_support.h"
#include "support/limited_run.h"

namespace korvane {
namespace {

using support::Limit;
using support::ReadBytes;

// A parameter file of one long element of the kind at its densest, made through the library.
std::vector<uint8_t> HeavyFile(int kind, std::vector<std::pair<int, int32_t>> densest) {
  capi_support::Context context(1);
  int index = 0;
  EXPECT_EQ(korvane_add_element(context.get(), kind, 0, 200, &index), KORVANE_SUCCESS);
  korvane_element element;
  EXPECT_EQ(korvane_get_element(context.get(), index, &element), KORVANE_SUCCESS);
  element.length = KORVANE_MAX_LENGTH;
  EXPECT_EQ(korvane_set_element(context.get(), index, &element), KORVANE_SUCCESS);
  for (const auto& [param, value] : densest)
    EXPECT_EQ(korvane_set_param(context.get(), index, param, value), KORVANE_SUCCESS);
  size_t size = 0;
  korvane_save_memory(context.get(), nullptr, 0, &size);
  std::vector<uint8_t> bytes(size);
  EXPECT_EQ(korvane_save_memory(context.get(), bytes.data(), bytes.size(), &size), KORVANE_SUCCESS);
  return bytes;
}

class ProgramAtTheLimit : public ::testing::TestWithParam<Limit> {};

TEST_P(ProgramAtTheLimit, WritesTheRightBytesOrAReason) {
  const Limit& limit = GetParam();
  support::ScratchDirectory scratch;
  chmod(scratch.Path().c_str(), 0777);
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> files{
      {"wood.krva", HeavyFile(KORVANE_KIND_WOOD, {{4, 200000}, {7, 200000}})},
      {"swing.krva", HeavyFile(KORVANE_KIND_SWING, {{3, 120000}, {8, 120000}})}};
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    const std::string input = scratch.File(name);
    support::WriteBytes(input, bytes);
    chmod(input.c_str(), 0644);
    std::vector<uint8_t> expected;
    {
      capi_support::Context context(1);
      ASSERT_EQ(korvane_open_file(context.get(), input.c_str()), KORVANE_SUCCESS);
      expected = capi_support::RenderWav(context.get());
    }
    const std::string output = scratch.File("out.wav");
    const support::LimitedOutcome run = support::RunLimited(limit, KORVANE_RENDER_TO_WAV, {input, output}, 8,
                                                            KORVANE_THREAD_FAULTS, scratch.File("stderr"));
    const std::vector<uint8_t> err = ReadBytes(scratch.File("stderr"));
    const std::string message(err.begin(), err.end());
    ASSERT_TRUE(run.status == 0 || run.status == 2) << "status " << run.status << ": " << message;
    if (run.status == 2) {
      EXPECT_EQ(limit.ulimit.rfind("-v", 0), 0u) << message;
      EXPECT_NE(message.find("memory"), std::string::npos) << message;
      continue;
    }
    EXPECT_EQ(ReadBytes(output), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Limits, ProgramAtTheLimit, ::testing::ValuesIn(support::ThreadLimits()),
                         support::LimitTestName);

}  // namespace
}  // namespace korvane
