// Opening and reading the files a command or the editor reads. Every reader goes through
// OpenInputFile, so no input can make the program wait, and only regular files are ever read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/file_kind.h"

namespace korvane {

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

enum class ReadStatus { Read, CannotOpen, OutOfMemory };

// Reads the file from its first byte, at most maxBytes of it (anything past that is never needed by the
// caller). Only regular files are read (OpenInputFile): on CannotOpen, failure says why. bytes is empty
// unless the whole read succeeded.
ReadStatus ReadFileBytes(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& bytes,
                         ReadFailure& failure);

}  // namespace korvane
