// Where a write to a name lands, before anything is written: links followed one at a time to the
// name they end on, which may not exist yet, and the names of this process's own descriptors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "files/output_target.h"
#include "support/scratch_directory.h"

namespace korvane {
namespace {

namespace fs = std::filesystem;
using support::ScratchDirectory;
using support::WriteBytes;

class OutputTargetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(scratch.Path() / "real");
    fs::create_directories(scratch.Path() / "links");
    WriteBytes(scratch.File("real/old.wav"), {'o', 'l', 'd'});
  }

  void Link(const std::string& name, const std::string& text) const {
    ASSERT_EQ(symlink(text.c_str(), scratch.File(name).c_str()), 0) << name;
  }

  ScratchDirectory scratch;
};

// True when the target is the name `name` of the folder that `folder` reaches.
::testing::AssertionResult LandsOn(const OutputTarget& target, const fs::path& expected) {
  struct stat held {
  }, wanted{};
  if (fstat(target.folder.Descriptor(), &held) != 0)
    return ::testing::AssertionFailure() << "no folder is held";
  if (stat(expected.parent_path().c_str(), &wanted) != 0)
    return ::testing::AssertionFailure() << expected.parent_path() << " does not exist";
  if (held.st_dev != wanted.st_dev || held.st_ino != wanted.st_ino)
    return ::testing::AssertionFailure() << "another folder than " << expected.parent_path() << " is held";
  if (target.name != expected.filename().string())
    return ::testing::AssertionFailure() << "the name is " << target.name;
  return ::testing::AssertionSuccess();
}

TEST_F(OutputTargetTest, LinksAreFollowedToTheNameTheyEndOn) {
  Link("links/relative.wav", "../real/old.wav");  // read from the directory that holds the link
  Link("absolute.wav", scratch.File("real/old.wav"));
  Link("dangling.wav", "real/new.wav");  // a file not yet made is made where the link leads
  Link("chain.wav", "links/second.wav");
  Link("links/second.wav", "../real/chained.wav");
  Link("through", "real");  // a link to a directory on the way is followed as any lookup follows it
  struct Case {
    const char* output;
    const char* landsOn;
  };
  const Case cases[] = {
      {"real/old.wav", "real/old.wav"},
      {"new.wav", "new.wav"},
      {"links/relative.wav", "real/old.wav"},
      {"absolute.wav", "real/old.wav"},
      {"dangling.wav", "real/new.wav"},
      {"chain.wav", "real/chained.wav"},
      {"through/old.wav", "through/old.wav"},
      {"through/../real/old.wav", "real/old.wav"},  // ".." from where the link led, as the kernel walks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    OutputTarget target;
    WriteResult failure;
    ASSERT_TRUE(ResolveOutputTarget(scratch.File(c.output), target, failure)) << failure.reason;
    EXPECT_EQ(target.ownDescriptor, -1);
    EXPECT_TRUE(LandsOn(target, scratch.File(c.landsOn)));
  }
}

