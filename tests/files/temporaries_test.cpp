// The writer's temporaries: removed when a terminating signal ends the program, left to the next write
// of their target when they could not be, and never taken from another writer of the same process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "files/output_file.h"
#include "files/temporary_file.h"
#include "support/scratch_directory.h"

namespace korvane {
namespace {

using support::ReadBytes;
using support::ScratchDirectory;

const std::vector<uint8_t> Written = {'d', 'o', 'n', 'e'};

void IgnoringHandler(int) {}

// What the child reports before it signals itself: whether the handlers it had set stayed its own.
struct ChildReport {
  bool ownHandlersKept = false;
  bool defaultSignalHandled = false;
};

// In a child process: installs a handler of its own for SIGTERM and ignores SIGHUP, as a program with
// its own ways would, completes a write of done.wav, leaves `pending` temporaries of pending.wav
// open as writers on the way would, and ends itself by SIGINT.
pid_t WriteAndInterruptInChild(const ScratchDirectory& scratch, int pending, int reportPipe) {
  const pid_t child = fork();
  if (child != 0)
    return child;
  signal(SIGTERM, IgnoringHandler);
  signal(SIGHUP, SIG_IGN);
  bool created = static_cast<bool>(WriteOutputFile(scratch.File("done.wav"), Written));
  // Held open until the signal, as the writer holds the folder of what it writes.
  const int folder = open(scratch.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  for (int i = 0; i < pending; ++i) {
    std::string temporary;
    int systemError = 0;
    created = created && CreateTemporaryBeside(folder, "pending.wav", 0600, temporary, systemError) >= 0;
  }
  struct sigaction terminate {
  }, hangUp{}, interrupt{};
  sigaction(SIGTERM, nullptr, &terminate);
  sigaction(SIGHUP, nullptr, &hangUp);
  sigaction(SIGINT, nullptr, &interrupt);
  const ChildReport report{terminate.sa_handler == IgnoringHandler && hangUp.sa_handler == SIG_IGN,
                           interrupt.sa_handler != SIG_DFL};
  if (!created || write(reportPipe, &report, sizeof report) != sizeof report)
    _exit(1);
  raise(SIGINT);
  _exit(2);  // the signal should have ended the process
}

TEST(SignalCleanup, ATerminatingSignalRemovesThePendingTemporariesAndStillEndsTheProgram) {
  for (const int pending : {1, 3, 40}) {  // 40: more writers at once than there are places to register
    SCOPED_TRACE(pending);
    ScratchDirectory scratch;
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = WriteAndInterruptInChild(scratch, pending, report[1]);
    close(report[1]);
    ChildReport seen;
    const bool reported = read(report[0], &seen, sizeof seen) == sizeof seen;
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(reported) << "the child could not write or make its temporaries";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
    EXPECT_TRUE(seen.ownHandlersKept);
    EXPECT_TRUE(seen.defaultSignalHandled);
    EXPECT_EQ(ReadBytes(scratch.File("done.wav")), Written);
    if (pending <= 3) {
      EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"done.wav"});
    }
    // What the signal could not remove, the next write of the same target sweeps, and nothing else.
    ASSERT_TRUE(WriteOutputFile(scratch.File("pending.wav"), Written));
    EXPECT_EQ(scratch.Entries(), (std::vector<std::string>{"done.wav", "pending.wav"}));
  }
}

// Many threads replace one file at once: every write succeeds whole (none sweeps another's live
// temporary), the file ends as one of them wrote it, and no temporary stays.
TEST(SignalCleanup, WritersOnManyThreadsReplaceOneFileWholeAndLeaveNoTemporary) {
  constexpr int Threads = 24;
  constexpr int WritesEach = 40;
  ScratchDirectory scratch;
  const std::string target = scratch.File("shared.wav");
  std::vector<std::vector<uint8_t>> payloads;
  for (int thread = 0; thread < Threads; ++thread)
    payloads.emplace_back(4096 + 512 * static_cast<std::size_t>(thread), static_cast<uint8_t>('A' + thread));
  std::vector<int> failures(Threads, 0);
  std::vector<std::thread> writers;
  for (int thread = 0; thread < Threads; ++thread) {
    writers.emplace_back([&, thread] {
      for (int write = 0; write < WritesEach; ++write)
        failures[thread] += WriteOutputFile(target, payloads[thread]) ? 0 : 1;
    });
  }
  for (std::thread& writer : writers)
    writer.join();
  EXPECT_EQ(std::count(failures.begin(), failures.end(), 0), Threads);
  EXPECT_NE(std::find(payloads.begin(), payloads.end(), ReadBytes(target)), payloads.end());
  EXPECT_EQ(scratch.Entries(), std::vector<std::string>{"shared.wav"});
}

}  // namespace
}  // namespace korvane
