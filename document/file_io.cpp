/*
 * Reads a file into memory up to a limit, and reduces the writer's result to a flag and an errno.
 * Both read overloads end in one loop that grows the caller's vector chunk by chunk. The vector
 * keeps bytes only when the status is Read.
 */
#include "document/file_io.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "document/output_file.h"

namespace korvane {

namespace {

constexpr std::size_t ReadChunkBytes = 64 * 1024;

// Reads up to maxBytes; false with the errno when a read fails.
bool ReadUpTo(int descriptor, std::size_t maxBytes, std::vector<uint8_t>& bytes, int& systemError) {
  while (bytes.size() < maxBytes) {
    // With maxBytes 100000 and full reads, the requests are 65536 and then 34464 bytes, so the
    // limit is never passed.
    const std::size_t wanted = std::min(ReadChunkBytes, maxBytes - bytes.size());
    const std::size_t before = bytes.size();
    bytes.resize(before + wanted);
    const ssize_t got = read(descriptor, bytes.data() + before, wanted);
    if (got < 0 && errno == EINTR) {
      bytes.resize(before);
      continue;
    }
    if (got < 0) {
      systemError = errno;
      return false;
    }
    bytes.resize(before + static_cast<std::size_t>(got));
    // A short count does not mean the end of the file; only a count of 0 does.
    if (got == 0)
      break;
  }
  return true;
}

}  // namespace

ReadStatus ReadFileBytes(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& bytes,
                         ReadFailure& failure) {
  bytes.clear();
  const int descriptor = OpenInputFile(path, failure);
  if (descriptor < 0)
    return ReadStatus::CannotOpen;
  ReadStatus status = ReadStatus::Read;
  // Growing the vector can throw, and catching it here lets the close below still run.
  try {
    if (!ReadUpTo(descriptor, maxBytes, bytes, failure.systemError))
      status = ReadStatus::CannotOpen;
  } catch (const std::bad_alloc&) {
    status = ReadStatus::OutOfMemory;
  }
  close(descriptor);
  // A failure midway leaves the first chunks behind; they must not pass for the file.
  if (status != ReadStatus::Read)
    bytes.clear();
  return status;
}

ReadStatus ReadFileBytes(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& bytes,
                         int& systemError) {
  ReadFailure failure;
  const ReadStatus status = ReadFileBytes(path, maxBytes, bytes, failure);
  systemError = failure.systemError;
  return status;
}

bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, int& systemError) {
  const WriteResult result = WriteOutputFile(path, bytes);
  systemError = result.systemError;
  return result.written;
}

}  // namespace korvane