TEST_F(OutputTargetTest, AProcessesOwnDescriptorIsNamedNotFollowed) {
  const int descriptor = open(scratch.File("real/old.wav").c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(descriptor, 0);
  const std::string byNumber = "/proc/self/fd/" + std::to_string(descriptor);
  Link("mine.wav", byNumber);
  for (const std::string& output : {byNumber, scratch.File("mine.wav")}) {
    SCOPED_TRACE(output);
    OutputTarget target;
    WriteResult failure;
    ASSERT_TRUE(ResolveOutputTarget(output, target, failure)) << failure.reason;
    EXPECT_EQ(target.ownDescriptor, descriptor);
  }
  close(descriptor);
}

// The kernel follows 40 links in one lookup; one more is a loop, as is a chain that comes back.
TEST_F(OutputTargetTest, MoreLinksThanTheKernelFollowsAndLoopsAreErrors) {
  constexpr int KernelLinkLimit = 40;
  for (int link = 1; link <= KernelLinkLimit + 1; ++link)
    Link("hop" + std::to_string(link), link == 1 ? "real/old.wav" : "hop" + std::to_string(link - 1));
  Link("loop-a", "loop-b");
  Link("loop-b", "loop-a");
  WriteBytes(scratch.File("plain"), {'x'});
  struct Case {
    const char* output;
    int systemError;  // 0: resolved
  };
  const Case cases[] = {
      {"hop40", 0},        {"hop41", ELOOP}, {"loop-a", ELOOP}, {"plain/inside.wav", ENOTDIR},
      {"plain/", ENOTDIR}, {"new/", EISDIR},  // no file can be made by a name that ends in a slash
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    OutputTarget target;
    WriteResult failure;
    EXPECT_EQ(ResolveOutputTarget(scratch.File(c.output), target, failure), c.systemError == 0);
    EXPECT_EQ(failure.systemError, c.systemError);
  }
}

// A link in a shared folder (sticky and writable by everyone, as /tmp is) is followed only when it is
// the follower's own or the folder owner's, and no file is made through another user's link there,
// whatever the system's own protection of such links is set to. The folders are made here; the links
// are given to another user as root gives files away.
TEST_F(OutputTargetTest, ALinkInASharedFolderIsFollowedOnlyWhenItsOwnerMayLeadTheWrite) {
  if (geteuid() != 0)
    GTEST_SKIP() << "links of another user can only be made by root";
  constexpr uid_t OtherUser = 65534;
  const fs::path real = scratch.Path() / "real";
  fs::create_directories(real / "folder");
  struct Folder {
    const char* name;
    mode_t mode;
    uid_t owner;
  };
  const Folder folders[] = {{"shared", 01777, 0}, {"theirs", 01777, OtherUser}, {"open", 0777, 0}};
  for (const Folder& folder : folders) {
    const fs::path path = scratch.Path() / folder.name;
    fs::create_directories(path);
    ASSERT_EQ(chown(path.c_str(), folder.owner, 0), 0);
    ASSERT_EQ(chmod(path.c_str(), folder.mode), 0);
  }
  const auto plant = [&](const std::string& name, const fs::path& text, uid_t owner) {
    Link(name, text.string());
    ASSERT_EQ(lchown(scratch.File(name).c_str(), owner, 0), 0) << name;
  };
  plant("shared/to-file.wav", real / "old.wav", OtherUser);
  plant("shared/dangling.wav", real / "made.wav", OtherUser);
  plant("shared/to-folder", real / "folder", OtherUser);
  plant("shared/own.wav", real / "old.wav", 0);
  plant("shared/own-dangling.wav", real / "made.wav", 0);
  plant("theirs/to-file.wav", real / "old.wav", OtherUser);
  plant("theirs/dangling.wav", real / "made.wav", OtherUser);
  plant("open/to-file.wav", real / "old.wav", OtherUser);
  plant("via-own.wav", scratch.Path() / "shared/to-file.wav", 0);  // the rule holds at every link

  struct Case {
    const char* output;
    const char* landsOn;  // nullptr: refused
  };
  const Case cases[] = {
      {"shared/to-file.wav", nullptr},          {"shared/dangling.wav", nullptr},
      {"shared/to-folder/new.wav", nullptr},    {"via-own.wav", nullptr},
      {"shared/own.wav", "real/old.wav"},       {"shared/own-dangling.wav", "real/made.wav"},
      {"theirs/to-file.wav", "real/old.wav"},  // the folder's owner made it
      {"theirs/dangling.wav", nullptr},        // but no file is made through it
      {"open/to-file.wav", "real/old.wav"},    // anyone may rename in a folder that is not sticky
      {"shared/plain.wav", "shared/plain.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    OutputTarget target;
    WriteResult failure;
    const bool resolved = ResolveOutputTarget(scratch.File(c.output), target, failure);
    EXPECT_EQ(resolved, c.landsOn != nullptr) << failure.reason;
    if (resolved && c.landsOn) {
      EXPECT_TRUE(LandsOn(target, scratch.File(c.landsOn)));
    } else if (!resolved) {
      EXPECT_EQ(failure.systemError, 0);
      EXPECT_NE(failure.reason.find("another user's link in a shared folder"), std::string::npos)
          << failure.reason;
    }
  }
}

}  // namespace
}  // namespace korvane
