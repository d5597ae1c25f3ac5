/*
 * Sorts a file by the type bits of its mode and words the kind for messages; the permission bits
 * play no part, so st_mode goes in whole.
 */
#include "files/file_kind.h"

#include <sys/stat.h>

namespace korvane {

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
  // A symbolic link's own mode ends here too, so callers follow links or turn them away first.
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

}  // namespace korvane
