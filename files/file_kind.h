// What a name in the file system is, for the readers and the writer to decide what they may do with it.
#pragma once

#include <sys/types.h>

namespace korvane {

// What a name in the file system is, after following its links.
enum class FileKind { Regular, Directory, Fifo, Socket, CharacterDevice, BlockDevice, Other };

FileKind KindOfMode(mode_t mode);
// "a FIFO", "a character device", …: what the file is, for a message.
const char* DescribeFileKind(FileKind kind);

}  // namespace korvane
