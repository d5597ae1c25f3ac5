#include "files/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "files/descriptor_io.h"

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

ReadStatus ReadFileBytes(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& bytes,
                         ReadFailure& failure) {
  bytes.clear();
  const OwnedDescriptor file(OpenInputFile(path, failure));
  if (file.Descriptor() < 0)
    return ReadStatus::CannotOpen;
  ReadStatus status = ReadStatus::Read;
  try {
    if (!ReadUpTo(file.Descriptor(), maxBytes, bytes, failure.systemError))
      status = ReadStatus::CannotOpen;
  } catch (const std::bad_alloc&) {
    status = ReadStatus::OutOfMemory;
  }
  if (status != ReadStatus::Read)
    bytes.clear();
  return status;
}

}  // namespace korvane
