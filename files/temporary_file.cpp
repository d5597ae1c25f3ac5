#include "files/temporary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "files/file_names.h"
#include "files/signal_cleanup.h"

namespace korvane {

namespace {

constexpr const char* TemporaryMarker = ".korvane-tmp-";
constexpr int RandomSuffixLength = 6;
constexpr int TemporaryNameAttempts = 100;
// A target name longer than this is cut in its temporary's name and tagged with a hash of the whole
// name, so that ".NAME.korvane-tmp-PID-XXXXXX" stays within the 255 bytes a file name may have.
constexpr std::size_t LongestNameKept = 180;
// A temporary this old is stale even when a process of its number exists: a writer takes milliseconds,
// and process numbers are reused.
constexpr std::time_t StaleAfterSeconds = 60;
// More digits than any process number has.
constexpr std::size_t LongestProcessNumberDigits = 10;

constexpr char SuffixAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int SuffixAlphabetSize = sizeof SuffixAlphabet - 1;

// [SECTION] Names

// FNV-1a: a short, stable tag that tells long names with a common beginning apart.
uint32_t NameHash(const std::string& name) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 16777619u;
  }
  return hash;
}

// The system's entropy; false when it has none yet.
bool FillRandom(unsigned char* bytes, size_t count) {
#if defined(__EMSCRIPTEN__)
  return getentropy(bytes, count) == 0;  // the browser's or node's crypto
#else
  return getrandom(bytes, count, GRND_NONBLOCK) == static_cast<ssize_t>(count);
#endif
}

// The random part of the attempt's name.
std::string RandomSuffix(int attempt) {
  unsigned char random[RandomSuffixLength];
  if (!FillRandom(random, sizeof random)) {
    // No entropy yet (early boot): the clock and the attempt still make names that rarely meet, and a
    // name that exists is tried again with the next attempt.
    uint64_t mixed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                     (static_cast<uint64_t>(attempt) * 0x9E3779B97F4A7C15ull);
    for (unsigned char& byte : random) {
      byte = static_cast<unsigned char>(mixed);
      mixed = (mixed >> 8) | (mixed << 56);
    }
  }
  std::string suffix(RandomSuffixLength, 'A');
  for (int i = 0; i < RandomSuffixLength; ++i)
    suffix[i] = SuffixAlphabet[random[i] % SuffixAlphabetSize];
  return suffix;
}

bool IsSuffix(const std::string& text) {
  if (text.size() != RandomSuffixLength)
    return false;
  for (char c : text) {
    if (std::strchr(SuffixAlphabet, c) == nullptr || c == '\0')
      return false;
  }
  return true;
}

// The process number of a temporary of ours for this prefix, or -1 when the name is anything else.
long WriterOfTemporary(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
    return -1;
  const std::string rest = name.substr(prefix.size());
  const std::size_t dash = rest.find('-');
  if (dash == std::string::npos)
    return -1;
  const std::string processNumber = rest.substr(0, dash);
  if (!IsDecimalNumber(processNumber) || processNumber.size() > LongestProcessNumberDigits ||
      !IsSuffix(rest.substr(dash + 1)))
    return -1;
  return std::stol(processNumber);
}

bool ProcessIsGone(long processNumber) {
  if (processNumber <= 0 || processNumber > INT_MAX)
    return true;
  return kill(static_cast<pid_t>(processNumber), 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string TemporaryNamePrefix(const std::string& targetFileName) {
  std::string kept = targetFileName;
  if (kept.size() > LongestNameKept) {
    char tag[16];
    std::snprintf(tag, sizeof tag, "~%08x", NameHash(targetFileName));
    kept = kept.substr(0, LongestNameKept) + tag;
  }
  return "." + kept + TemporaryMarker;
}

int CreateTemporaryBeside(int folder, const std::string& target, mode_t permissions,
                          std::string& temporaryName, int& systemError) {
  const std::string prefix = TemporaryNamePrefix(target) + std::to_string(getpid()) + "-";
  const MakingTemporary making;
  for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
    temporaryName = prefix + RandomSuffix(attempt);
    const int descriptor = openat(folder, temporaryName.c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, permissions);
    if (descriptor >= 0) {
      ArmRemovalAtSignal(folder, temporaryName);
      return descriptor;
    }
    if (errno != EEXIST)
      break;
  }
  systemError = errno;
  return -1;
}

void ForgetTemporary(int folder, const std::string& temporaryName) {
  DisarmRemovalAtSignal(folder, temporaryName);
}

void RemoveStaleTemporaries(int folder, const std::string& target) {
  const std::string prefix = TemporaryNamePrefix(target);
  // The listing gets a descriptor of its own, opened for reading: the folder is held for lookups.
  const int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0)
    return;
  DIR* listing = fdopendir(listed);
  if (!listing) {
    close(listed);
    return;
  }
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    const long writer = WriterOfTemporary(name, prefix);
    if (writer < 0)
      continue;
    struct stat status {};
    if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    if (!S_ISREG(status.st_mode) || status.st_uid != geteuid())
      continue;
    const bool old = now - status.st_mtime > StaleAfterSeconds;
    const bool orphaned = writer != getpid() && ProcessIsGone(writer);
    if (old || orphaned)
      unlinkat(folder, name.c_str(), 0);
  }
  closedir(listing);
}

}  // namespace korvane
