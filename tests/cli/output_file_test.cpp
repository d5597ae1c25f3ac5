// Where render and import write, through the real executable: special files, links, files the user
// may not write, the commands' own inputs. Every test compares the whole scratch tree before and after.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "output_test_support.h"

namespace korvane {
namespace {

using namespace output_support;
using support::WriteBytes;

class OutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input = SaveSwing(files, "in.krva");
    ASSERT_EQ(Korvane({"render", input, "-o", logs.File("reference.wav")}).status, 0);
    reference = AsText(ReadBytes(logs.File("reference.wav")));
    ASSERT_GT(reference.size(), 1000u);
  }

  CommandOutcome Korvane(const std::vector<std::string>& arguments,
                         const std::vector<std::string>& prefix = {}) {
    return RunIn(files.Path().string(), arguments, logs, prefix);
  }

  std::string Line(const std::string& name, const std::string& reason) const {
    return "korvane: " + name + ": " + reason + "\n";
  }

  Listing Files() const { return ListTree(files.Path()); }

  ScratchDirectory files;
  ScratchDirectory logs;
  std::string input;
  std::string reference;  // the render of in.krva, as written to a new regular file
};

// Waits up to 30 s for the descriptor to become readable; false when nothing came.
bool AwaitInput(int descriptor) {
  pollfd waiting{descriptor, POLLIN, 0};
  return poll(&waiting, 1, 30000) == 1;
}

// Reads everything a FIFO or a listening socket receives, on a thread of its own. A writer that never
// comes makes it give up after a while instead of stalling the suite.
class Receiver {
 public:
  Receiver(int descriptor, bool listening) {
    thread_ = std::thread([this, descriptor, listening] {
      const int from =
          listening ? (AwaitInput(descriptor) ? accept(descriptor, nullptr, nullptr) : -1) : descriptor;
      char block[4096];
      while (from >= 0 && AwaitInput(from)) {
        const ssize_t got = read(from, block, sizeof block);
        if (got < 0 && errno == EAGAIN)
          continue;
        if (got <= 0)
          break;
        received_.append(block, static_cast<std::size_t>(got));
      }
      if (listening && from >= 0)
        close(from);
    });
  }
  std::string Finish() {
    thread_.join();
    return received_;
  }

 private:
  std::thread thread_;
  std::string received_;
};

TEST_F(OutputTest, StandardOutputIsWrittenInPlaceAndNoFileNamedDashAppears) {
  ASSERT_EQ(symlink("/proc/self/fd/1", files.File("stdout-link").c_str()), 0);  // what /dev/stdout is
  const Listing before = Files();
  for (const char* output : {"-", "stdout-link"}) {
    SCOPED_TRACE(output);
    const CommandOutcome run = Korvane({"render", "in.krva", "-o", output});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out == reference) << run.out.size() << " bytes on standard output";
    EXPECT_EQ(Files(), before);
  }
  // A file that is really named "-" is still reachable by another spelling of its name.
  ASSERT_EQ(Korvane({"render", "in.krva", "-o", "./-"}).status, 0);
  EXPECT_EQ(AsText(ReadBytes(files.File("-"))), reference);
}

