// Whole-file reads and all-or-nothing writes for the document's files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvane {

enum class ReadStatus { Read, CannotOpen, OutOfMemory };

// Reads the file from its first byte, at most maxBytes of it (anything past that is never needed by the
// caller). On CannotOpen, systemError holds the errno of the failed open or read.
ReadStatus ReadFileBytes(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& bytes,
                         int& systemError);

// Writes bytes to a temporary file in the target's directory and renames it over the target only once
// every byte is on disk, so a failed write leaves any previous file as it was. A symbolic link as
// target is followed: the file it names is replaced, the link stays. False when anything failed; then
// systemError holds the errno.
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, int& systemError);

}  // namespace korvane
