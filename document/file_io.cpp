#include "document/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>

namespace korvane {

namespace {

constexpr std::size_t ReadChunkBytes = 64 * 1024;
constexpr int TemporaryNameAttempts = 100;

// The file a write replaces: the target itself, or the end of the chain of links it names.
std::string ResolvedTarget(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_symlink(path, error))
    return path;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error)
    return path;
  return resolved.string();
}

// A fresh, exclusively created file beside the target; its name starts with "." so a file manager
// hides it while it is being written.
int CreateTemporaryBeside(const std::string& target, std::string& temporaryPath, int& systemError) {
  const std::filesystem::path targetPath(target);
  const std::filesystem::path directory = targetPath.parent_path();
  const std::string name = "." + targetPath.filename().string() + ".";
  for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
    const std::string suffix = std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
    temporaryPath = (directory / (name + suffix)).string();
    const int descriptor = open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0)
      return descriptor;
    if (errno != EEXIST)
      break;
  }
  systemError = errno;
  return -1;
}

bool WriteAll(int descriptor, const std::vector<uint8_t>& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t step = write(descriptor, bytes.data() + written, bytes.size() - written);
    if (step < 0 && errno == EINTR)
      continue;
    if (step <= 0)
      return false;
    written += static_cast<std::size_t>(step);
  }
  return true;
}

}  // namespace

ReadStatus ReadFileBytes(const std::string& path, std::size_t maxBytes, std::vector<uint8_t>& bytes,
                         int& systemError) {
  bytes.clear();
  systemError = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    systemError = errno;
    return ReadStatus::CannotOpen;
  }
  ReadStatus status = ReadStatus::Read;
  try {
    while (bytes.size() < maxBytes) {
      const std::size_t wanted = std::min(ReadChunkBytes, maxBytes - bytes.size());
      const std::size_t before = bytes.size();
      bytes.resize(before + wanted);
      const std::size_t got = std::fread(bytes.data() + before, 1, wanted, file);
      bytes.resize(before + got);
      if (got < wanted) {
        if (std::ferror(file)) {
          systemError = errno;
          status = ReadStatus::CannotOpen;
        }
        break;
      }
    }
  } catch (const std::bad_alloc&) {
    status = ReadStatus::OutOfMemory;
  }
  std::fclose(file);
  if (status != ReadStatus::Read)
    bytes.clear();
  return status;
}

bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, int& systemError) {
  systemError = 0;
  const std::string target = ResolvedTarget(path);
  std::string temporaryPath;
  const int descriptor = CreateTemporaryBeside(target, temporaryPath, systemError);
  if (descriptor < 0)
    return false;

  // A replaced file keeps its permissions; a new one gets the usual ones under the umask.
  struct stat existing {};
  if (stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    fchmod(descriptor, existing.st_mode & 07777);
  }

  bool complete = WriteAll(descriptor, bytes) && fsync(descriptor) == 0;
  if (!complete)
    systemError = errno;
  if (close(descriptor) != 0 && complete) {
    complete = false;
    systemError = errno;
  }
  if (complete && std::rename(temporaryPath.c_str(), target.c_str()) != 0) {
    complete = false;
    systemError = errno;
  }
  if (!complete)
    unlink(temporaryPath.c_str());
  return complete;
}

}  // namespace korvane
