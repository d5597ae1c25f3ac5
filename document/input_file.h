// Opening the files a command or the editor reads, and telling two names of one file apart from two
// files. Every reader goes through OpenInputFile, so no input can make the program wait.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace korvane {

// What a name in the file system is, after following its links.
enum class FileKind { Regular, Directory, Fifo, Socket, CharacterDevice, BlockDevice, Other };

FileKind KindOfMode(mode_t mode);
// "a FIFO", "a character device", …: what the file is, for a message.
const char* DescribeFileKind(FileKind kind);

// Why an input gave no bytes: the errno of the call that failed, or (systemError 0) the kind of a
// special file that is never read.
struct ReadFailure {
  int systemError = 0;
  FileKind refusedKind = FileKind::Regular;
};

// The reason for a message: the system's text ("No such file or directory"), or what the special file
// is ("a FIFO, not a regular file").
std::string DescribeReadFailure(const ReadFailure& failure);

// Opens a regular file (or a link to one) for reading and returns its descriptor, or -1 with the
// failure. A FIFO, socket or device is refused at once: it is opened without blocking, so a FIFO with
// no writer never stalls the open, and the blocking mode is restored only on a regular file. A
// directory fails with EISDIR.
int OpenInputFile(const std::string& path, ReadFailure& failure);

// One file, whatever name reaches it: its device and inode number.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file a name reaches, links followed. False when there is none.
bool IdentifyFile(const std::string& path, FileIdentity& identity);
bool IdentifyDescriptor(int descriptor, FileIdentity& identity);

// True when both names reach the same existing file.
bool SameFile(const std::string& first, const std::string& second);

// True when the name reaches the same file as one of the others.
bool IsOneOf(const std::string& path, const std::vector<std::string>& others);

}  // namespace korvane
