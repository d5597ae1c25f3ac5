// Whole-file reads and writes for the document's files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "document/input_file.h"

namespace korvane {

enum class ReadStatus { Read, CannotOpen, OutOfMemory };

// Reads the file from its first byte, at most maxBytes of it (anything past that is never needed by the
// caller). Only regular files are read (OpenInputFile): on CannotOpen, failure says why.
ReadStatus ReadFileBytes(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& bytes,
                         ReadFailure& failure);
// The same, with only the errno of a failed open or read (0 for a special file that is refused).
ReadStatus ReadFileBytes(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& bytes,
                         int& systemError);

// Writes the whole file through the one writer (WriteOutputFile, with no inputs to keep clear of): a
// regular file is replaced only once every byte is on disk, so a failed write leaves it as it was.
// False when anything failed; then systemError holds the errno (0 when the writer refused on its own).
bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, int& systemError);

}  // namespace korvane
