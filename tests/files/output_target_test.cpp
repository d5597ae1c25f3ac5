// Where a write to a name lands, before anything is written: links followed one at a time to the
// name they end on, which may not exist yet, and the names of this process's own descriptors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

// The same place, however it is spelled: the targets here are no links, though some do not exist.
fs::path Place(const fs::path& path) {
  return fs::weakly_canonical(path);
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
      {"real/old.wav", "real/old.wav"},       {"new.wav", "new.wav"},
      {"links/relative.wav", "real/old.wav"}, {"absolute.wav", "real/old.wav"},
      {"dangling.wav", "real/new.wav"},       {"chain.wav", "real/chained.wav"},
      {"through/old.wav", "through/old.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    OutputTarget target;
    int systemError = 0;
    ASSERT_TRUE(ResolveOutputTarget(scratch.File(c.output), target, systemError))
        << std::strerror(systemError);
    EXPECT_EQ(target.ownDescriptor, -1);
    EXPECT_EQ(Place(target.path), Place(scratch.File(c.landsOn)));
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
    int systemError = 0;
    ASSERT_TRUE(ResolveOutputTarget(output, target, systemError));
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
      {"hop40", 0},
      {"hop41", ELOOP},
      {"loop-a", ELOOP},
      {"plain/inside.wav", ENOTDIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    OutputTarget target;
    int systemError = 0;
    EXPECT_EQ(ResolveOutputTarget(scratch.File(c.output), target, systemError), c.systemError == 0);
    EXPECT_EQ(systemError, c.systemError);
  }
}

}  // namespace
}  // namespace korvane
