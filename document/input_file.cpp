#include "document/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korvane {

namespace {

// A directory reads as an error of its own (EISDIR); every other kind that is not a regular file is
// refused by name.
int RefuseKind(FileKind kind, ReadFailure& failure) {
  failure = ReadFailure{};
  if (kind == FileKind::Directory)
    failure.systemError = EISDIR;
  else
    failure.refusedKind = kind;
  return -1;
}

int FailWithErrno(ReadFailure& failure) {
  failure = ReadFailure{};
  failure.systemError = errno;
  return -1;
}

}  // namespace

FileKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode))
    return FileKind::Regular;
  if (S_ISDIR(mode))
    return FileKind::Directory;
  if (S_ISFIFO(mode))
    return FileKind::Fifo;
  if (S_ISSOCK(mode))
    return FileKind::Socket;
  if (S_ISCHR(mode))
    return FileKind::CharacterDevice;
  if (S_ISBLK(mode))
    return FileKind::BlockDevice;
  return FileKind::Other;
}

const char* DescribeFileKind(FileKind kind) {
  switch (kind) {
    case FileKind::Regular:
      return "a regular file";
    case FileKind::Directory:
      return "a directory";
    case FileKind::Fifo:
      return "a FIFO";
    case FileKind::Socket:
      return "a socket";
    case FileKind::CharacterDevice:
      return "a character device";
    case FileKind::BlockDevice:
      return "a block device";
    case FileKind::Other:
      break;
  }
  return "a special file";
}

std::string DescribeReadFailure(const ReadFailure& failure) {
  if (failure.systemError != 0)
    return std::strerror(failure.systemError);
  if (failure.refusedKind != FileKind::Regular)
    return std::string(DescribeFileKind(failure.refusedKind)) + ", not a regular file";
  return "unknown failure";
}

int OpenInputFile(const std::string& path, ReadFailure& failure) {
  // A special file is refused before it is opened at all: opening a device can have effects of its own.
  struct stat named {};
  if (stat(path.c_str(), &named) != 0)
    return FailWithErrno(failure);
  if (!S_ISREG(named.st_mode))
    return RefuseKind(KindOfMode(named.st_mode), failure);

  // The name may have been swapped for a FIFO since: the open must not wait, and the open file itself
  // is checked again.
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0)
    return FailWithErrno(failure);
  struct stat opened {};
  if (fstat(descriptor, &opened) != 0) {
    FailWithErrno(failure);
    close(descriptor);
    return -1;
  }
  if (!S_ISREG(opened.st_mode)) {
    close(descriptor);
    return RefuseKind(KindOfMode(opened.st_mode), failure);
  }
  const int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    FailWithErrno(failure);
    close(descriptor);
    return -1;
  }
  failure = ReadFailure{};
  return descriptor;
}

bool IdentifyFile(const std::string& path, FileIdentity& identity) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0)
    return false;
  identity = FileIdentity{status.st_dev, status.st_ino};
  return true;
}

bool IdentifyDescriptor(int descriptor, FileIdentity& identity) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0)
    return false;
  identity = FileIdentity{status.st_dev, status.st_ino};
  return true;
}

bool SameFile(const std::string& first, const std::string& second) {
  FileIdentity a, b;
  return IdentifyFile(first, a) && IdentifyFile(second, b) && a == b;
}

bool IsOneOf(const std::string& path, const std::vector<std::string>& others) {
  FileIdentity identity;
  if (!IdentifyFile(path, identity))
    return false;
  for (const std::string& other : others) {
    FileIdentity otherIdentity;
    if (IdentifyFile(other, otherIdentity) && otherIdentity == identity)
      return true;
  }
  return false;
}

}  // namespace korvane