TEST_F(OutputTest, FifosAndSocketsAreWrittenInPlace) {
  ASSERT_EQ(mkfifo(files.File("pipe").c_str(), 0644), 0);
  const int listening = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = files.File("socket");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::strcpy(address.sun_path, socketPath.c_str());
  ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listening, 1), 0);
  const Listing before = Files();

  {
    // Opened without waiting, the reader is there when the writer's open looks for one. Until a writer
    // has come, the FIFO shows no input and no hang-up.
    const int reading = open(files.File("pipe").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reading, 0);
    Receiver fifo(reading, false);
    const CommandOutcome run = Korvane({"render", "in.krva", "-o", "pipe"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fifo.Finish() == reference);
    close(reading);
  }
  {
    Receiver stream(listening, true);
    const CommandOutcome run = Korvane({"render", "in.krva", "-o", "socket"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(stream.Finish() == reference);
  }
  close(listening);
  EXPECT_EQ(Files(), before);
}

TEST_F(OutputTest, CharacterDevicesAreWrittenInPlace) {
  if (!RunningAsRoot())
    GTEST_SKIP() << "making device nodes needs root";
  // Copies of the system's null and full devices (1,3 and 1,7), never the real /dev.
  ASSERT_EQ(mknod(files.File("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  ASSERT_EQ(mknod(files.File("full").c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
  const Listing before = Files();

  const CommandOutcome toNull = Korvane({"render", "in.krva", "-o", "null"});
  EXPECT_EQ(toNull.status, 0) << toNull.err;
  const CommandOutcome toFull = Korvane({"render", "in.krva", "-o", "full"});
  EXPECT_EQ(toFull.status, 2);
  EXPECT_EQ(toFull.err, Line("full", "cannot be written (No space left on device)"));
  const CommandOutcome importToFull = Korvane({"import", logs.File("reference.wav"), "-o", "full"});
  EXPECT_EQ(importToFull.status, 2);
  EXPECT_EQ(Files(), before);
}

TEST_F(OutputTest, SpecialInputsAreRefusedAtOnce) {
  ASSERT_EQ(mkfifo(files.File("pipe.krva").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo(files.File("pipe.wav").c_str(), 0644), 0);
  const bool root = RunningAsRoot();
  if (root) {
    ASSERT_EQ(mknod(files.File("tty.krva").c_str(), S_IFCHR | 0666, makedev(5, 0)), 0);
  }
  const Listing before = Files();
  struct Case {
    std::vector<std::string> arguments;
    std::string line;
  };
  std::vector<Case> cases = {
      {{"render", "pipe.krva"}, Line("pipe.krva", "cannot be read (a FIFO, not a regular file)")},
      {{"import", "in.krva", "--into", "pipe.krva", "-o", "out.krva"},
       "korvane import: pipe.krva: cannot be read (a FIFO, not a regular file)\n"},
      {{"import", "pipe.wav", "-o", "out.krva"},
       "korvane import: pipe.wav: cannot be read (a FIFO, not a regular file)\n"},
      {{"render", "."}, Line(".", "cannot be read (Is a directory)")},
  };
  if (root) {
    // The controlling terminal's device: opening it would wait or take over a terminal.
    cases.push_back({{"render", "tty.krva"},
                     Line("tty.krva", "cannot be read (a character device, not a regular file)")});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    const CommandOutcome run = Korvane(c.arguments);
    EXPECT_EQ(run.status, 2);  // 137 when the time limit had to end a command that waited
    EXPECT_EQ(run.err, c.line);
  }
  EXPECT_EQ(Files(), before);
}

TEST_F(OutputTest, FilesTheUserMayNotWriteAreRefusedAndKept) {
  struct Case {
    const char* name;
    bool byOrdinaryUser;  // root runs the command as the ordinary user; anyone else is one already
    bool needsRoot;       // to set the file up
    const char* setUp;    // a shell command that makes out.wav unwritable
    const char* reason;
  };
  const Case cases[] = {
      {"mode 0444", true, false, "chmod 0444 out.wav", "Permission denied"},
      // The mode lets everyone write; the ACL takes it from this one user.
      {"ACL", true, true, "chown 0:0 out.wav && chmod 0666 out.wav && setfacl -m u:65534:r-- out.wav",
       "Permission denied"},
      // Not even root may write an immutable file.
      {"immutable", false, true, "chattr +i out.wav", "Operation not permitted"},
  };
  const bool root = RunningAsRoot();
  const bool canBecomeOrdinaryUser = CanRunAsOrdinaryUser(logs);
  ASSERT_EQ(chmod(files.Path().c_str(), 0755), 0);  // the input, readable by the ordinary user
  int ran = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool becomeOrdinaryUser = root && c.byOrdinaryUser;
    if ((c.needsRoot && !root) || (becomeOrdinaryUser && !canBecomeOrdinaryUser))
      continue;
    ScratchDirectory place;
    const std::string target = place.File("out.wav");
    WriteBytes(target, {'o', 'l', 'd'});
    if (becomeOrdinaryUser) {
      GiveToOrdinaryUser(place.Path());
      ASSERT_EQ(chown(target.c_str(), OrdinaryUser, OrdinaryGroup), 0);
    }
    const std::string setUp = "cd " + Quoted(place.Path().string()) + " && " + c.setUp + " 2>/dev/null";
    if (std::system(setUp.c_str()) != 0)
      continue;  // the file system has no ACLs or flags
    ++ran;
    const Listing before = ListTree(place.Path());
    const CommandOutcome run = RunIn(place.Path().string(), {"render", input, "-o", "out.wav"}, logs,
                                     becomeOrdinaryUser ? AsOrdinaryUser() : std::vector<std::string>{});
    const Listing after = ListTree(place.Path());
    std::system(("chattr -i " + Quoted(target) + " 2>/dev/null").c_str());
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, Line("out.wav", std::string("cannot be written (") + c.reason + ")"));
    EXPECT_EQ(after, before);
  }
  if (ran == 0)
    GTEST_SKIP() << "no unwritable file could be made here";
}

TEST_F(OutputTest, ReplacedFilesKeepTheirModeOwnerAndGroup) {
  if (!RunningAsRoot())
    GTEST_SKIP() << "giving files to other users needs root";
  struct Case {
    const char* name;
    bool asOrdinaryUser;
    uid_t owner;
    gid_t group;
    mode_t mode;
  };
  const Case cases[] = {
      {"root replaces another user's file", false, OrdinaryUser, OrdinaryGroup, 0640},
      {"root may replace a file of mode 0444, as cp does", false, 0, 0, 0444},
      {"an ordinary user replaces a private file", true, OrdinaryUser, OrdinaryGroup, 0600},
  };
  const bool ordinaryUser = CanRunAsOrdinaryUser(logs);
  ASSERT_EQ(chmod(files.Path().c_str(), 0755), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.asOrdinaryUser && !ordinaryUser)
      continue;
    ScratchDirectory place;
    GiveToOrdinaryUser(place.Path());
    const std::string target = place.File("out.wav");
    WriteBytes(target, {'o', 'l', 'd'});
    ASSERT_EQ(chown(target.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
    Listing expected = ListTree(place.Path());
    expected["out.wav"].content = reference;

    const CommandOutcome run = RunIn(place.Path().string(), {"render", input, "-o", "out.wav"}, logs,
                                     c.asOrdinaryUser ? AsOrdinaryUser() : std::vector<std::string>{});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ListTree(place.Path()), expected);
  }
}

TEST_F(OutputTest, LinksAreFollowedToWhereTheyLeadAndKept) {
  fs::create_directories(files.Path() / "real");
  fs::create_directories(files.Path() / "links");
  WriteBytes(files.File("real/old.wav"), {'o', 'l', 'd'});
  struct Case {
    const char* output;
    const char* linkText;
    const char* landsOn;
  };
  const Case cases[] = {
      {"links/to-old.wav", "../real/old.wav", "real/old.wav"},  // relative to the link's directory
      {"out.wav", "real/new.wav", "real/new.wav"},              // a link to a file not yet made
      {"links/chain.wav", "../out2.wav", "real/chained.wav"},   // a link to a link to nothing
  };
  ASSERT_EQ(symlink("real/chained.wav", files.File("out2.wav").c_str()), 0);
  for (const Case& c : cases)
    ASSERT_EQ(symlink(c.linkText, files.File(c.output).c_str()), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    Listing expected = Files();
    const bool isNew = expected.count(c.landsOn) == 0;
    const mode_t oldMode = isNew ? 0 : expected[c.landsOn].mode;
    const CommandOutcome run = Korvane({"render", "in.krva", "-o", c.output});
    EXPECT_EQ(run.status, 0) << run.err;
    Listing after = Files();
    // A new file's mode is the umask's business; a replaced one keeps its own.
    expected[c.landsOn] =
        Entry{'f', reference, isNew ? after[c.landsOn].mode : oldMode, geteuid(), getegid()};
    EXPECT_EQ(after, expected);
  }
}

// Another user plants links in a shared folder (sticky and writable by everyone, as /tmp is) under the
// names a command run by root will write: to a file of root's, to where such a file would be made, and
// to a folder. Every command that writes refuses to follow them, says why, and changes nothing; root's
// own link there is still followed.
TEST_F(OutputTest, AnotherUsersLinkInASharedFolderIsNeverFollowed) {
  if (!RunningAsRoot())
    GTEST_SKIP() << "links of another user can only be made by root";
  const fs::path shared = files.Path() / "shared", guarded = files.Path() / "guarded";
  fs::create_directories(shared);
  fs::create_directories(guarded);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(chmod(guarded.c_str(), 0700), 0);
  WriteBytes((guarded / "important.conf").string(), {'k', 'e', 'e', 'p'});
  const auto plant = [&](const std::string& name, const fs::path& text, uid_t owner) {
    const std::string link = (shared / name).string();
    ASSERT_EQ(symlink(text.c_str(), link.c_str()), 0) << name;
    ASSERT_EQ(lchown(link.c_str(), owner, OrdinaryGroup), 0) << name;
  };
  const fs::path important = guarded / "important.conf", created = guarded / "created";
  plant("out.wav", important, OrdinaryUser);
  plant("dangling.wav", created, OrdinaryUser);
  plant("out.krva", important, OrdinaryUser);
  plant("in_01.krva", important, OrdinaryUser);
  plant("new.krva", created, OrdinaryUser);
  plant("out.png", important, OrdinaryUser);
  plant("folder", guarded, OrdinaryUser);
  plant("roots.wav", guarded / "roots.wav", 0);
  const std::string reason = "another user's link in a shared folder such as /tmp";
  const std::string sample = logs.File("reference.wav");
  struct Case {
    std::vector<std::string> arguments;
    std::string refused;  // the name the message gives
  };
  const Case cases[] = {
      {{"render", "in.krva", "-o", "shared/out.wav"}, "shared/out.wav"},
      {{"render", "in.krva", "-o", "shared/dangling.wav"}, "shared/dangling.wav"},
      {{"render", "in.krva", "-o", "shared/folder/out.wav"}, "shared/folder/out.wav"},
      {{"import", sample, "-o", "shared/out.krva"}, "shared/out.krva"},
      {{"vary", "in.krva", "-n", "2", "-o", "shared"}, "shared/in_01.krva"},
      {{"new", "sword-heavy", "-o", "shared/new.krva"}, "shared/new.krva"},
      {{"plot", "in.krva", "-o", "shared/out.png"}, "shared/out.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + c.refused);
    const Listing guardedBefore = ListTree(guarded);
    const CommandOutcome run = Korvane(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(c.refused + ": cannot be written (it goes through " + reason), std::string::npos)
        << run.err;
    EXPECT_EQ(ListTree(guarded), guardedBefore);
    EXPECT_EQ(Temporaries(ListTree(shared)), std::vector<std::string>{});
  }
  EXPECT_EQ(AsText(ReadBytes(important.string())), "keep");
  EXPECT_FALSE(fs::exists(created));

  const CommandOutcome own = Korvane({"render", "in.krva", "-o", "shared/roots.wav"});
  EXPECT_EQ(own.status, 0) << own.err;
  EXPECT_EQ(AsText(ReadBytes((guarded / "roots.wav").string())), reference);
}

TEST_F(OutputTest, ALinkLoopIsAnError) {
  ASSERT_EQ(symlink("loop-b.wav", files.File("loop-a.wav").c_str()), 0);
  ASSERT_EQ(symlink("loop-a.wav", files.File("loop-b.wav").c_str()), 0);
  const Listing before = Files();
  const CommandOutcome run = Korvane({"render", "in.krva", "-o", "loop-a.wav"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, Line("loop-a.wav", "cannot be written (Too many levels of symbolic links)"));
  EXPECT_EQ(Files(), before);
}

TEST_F(OutputTest, NoCommandWritesOverItsOwnInput) {
  fs::copy_file(input, files.File("p.wav"));  // a parameter file that happens to be named .wav
  fs::copy_file(input, files.File("a.wav"));
  fs::copy_file(input, files.File("a.krva"));
  ASSERT_EQ(symlink("in.krva", files.File("alias.krva").c_str()), 0);
  ASSERT_EQ(link(input.c_str(), files.File("hard.krva").c_str()), 0);
  const std::string sample = logs.File("reference.wav");
  ASSERT_EQ(Korvane({"import", sample, "-o", "base.krva"}).status, 0);
  const Listing before = Files();
  const std::string refused = "cannot be written (it is one of this command's inputs)";
  struct Case {
    std::vector<std::string> arguments;
    std::string errors;
  };
  const Case cases[] = {
      {{"render", "in.krva", "-o", "in.krva", "--format", "wav"}, Line("in.krva", refused)},
      {{"render", "in.krva", "-o", "alias.krva", "--format", "wav"}, Line("alias.krva", refused)},
      {{"render", "in.krva", "-o", "hard.krva", "--format", "wav"}, Line("hard.krva", refused)},
      {{"render", "p.wav"}, Line("p.wav", refused)},
      // Each file's render lands on an input of the command: the other's, or its own.
      {{"render", "a.krva", "a.wav"}, Line("a.wav", refused) + Line("a.wav", refused)},
      {{"import", sample, "--into", "base.krva", "-o", "base.krva"},
       "korvane import: base.krva: " + refused + "\n"},
      {{"import", sample, "-o", sample}, "korvane import: " + sample + ": " + refused + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errors);
    const CommandOutcome run = Korvane(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.errors);
    EXPECT_EQ(Files(), before);
  }
  // Standard output appended to the input: the shell has opened it, the command must not fill it.
  const std::string appended = "cd " + Quoted(files.Path().string()) + " && " + Quoted(KORVANE_EXECUTABLE) +
                               " render in.krva -o - >>in.krva 2>" + Quoted(logs.File("err"));
  EXPECT_EQ(WEXITSTATUS(std::system(appended.c_str())), 2);
  EXPECT_EQ(AsText(ReadBytes(logs.File("err"))), Line("-", refused));
  EXPECT_EQ(Files(), before);
}

TEST_F(OutputTest, ImportRefusesANameWhoseRenderWouldReplaceTheSample) {
  fs::copy_file(logs.File("reference.wav"), files.File("take.wav"));
  const Listing before = Files();
  const CommandOutcome refused = Korvane({"import", "take.wav", "-o", "take.krva"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err,
            "korvane import: take.krva: its render would be written over the sample take.wav; use -o "
            "take_import.krva instead, or --force\n");
  EXPECT_EQ(Files(), before);

  // The name it offers is safe: rendering that file leaves the recording alone.
  ASSERT_EQ(Korvane({"import", "take.wav", "-o", "take_import.krva"}).status, 0);
  ASSERT_EQ(Korvane({"render", "take_import.krva"}).status, 0);
  EXPECT_EQ(AsText(ReadBytes(files.File("take.wav"))), reference);
  EXPECT_TRUE(fs::exists(files.File("take_import.wav")));

  // The same sample by another spelling of its name is still the sample; --force writes anyway.
  const std::string elsewhere = (files.Path() / "." / "take.wav").string();
  EXPECT_EQ(Korvane({"import", elsewhere, "-o", "take.krva"}).status, 2);
  EXPECT_FALSE(fs::exists(files.File("take.krva")));
  const CommandOutcome forced = Korvane({"import", "take.wav", "-o", "take.krva", "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(AsText(ReadBytes(files.File("take.krva"))), AsText(ReadBytes(files.File("take_import.krva"))));
  EXPECT_EQ(AsText(ReadBytes(files.File("take.wav"))), reference);
}

TEST_F(OutputTest, ImportFailuresGiveTheSystemsReason) {
  fs::copy_file(logs.File("reference.wav"), files.File("take.wav"));
  const Listing before = Files();
  struct Case {
    std::vector<std::string> arguments;
    std::string line;
  };
  const Case cases[] = {
      {{"import", "missing.wav", "-o", "out.krva"},
       "korvane import: missing.wav: cannot be read (No such file or directory)\n"},
      {{"import", "take.wav", "--into", "missing.krva", "-o", "out.krva"},
       "korvane import: missing.krva: cannot be read (No such file or directory)\n"},
      {{"import", "take.wav", "-o", "no/such/dir/out.krva"},
       "korvane import: no/such/dir/out.krva: cannot be written (No such file or directory)\n"},
      {{"import", "take.wav", "-o", "."}, "korvane import: .: cannot be written (Is a directory)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const CommandOutcome run = Korvane(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.line);
    EXPECT_EQ(Files(), before);
  }
}

TEST_F(OutputTest, ALongFileNameStillFitsItsTemporary) {
  // 250 bytes is a valid name; ".NAME.korvane-tmp-…" beside it would not be, were NAME kept whole.
  const std::string name = std::string(246, 'n') + ".wav";
  const CommandOutcome run = Korvane({"render", "in.krva", "-o", name});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(AsText(ReadBytes(files.File(name))), reference);
  EXPECT_EQ(Temporaries(Files()), std::vector<std::string>{});
}

}  // namespace
}  // namespace korvane
