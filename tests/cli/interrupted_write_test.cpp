// Writes that do not finish: a full disk, a failed rename, a signal in the middle, a writer killed
// outright. The old file must stay as it was and no temporary may stay behind, or, after a SIGKILL, the
// next write to the same target must sweep it up, and nothing else.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "output_test_support.h"

namespace korvane {
namespace {

using namespace output_support;
using support::WriteBytes;

// A tmpfs of four pages mounted on a scratch directory, where root may mount one.
class SmallDisk {
 public:
  SmallDisk() {
    if (RunningAsRoot() && mount("tmpfs", place_.Path().c_str(), "tmpfs", 0, "size=16k,mode=0755") == 0)
      mounted_ = true;
  }
  ~SmallDisk() {
    if (mounted_)
      umount2(place_.Path().c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  const ScratchDirectory& Place() const { return place_; }

 private:
  ScratchDirectory place_;
  bool mounted_ = false;
};

class InterruptedWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    input = SaveSwing(logs, "in.krva");
    target = files.File("out.wav");
  }

  // Starts `korvane render in.krva -o target` with a write fault (its first write stalls, or its
  // temporary is slow to make), its output streams thrown away and the terminating signals at their
  // default actions.
  pid_t StartStalledRender(const std::string& fault = "stall") {
    std::vector<std::string> arguments = WithWriteFault(fault);
    for (const char* part : {KORVANE_EXECUTABLE, "render"})
      arguments.push_back(part);
    arguments.push_back(input);
    arguments.push_back("-o");
    arguments.push_back(target);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
      argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP})
      sigaddset(&defaults, signalNumber);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = -1;
    EXPECT_EQ(posix_spawnp(&child, "env", &actions, &attributes, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return child;
  }

  // Waits until the stalled writer's temporary exists (it is in its first write then).
  ::testing::AssertionResult TemporaryAppears() {
    for (int attempt = 0; attempt < 3000; ++attempt) {
      if (!Temporaries(ListTree(files.Path())).empty())
        return ::testing::AssertionSuccess();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ::testing::AssertionFailure() << "no temporary appeared in 30 s";
  }

  ScratchDirectory files;
  ScratchDirectory logs;
  std::string input;
  std::string target;
};

TEST_F(InterruptedWrite, ATerminatingSignalRemovesTheTemporaryAndKeepsTheOldFile) {
  WriteBytes(target, {'o', 'l', 'd'});
  const Listing before = ListTree(files.Path());
  for (int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signalNumber));
    const pid_t writer = StartStalledRender();
    ASSERT_GT(writer, 0);
    const bool stalled = TemporaryAppears();
    kill(writer, stalled ? signalNumber : SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(stalled);
    // The handler removes the temporary, then lets the signal end the program as it would have.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << "status " << status;
    EXPECT_EQ(ListTree(files.Path()), before);
  }
}

// A signal that comes while the temporary exists but is not yet registered goes to one of the render's
// worker threads (the writing thread holds it back then): that handler waits until the temporary is
// registered, and still removes it.
TEST_F(InterruptedWrite, ASignalWhileTheTemporaryIsBeingMadeStillRemovesIt) {
  WriteBytes(target, {'o', 'l', 'd'});
  const Listing before = ListTree(files.Path());
  const pid_t writer = StartStalledRender("slow-open");
  ASSERT_GT(writer, 0);
  const bool appeared = TemporaryAppears();
  kill(writer, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  ASSERT_TRUE(appeared);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
  EXPECT_EQ(ListTree(files.Path()), before);
}

// Gives a file a modification time this many seconds in the past.
void Age(const std::string& path, int seconds) {
  const timeval now{time(nullptr) - seconds, 0};
  const timeval times[2] = {now, now};
  ASSERT_EQ(utimes(path.c_str(), times), 0);
}

// A process number that belonged to a process that has ended.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0)
    _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

TEST_F(InterruptedWrite, AKilledWritersTemporaryIsSweptByTheNextWriteAndNothingElse) {
  WriteBytes(target, {'o', 'l', 'd'});
  const pid_t writer = StartStalledRender();
  ASSERT_GT(writer, 0);
  const bool stalled = TemporaryAppears();
  kill(writer, SIGKILL);
  ASSERT_EQ(waitpid(writer, nullptr, 0), writer);
  ASSERT_TRUE(stalled);
  const std::vector<std::string> left = Temporaries(ListTree(files.Path()));
  ASSERT_EQ(left.size(), 1u) << "SIGKILL cannot be handled: its temporary stays until the next write";

  const std::string alive = std::to_string(getpid()), ended = std::to_string(EndedProcess());
  const std::string ours = ".out.wav.korvane-tmp-";
  // What is not swept: a young temporary of a live writer, and everything that only looks like ours.
  const std::vector<std::string> kept = {
      ours + alive + "-Young1",
      ".other.wav.korvane-tmp-" + ended + "-Other1",
      ours + ended + "-Ab",
      ours + ended + "-Abc123.bak",
      "out.wav.korvane-tmp-" + ended + "-NoDot1",
      ours + "x" + ended + "-Digits",
  };
  for (const std::string& name : kept)
    WriteBytes(files.File(name), {'k', 'e', 'e', 'p'});
  fs::create_directory(files.File(ours + ended + "-Direct"));
  if (RunningAsRoot()) {
    WriteBytes(files.File(ours + ended + "-Theirs"), {'k'});
    ASSERT_EQ(chown(files.File(ours + ended + "-Theirs").c_str(), OrdinaryUser, OrdinaryGroup), 0);
  }
  // A live process's temporary that has sat there for two minutes: no write takes that long.
  WriteBytes(files.File(ours + alive + "-Old123"), {'o'});
  Age(files.File(ours + alive + "-Old123"), 120);

  Listing expected = ListTree(files.Path());
  expected.erase(left[0]);
  expected.erase(ours + alive + "-Old123");
  const CommandOutcome run = RunIn(files.Path().string(), {"render", input, "-o", "out.wav"}, logs);
  ASSERT_EQ(run.status, 0) << run.err;
  expected["out.wav"].content = AsText(ReadBytes(target));
  EXPECT_GT(expected["out.wav"].content.size(), 1000u);
  EXPECT_EQ(ListTree(files.Path()), expected);
}

TEST_F(InterruptedWrite, AFullDiskOrAFailedRenameKeepsTheOldFile) {
  struct Case {
    const char* name;
    std::string directory;
    std::vector<std::string> fault;
    const char* reason;
  };
  SmallDisk disk;
  std::vector<Case> cases = {
      {"the disk fills mid-write", files.Path().string(), WithWriteFault("disk-full"),
       "No space left on device"},
      {"the rename fails", files.Path().string(), WithWriteFault("rename"), "Input/output error"},
  };
  if (disk.Mounted())
    cases.push_back({"a real small disk fills", disk.Place().Path().string(), {}, "No space left on device"});
  else
    std::printf(
        "a real small disk needs root and the right to mount a tmpfs: the preloaded fault stands in\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string old = (fs::path(c.directory) / "out.wav").string();
    WriteBytes(old, {'o', 'l', 'd'});
    ASSERT_EQ(chmod(old.c_str(), 0640), 0);
    const Listing before = ListTree(c.directory);
    const CommandOutcome run = RunIn(c.directory, {"render", input, "-o", "out.wav"}, logs, c.fault);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "korvane: out.wav: cannot be written (" + std::string(c.reason) + ")\n");
    EXPECT_EQ(ListTree(c.directory), before);
  }
}

}  // namespace
}  // namespace korvane
