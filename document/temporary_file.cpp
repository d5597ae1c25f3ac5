#include "document/temporary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>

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

constexpr char SuffixAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr int SuffixAlphabetSize = sizeof SuffixAlphabet - 1;

// [SECTION] Removal at a terminating signal
//
// The one piece of process-wide state of the writer: a signal handler can reach nothing else. A few
// writers may run at once on different threads, so there are a few slots; each holds the path of a
// temporary being written, armed once the path is complete. The handler only reads lock-free atomics
// and calls unlink, both safe in a signal handler.
enum SlotState : int { SlotFree, SlotFilling, SlotArmed };
constexpr int TemporarySlots = 16;

struct TemporarySlot {
  std::atomic<int> state{SlotFree};
  char path[PATH_MAX];
};

TemporarySlot slots[TemporarySlots];
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots' states");
// Temporaries being made and registered right now. Their threads hold the cleaned signals back, but a
// signal sent to the process goes to another thread (a worker of the render, say), whose handler
// waits for them before it removes what is registered: else a temporary made just before its slot is
// armed would stay behind.
std::atomic<int> temporariesBeingMade{0};

constexpr int CleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};

void RemoveTemporariesAndEnd(int signalNumber) {
  const int savedErrno = errno;
  while (temporariesBeingMade.load(std::memory_order_acquire) != 0) {
  }
  for (TemporarySlot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) == SlotArmed)
      unlink(slot.path);
  }
  errno = savedErrno;
  // SA_RESETHAND has put back the default action: the signal ends the program as it would have,
  // once this handler returns.
  raise(signalNumber);
}

// Only signals that would end the program by default get the handler. A program that handles or
// ignores them itself (the editor's window system turns SIGINT into a quit request) keeps its own way.
void InstallSignalCleanup() {
  for (int signalNumber : CleanedSignals) {
    struct sigaction current {};
    if (sigaction(signalNumber, nullptr, &current) != 0)
      continue;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL)
      continue;
    struct sigaction cleanup {};
    cleanup.sa_handler = RemoveTemporariesAndEnd;
    sigemptyset(&cleanup.sa_mask);
    cleanup.sa_flags = SA_RESETHAND;
    sigaction(signalNumber, &cleanup, nullptr);
  }
}

void RegisterTemporary(const std::string& temporaryPath) {
  if (temporaryPath.size() >= PATH_MAX)
    return;
  for (TemporarySlot& slot : slots) {
    int expected = SlotFree;
    if (!slot.state.compare_exchange_strong(expected, SlotFilling, std::memory_order_acq_rel))
      continue;
    std::memcpy(slot.path, temporaryPath.c_str(), temporaryPath.size() + 1);
    slot.state.store(SlotArmed, std::memory_order_release);
    return;
  }
  // Every slot busy: this temporary is still removed on every failure, and a later write sweeps it
  // if a signal leaves it behind.
}

// Holds the cleaned signals back on this thread while a temporary is made and registered, so that
// none can end the program between the two; other threads' handlers wait for it (temporariesBeingMade).
class CleanedSignalsHeld {
 public:
  CleanedSignalsHeld() {
    sigset_t held;
    sigemptyset(&held);
    for (int signalNumber : CleanedSignals)
      sigaddset(&held, signalNumber);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  ~CleanedSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  CleanedSignalsHeld(const CleanedSignalsHeld&) = delete;
  CleanedSignalsHeld& operator=(const CleanedSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// Counts this thread's temporary as being made while it lives; made after CleanedSignalsHeld and so
// ended before the signals are let through again.
class TemporaryBeingMade {
 public:
  TemporaryBeingMade() { temporariesBeingMade.fetch_add(1, std::memory_order_acq_rel); }
  ~TemporaryBeingMade() { temporariesBeingMade.fetch_sub(1, std::memory_order_acq_rel); }
  TemporaryBeingMade(const TemporaryBeingMade&) = delete;
  TemporaryBeingMade& operator=(const TemporaryBeingMade&) = delete;
};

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

std::string RandomSuffix() {
  unsigned char random[RandomSuffixLength];
  if (!FillRandom(random, sizeof random)) {
    // No entropy yet (early boot): the clock and a counter still make names that rarely meet, and a
    // name that exists is tried again.
    static std::atomic<uint64_t> counter{0};
    uint64_t mixed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                     (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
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

bool AllDigits(const std::string& text) {
  if (text.empty())
    return false;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
  }
  return true;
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
  if (!AllDigits(processNumber) || processNumber.size() > 10 || !IsSuffix(rest.substr(dash + 1)))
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

std::filesystem::path DirectoryHolding(const std::string& target) {
  const std::filesystem::path directory = std::filesystem::path(target).parent_path();
  return directory.empty() ? std::filesystem::path(".") : directory;
}

int CreateTemporaryBeside(const std::string& target, mode_t permissions, std::string& temporaryPath,
                          int& systemError) {
  const std::filesystem::path directory = DirectoryHolding(target);
  const std::string prefix =
      TemporaryNamePrefix(std::filesystem::path(target).filename().string()) + std::to_string(getpid()) + "-";
  static std::once_flag installed;
  std::call_once(installed, InstallSignalCleanup);
  const CleanedSignalsHeld held;
  const TemporaryBeingMade beingMade;
  for (int attempt = 0; attempt < TemporaryNameAttempts; ++attempt) {
    temporaryPath = (directory / (prefix + RandomSuffix())).string();
    const int descriptor =
        open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, permissions);
    if (descriptor >= 0) {
      RegisterTemporary(temporaryPath);
      return descriptor;
    }
    if (errno != EEXIST)
      break;
  }
  systemError = errno;
  return -1;
}

void ForgetTemporary(const std::string& temporaryPath) {
  for (TemporarySlot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) == SlotArmed && temporaryPath == slot.path) {
      slot.state.store(SlotFree, std::memory_order_release);
      return;
    }
  }
}

void RemoveStaleTemporaries(const std::string& target) {
  const std::filesystem::path directory = DirectoryHolding(target);
  const std::string prefix = TemporaryNamePrefix(std::filesystem::path(target).filename().string());
  DIR* listing = opendir(directory.c_str());
  if (!listing)
    return;
  const int directoryDescriptor = dirfd(listing);
  const std::time_t now = std::time(nullptr);
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    const long writer = WriterOfTemporary(name, prefix);
    if (writer < 0)
      continue;
    struct stat status {};
    if (fstatat(directoryDescriptor, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
      continue;
    if (!S_ISREG(status.st_mode) || status.st_uid != geteuid())
      continue;
    const bool old = now - status.st_mtime > StaleAfterSeconds;
    const bool orphaned = writer != getpid() && ProcessIsGone(writer);
    if (old || orphaned)
      unlinkat(directoryDescriptor, name.c_str(), 0);
  }
  closedir(listing);
}

}  // namespace korvane
