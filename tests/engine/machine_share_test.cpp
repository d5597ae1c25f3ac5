// The thread count a render takes of the machine: the affinity mask, the control group's CPU quota
// and the processors other work keeps busy each limit it, and the files that tell them are read as
// the kernel writes them.
#include "engine/fast/machine_share.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace korvane
