// The one writer of every output: parameter files, WAV files and whatever else a command or the editor
// writes. What happens depends on what the name reaches:
//
//  - a regular file, or a link to one: replaced whole. The bytes go into a temporary file beside it,
//    are synced, and the temporary is renamed over it, so a failed or interrupted write leaves the old
//    file as it was. The replacement keeps the old file's mode, and its owner and group where the
//    process may set them. A link stays a link; the file it leads to is replaced.
//  - nothing yet, or a link that leads to nothing: the file is created (at the end of the link, which
//    stays) the same way.
//  - another user's link in a shared folder (sticky, writable by everyone): refused, as are links there
//    that lead to nothing, unless they are the effective user's own (files/output_target.h).
//  - "-", or a name of one of the program's own descriptors ("/dev/stdout", "/dev/fd/1"): the bytes are
//    written to that descriptor as it stands.
//  - a FIFO, a character device or a socket: written in place, never replaced. A FIFO waits for its
//    reader, as any writer of a FIFO does, unless the caller cannot wait.
//  - a directory, a block device: refused.
//
// A regular file the user may not write (its mode, an ACL, the immutable flag, a read-only file system)
// is refused before anything is written, as the system's access check judges it for the effective user:
// root may replace a file of mode 0444, as cp does. No output may be one of the caller's inputs, by
// whatever name it is reached.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "files/write_result.h"

namespace korvane {

struct OutputOptions {
  // The files the caller reads: the output may reach none of them (same device and inode).
  std::vector<std::string> inputs;
  // A FIFO that nobody reads yet: wait for a reader, or fail at once with ENXIO (for a caller such as
  // the editor, whose window would freeze while it waits).
  bool waitForReader = true;
};

// The name that means standard output.
constexpr const char* StandardOutputName = "-";

WriteResult WriteOutputFile(const std::string& path, std::span<const uint8_t> bytes,
                            const OutputOptions& options = {});

}  // namespace korvane
