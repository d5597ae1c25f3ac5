// The thread count a render takes of the machine: the affinity mask, the control group's CPU quota
// and the processors other work keeps busy each limit it, and the files that tell them are read as
// the kernel writes them.
#include "engine/fast/machine_share.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace korvane {
namespace {

TEST(MachineShare, ThreadsFollowTheTightestOfAffinityQuotaAndFreeProcessors) {
  struct Case {
    MachineShare share;
    int threads;
  };
  const Case cases[] = {
      {{15, 0, 15, 0}, 15},    // a quiet machine, no quota
      {{4, 0, 15, 0}, 4},      // taskset to four processors
      {{15, 1, 15, 0}, 1},     // a container with one processor's time
      {{15, 2.5, 15, 0}, 3},   // a part processor counts whole
      {{15, 0, 15, 11.6}, 3},  // eleven and a half processors busy with other work
      {{15, 0, 15, 40}, 1},    // an overloaded machine still gets one thread
      {{15, 8, 15, 10}, 5},    // quota and load together
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.share.allowedProcessors << " allowed, quota "
                                    << c.share.quotaProcessors << ", busy " << c.share.busyProcessors);
    EXPECT_EQ(ThreadsFor(c.share), c.threads);
  }
}

TEST(MachineShare, QuotaFilesOfBothHierarchies) {
  EXPECT_EQ(QuotaOfCpuMax("max 100000\n"), std::nullopt);
  EXPECT_EQ(QuotaOfCpuMax("200000 100000\n"), 2.0);
  EXPECT_EQ(QuotaOfCpuMax("50000 100000\n"), 0.5);
  EXPECT_EQ(QuotaOfCpuMax(""), std::nullopt);  // no such file
  EXPECT_EQ(QuotaOfCfs("-1\n", "100000\n"), std::nullopt);
  EXPECT_EQ(QuotaOfCfs("150000\n", "100000\n"), 1.5);
  EXPECT_EQ(QuotaOfCfs("150000\n", ""), std::nullopt);
}

TEST(MachineShare, BusyProcessorsAreTheThreadsReadyToRunBesideUs) {
  EXPECT_EQ(BusyOfLoadLine("0.50 0.40 0.30 1/345 6789\n"), 0.0);    // only the asking thread runs
  EXPECT_EQ(BusyOfLoadLine("2.00 1.00 1.00 31/345 6789\n"), 30.0);  // a crowd that has just started
  // The renders of the last minute have ended: the minute's load no longer holds processors back.
  EXPECT_EQ(BusyOfLoadLine("12.25 9.00 8.00 1/345 6789\n"), 0.0);
  EXPECT_EQ(BusyOfLoadLine("0.00 0.00 0.00 0/345 6789\n"), 0.0);
  EXPECT_EQ(BusyOfLoadLine("garbage"), std::nullopt);
  EXPECT_EQ(BusyOfLoadLine("0.50 0.40 0.30 4x/345 6789\n"), std::nullopt);
  EXPECT_EQ(BusyOfLoadLine("0.50 0.40 0.30 4/\n"), std::nullopt);
  EXPECT_EQ(BusyOfLoadLine("0.50 0.40 4/345 6789\n"), std::nullopt);
}

// The figures are read alike in every locale and every standard library: the same doubles as
// from_chars, where this library has it for doubles, over the shapes the kernel writes and a few it
// might.
TEST(MachineShare, NumbersAreReadAsFromCharsReadsThem) {
  const std::string_view words[] = {"0",     "-1",         "100000",   "150000",   "0.57",
                                    "12.25", "2.5e3",      "1E-2",     ".5",       "5.",
                                    "-0",    "0.1",        "3.14159",  "1e22",     "9007199254740992",
                                    "1e-22", "123.456e-7", "4x",       "0.50/",    "2e",
                                    "2e+",   "-.25",       "0.000001", "99999.999"};
  for (const std::string_view word : words) {
    SCOPED_TRACE(word);
    const std::optional<double> read = LeadingDecimal(word);
    ASSERT_TRUE(read.has_value());
#if defined(__cpp_lib_to_chars)
    double expected = 0;
    ASSERT_EQ(std::from_chars(word.data(), word.data() + word.size(), expected).ec, std::errc());
    EXPECT_EQ(std::bit_cast<uint64_t>(*read), std::bit_cast<uint64_t>(expected));
#endif
  }
  EXPECT_EQ(LeadingDecimal("2.5e3"), 2500.0);
  EXPECT_EQ(LeadingDecimal("0.57"), 0.57);
  for (const std::string_view word : {"", "-", ".", "max", "x1", "+1", "e5"})
    EXPECT_EQ(LeadingDecimal(word), std::nullopt) << word;
}

}  // namespace
}  // namespace korvane
