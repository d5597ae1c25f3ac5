#include "document/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "document/input_file.h"
#include "document/temporary_file.h"

namespace korvane {

namespace {

// The kernel's own limit on links followed in one lookup: a longer chain is a loop.
constexpr int MaxLinkHops = 40;
// A replacement is written privately and given the old file's mode only when complete, so nobody
// can open it on the way and keep reading what the old mode would not have shown them.
constexpr mode_t PrivatePermissions = 0600;
// A new file gets what any new file gets under the umask.
constexpr mode_t NewFilePermissions = 0666;
constexpr mode_t PermissionBits = 07777;

// [SECTION] Results

WriteResult Written() {
  WriteResult result;
  result.written = true;
  return result;
}

WriteResult Failed(int systemError) {
  WriteResult result;
  result.systemError = systemError;
  result.reason = std::strerror(systemError);
  return result;
}

WriteResult Refused(const std::string& reason) {
  WriteResult result;
  result.reason = reason;
  return result;
}

WriteResult RefusedAsInput() {
  return Refused("it is one of this command's inputs");
}

// [SECTION] Where a name leads

bool IsAnInput(const FileIdentity& output, const OutputOptions& options) {
  for (const std::string& input : options.inputs) {
    FileIdentity identity;
    if (IdentifyFile(input, identity) && identity == output)
      return true;
  }
  return false;
}

bool IsNumber(const std::string& text) {
  constexpr std::size_t LongestDescriptorDigits = 9;
  if (text.empty() || text.size() > LongestDescriptorDigits)
    return false;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
  }
  return true;
}

// The descriptor of this process that a name such as "/proc/self/fd/1" stands for, or -1. Following
// such a link by its text would lead to "pipe:[…]" or to the terminal's name, not to the open file.
int OwnDescriptorNamedBy(const std::string& path) {
  const std::filesystem::path name(path);
  const std::string number = name.filename().string();
  if (!IsNumber(number))
    return -1;
  char resolved[PATH_MAX];
  if (!realpath(DirectoryHolding(path).c_str(), resolved))
    return -1;
  if (std::string(resolved) != "/proc/" + std::to_string(getpid()) + "/fd")
    return -1;
  return std::stoi(number);
}

bool ReadLinkText(const std::string& path, std::string& text, int& systemError) {
  std::string buffer(256, '\0');
  for (;;) {
    const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
    if (length < 0) {
      systemError = errno;
      return false;
    }
    if (static_cast<std::size_t>(length) < buffer.size()) {
      text.assign(buffer.data(), static_cast<std::size_t>(length));
      return true;
    }
    buffer.resize(buffer.size() * 2);
  }
}

// Where a write to a name lands: the last name of its chain of links, which may not exist yet, or one
// of the program's own descriptors.
struct LandingPlace {
  std::string path;
  int ownDescriptor = -1;
};

// Follows the links one at a time, as the kernel would, but stops at a name that does not exist, so
// that a link to a file not yet made leads to where that file is to be made.
bool FollowLinks(const std::string& path, LandingPlace& landing, int& systemError) {
  std::string current = path;
  for (int hop = 0; hop <= MaxLinkHops; ++hop) {
    struct stat status {};
    if (lstat(current.c_str(), &status) != 0) {
      if (errno != ENOENT) {
        systemError = errno;
        return false;
      }
      landing.path = current;
      return true;
    }
    if (!S_ISLNK(status.st_mode)) {
      landing.path = current;
      return true;
    }
    landing.ownDescriptor = OwnDescriptorNamedBy(current);
    if (landing.ownDescriptor >= 0)
      return true;
    std::string text;
    if (!ReadLinkText(current, text, systemError))
      return false;
    // A relative link is read from the directory that holds it.
    current = !text.empty() && text[0] == '/' ? text : (DirectoryHolding(current) / text).string();
  }
  systemError = ELOOP;
  return false;
}

// [SECTION] Writing

bool WriteAll(int descriptor, std::span<const uint8_t> bytes, bool toSocket, int& systemError) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const uint8_t* from = bytes.data() + done;
    const std::size_t left = bytes.size() - done;
    // A socket whose reader went away reports EPIPE instead of ending the program.
    const ssize_t step =
        toSocket ? send(descriptor, from, left, MSG_NOSIGNAL) : write(descriptor, from, left);
    if (step < 0 && errno == EINTR)
      continue;
    if (step < 0) {
      systemError = errno;
      return false;
    }
    if (step == 0) {
      systemError = EIO;
      return false;
    }
    done += static_cast<std::size_t>(step);
  }
  return true;
}

// The owner and group first: changing them clears the set-user and set-group bits that the mode
// then puts back. Where the process may not give the file away, it still tries to keep the group.
void KeepOwnerAndMode(int descriptor, const struct stat& old) {
  if (old.st_uid != geteuid() || old.st_gid != getegid()) {
    if (fchown(descriptor, old.st_uid, old.st_gid) != 0)
      (void)!fchown(descriptor, static_cast<uid_t>(-1), old.st_gid);
  }
  (void)!fchmod(descriptor, old.st_mode & PermissionBits);
}

