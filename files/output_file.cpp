#include "files/output_file.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/descriptor_io.h"
#include "files/file_identity.h"
#include "files/file_kind.h"
#include "files/output_target.h"
#include "files/replacement.h"

namespace korvane {

namespace {

WriteResult RefusedAsInput() {
  return WriteRefused("it is one of this command's inputs");
}

bool IsAnInput(const FileIdentity& output, const OutputOptions& options) {
  return ReachedByOneOf(output, options.inputs);
}

WriteResult WriteToDescriptor(int descriptor, std::span<const uint8_t> bytes, const OutputOptions& options) {
  FileIdentity identity;
  if (IdentifyDescriptor(descriptor, identity) && IsAnInput(identity, options))
    return RefusedAsInput();
  int systemError = 0;
  if (!WriteAll(descriptor, bytes, Channel::File, systemError))
    return WriteFailed(systemError);
  return WriteSucceeded();
}

// A regular file that is not a link: replaced whole, if this user may write it.
WriteResult ReplaceRegularFile(const OutputTarget& target, const struct stat& old,
                               std::span<const uint8_t> bytes, const OutputOptions& options) {
  if (IsAnInput(FileIdentity{old.st_dev, old.st_ino}, options))
    return RefusedAsInput();
  // Judged as open() would judge it for this user: mode bits, ACLs, the immutable flag, a read-only
  // mount. Replacing by rename needs only the folder, but a file the user may not write is not
  // theirs to replace.
  if (faccessat(target.folder.Descriptor(), target.name.c_str(), W_OK, AT_EACCESS) != 0)
    return WriteFailed(errno);
  return ReplaceThroughTemporary(target.folder.Descriptor(), target.name, &old, bytes);
}

// A FIFO or a character device: opened and written as it is. A FIFO's open waits for a reader when the
// caller may wait; the writes themselves block as they always do.
WriteResult WriteInPlace(const OutputTarget& target, std::span<const uint8_t> bytes,
                         const OutputOptions& options) {
  const int openFlags =
      O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | (options.waitForReader ? 0 : O_NONBLOCK);
  const int descriptor = openat(target.folder.Descriptor(), target.name.c_str(), openFlags);
  if (descriptor < 0)
    return WriteFailed(errno);
  if (!options.waitForReader && fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
    const int systemError = errno;
    close(descriptor);
    return WriteFailed(systemError);
  }
  struct stat opened {};
  if (fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode)) {
    // The name was swapped for a regular file since it was looked at: written in place it would keep
    // the old file's tail, so it is replaced as any regular file is.
    close(descriptor);
    return ReplaceRegularFile(target, opened, bytes, options);
  }
  WriteResult result = WriteToDescriptor(descriptor, bytes, options);
  if (close(descriptor) != 0 && result.written)
    result = WriteFailed(errno);
  return result;
}

// A socket is reached through a descriptor of its own node, so that the connection goes to the very
// socket that was looked at, whatever its name is by then, and however long that name is.
WriteResult SendToSocket(const OutputTarget& target, std::span<const uint8_t> bytes) {
  const OwnedDescriptor node(
      openat(target.folder.Descriptor(), target.name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (node.Descriptor() < 0)
    return WriteFailed(errno);
  struct stat status {};
  if (fstat(node.Descriptor(), &status) != 0)
    return WriteFailed(errno);
  if (!S_ISSOCK(status.st_mode))
    return WriteFailed(ENOTSOCK);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d", node.Descriptor());
  const OwnedDescriptor connection(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (connection.Descriptor() < 0)
    return WriteFailed(errno);
  int systemError = 0;
  bool complete =
      connect(connection.Descriptor(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (!complete)
    systemError = errno;
  complete = complete && WriteAll(connection.Descriptor(), bytes, Channel::Socket, systemError);
  return complete ? WriteSucceeded() : WriteFailed(systemError);
}

// The target is the end of a chain of links: it is no link itself, or it does not exist.
WriteResult WriteAt(const OutputTarget& target, std::span<const uint8_t> bytes,
                    const OutputOptions& options) {
  struct stat status {};
  if (fstatat(target.folder.Descriptor(), target.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT)
      return WriteFailed(errno);
    return ReplaceThroughTemporary(target.folder.Descriptor(), target.name, nullptr, bytes);
  }
  // A link put there since the lookup is not followed: the lookup alone decides which links are.
  if (S_ISLNK(status.st_mode))
    return WriteFailed(ELOOP);
  const FileKind kind = KindOfMode(status.st_mode);
  switch (kind) {
    case FileKind::Regular:
      return ReplaceRegularFile(target, status, bytes, options);
    case FileKind::Fifo:
    case FileKind::CharacterDevice:
      return WriteInPlace(target, bytes, options);
    case FileKind::Socket:
      return SendToSocket(target, bytes);
    case FileKind::Directory:
      return WriteFailed(EISDIR);
    case FileKind::BlockDevice:
    case FileKind::Other:
      break;
  }
  // A disk written over with a sound would lose everything on it; replacing its node would break it.
  return WriteRefused(std::string(DescribeFileKind(kind)) + " is never written");
}

}  // namespace

WriteResult WriteOutputFile(const std::string& path, std::span<const uint8_t> bytes,
                            const OutputOptions& options) {
  if (path == StandardOutputName)
    return WriteToDescriptor(STDOUT_FILENO, bytes, options);
  OutputTarget target;
  WriteResult failure;
  if (!ResolveOutputTarget(path, target, failure))
    return failure;
  if (target.ownDescriptor >= 0)
    return WriteToDescriptor(target.ownDescriptor, bytes, options);
  return WriteAt(target, bytes, options);
}

}  // namespace korvane