// A rename is only durable once the directory that holds it is on disk too.
void SyncDirectoryOf(const std::string& target) {
  const int directory = open(DirectoryHolding(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory < 0)
    return;
  (void)fsync(directory);
  close(directory);
}

// Writes a temporary beside target and renames it over target once every byte is on disk. old is the
// file being replaced, or null when target is new.
WriteResult ReplaceThroughTemporary(const std::string& target, const struct stat* old,
                                    std::span<const uint8_t> bytes) {
  RemoveStaleTemporaries(target);
  std::string temporaryPath;
  int systemError = 0;
  const int descriptor = CreateTemporaryBeside(target, old ? PrivatePermissions : NewFilePermissions,
                                               temporaryPath, systemError);
  if (descriptor < 0)
    return Failed(systemError);

  bool complete = WriteAll(descriptor, bytes, false, systemError);
  if (complete && fsync(descriptor) != 0) {
    complete = false;
    systemError = errno;
  }
  if (complete && old)
    KeepOwnerAndMode(descriptor, *old);
  if (close(descriptor) != 0 && complete) {
    complete = false;
    systemError = errno;
  }
  if (complete && std::rename(temporaryPath.c_str(), target.c_str()) != 0) {
    complete = false;
    systemError = errno;
  }
  if (!complete)
    unlink(temporaryPath.c_str());
  ForgetTemporary(temporaryPath);
  if (!complete)
    return Failed(systemError);
  SyncDirectoryOf(target);
  return Written();
}

WriteResult WriteToDescriptor(int descriptor, std::span<const uint8_t> bytes, const OutputOptions& options) {
  FileIdentity identity;
  if (IdentifyDescriptor(descriptor, identity) && IsAnInput(identity, options))
    return RefusedAsInput();
  int systemError = 0;
  if (!WriteAll(descriptor, bytes, false, systemError))
    return Failed(systemError);
  return Written();
}

WriteResult WriteAt(const std::string& name, std::span<const uint8_t> bytes, const OutputOptions& options);

// A FIFO or a character device: opened and written as it is. A FIFO's open waits for a reader when the
// caller may wait; the writes themselves block as they always do.
WriteResult WriteInPlace(const std::string& path, std::span<const uint8_t> bytes,
                         const OutputOptions& options) {
  const int openFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY | (options.waitForReader ? 0 : O_NONBLOCK);
  const int descriptor = open(path.c_str(), openFlags);
  if (descriptor < 0)
    return Failed(errno);
  if (!options.waitForReader && fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
    const int systemError = errno;
    close(descriptor);
    return Failed(systemError);
  }
  struct stat opened {};
  if (fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode)) {
    // The name was swapped for a regular file since it was looked at: written in place it would keep
    // the old file's tail, so it is replaced as any regular file is.
    close(descriptor);
    return WriteAt(path, bytes, options);
  }
  WriteResult result = WriteToDescriptor(descriptor, bytes, options);
  if (close(descriptor) != 0 && result.written)
    result = Failed(errno);
  return result;
}

WriteResult SendToSocket(const std::string& path, std::span<const uint8_t> bytes) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path)
    return Failed(ENAMETOOLONG);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (descriptor < 0)
    return Failed(errno);
  int systemError = 0;
  bool complete = connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (!complete)
    systemError = errno;
  complete = complete && WriteAll(descriptor, bytes, true, systemError);
  close(descriptor);
  return complete ? Written() : Failed(systemError);
}

// A regular file that is not a link: replaced whole, if this user may write it.
WriteResult ReplaceRegularFile(const std::string& name, const struct stat& old,
                               std::span<const uint8_t> bytes, const OutputOptions& options) {
  if (IsAnInput(FileIdentity{old.st_dev, old.st_ino}, options))
    return RefusedAsInput();
  // Judged as open() would judge it for this user: mode bits, ACLs, the immutable flag, a read-only
  // mount. Replacing by rename needs only the directory, but a file the user may not write is not
  // theirs to replace.
  if (faccessat(AT_FDCWD, name.c_str(), W_OK, AT_EACCESS) != 0)
    return Failed(errno);
  return ReplaceThroughTemporary(name, &old, bytes);
}

// name is the end of a chain of links: it is no link itself, or it does not exist.
WriteResult WriteAt(const std::string& name, std::span<const uint8_t> bytes, const OutputOptions& options) {
  struct stat status {};
  if (lstat(name.c_str(), &status) != 0) {
    if (errno != ENOENT)
      return Failed(errno);
    return ReplaceThroughTemporary(name, nullptr, bytes);
  }
  const FileKind kind = KindOfMode(status.st_mode);
  switch (kind) {
    case FileKind::Regular:
      return ReplaceRegularFile(name, status, bytes, options);
    case FileKind::Fifo:
    case FileKind::CharacterDevice:
      return WriteInPlace(name, bytes, options);
    case FileKind::Socket:
      return SendToSocket(name, bytes);
    case FileKind::Directory:
      return Failed(EISDIR);
    case FileKind::BlockDevice:
    case FileKind::Other:
      break;
  }
  // A disk written over with a sound would lose everything on it; replacing its node would break it.
  return Refused(std::string(DescribeFileKind(kind)) + " is never written");
}

}  // namespace

WriteResult WriteOutputFile(const std::string& path, std::span<const uint8_t> bytes,
                            const OutputOptions& options) {
  if (path == StandardOutputName)
    return WriteToDescriptor(STDOUT_FILENO, bytes, options);
  if (path.empty())
    return Failed(ENOENT);
  LandingPlace landing;
  int systemError = 0;
  if (!FollowLinks(path, landing, systemError))
    return Failed(systemError);
  if (landing.ownDescriptor >= 0)
    return WriteToDescriptor(landing.ownDescriptor, bytes, options);
  return WriteAt(landing.path, bytes, options);
}

std::string DescribeWriteFailure(const WriteResult& result) {
  return "cannot be written (" + result.reason + ")";
}

}  // namespace korvane
