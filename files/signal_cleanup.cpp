#include "files/signal_cleanup.h"

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace korvane {

namespace {

constexpr int CleanedSignals[] = {SIGINT, SIGTERM, SIGHUP};
// As many temporaries as may be written at once on different threads and still be removed.
constexpr int TemporarySlots = 16;

enum SlotState : int { SlotFree, SlotFilling, SlotArmed };

// A temporary being written, as its folder's descriptor and its name there, armed once the name is
// complete.
struct TemporarySlot {
  std::atomic<int> state{SlotFree};
  int folder = -1;
  char name[NAME_MAX + 1] = {};
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the slots' states");

// [SECTION] The process-wide record
//
// The only mutable process-wide state of the file machinery. A signal handler is given nothing but the
// signal's number, so what it has to remove must be where it can find it without a lock; everything
// else the readers and the writer need is passed to them. The handler only reads lock-free atomics and
// calls unlinkat, both safe in a signal handler.
struct SignalCleanupRecord {
  std::once_flag handlersInstalled;
  // Threads inside a MakingTemporary. Those threads hold the cleaned signals back, but a signal sent to
  // the process goes to another thread (a worker of the render, say), whose handler waits for them
  // before it removes what is registered: else a temporary made just before its slot is armed would
  // stay behind.
  std::atomic<int> temporariesBeingMade{0};
  TemporarySlot slots[TemporarySlots];
};

constinit SignalCleanupRecord signalCleanup;

void RemoveTemporariesAndEnd(int signalNumber) {
  const int savedErrno = errno;
  while (signalCleanup.temporariesBeingMade.load(std::memory_order_acquire) != 0) {
  }
  for (TemporarySlot& slot : signalCleanup.slots) {
    if (slot.state.load(std::memory_order_acquire) == SlotArmed)
      unlinkat(slot.folder, slot.name, 0);
  }
  errno = savedErrno;
  // SA_RESETHAND has put back the default action: the signal ends the program as it would have,
  // once this handler returns.
  raise(signalNumber);
}

// Only signals that would end the program by default get the handler. A program that handles or
// ignores them itself (the editor's window system turns SIGINT into a quit request) keeps its own way.
void InstallHandlers() {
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

}  // namespace

MakingTemporary::MakingTemporary() {
  std::call_once(signalCleanup.handlersInstalled, InstallHandlers);
  sigset_t held;
  sigemptyset(&held);
  for (int signalNumber : CleanedSignals)
    sigaddset(&held, signalNumber);
  pthread_sigmask(SIG_BLOCK, &held, &previous_);
  signalCleanup.temporariesBeingMade.fetch_add(1, std::memory_order_acq_rel);
}

// The count ends before the signals are let through again, so a signal held back until now finds
// this thread's temporary registered.
MakingTemporary::~MakingTemporary() {
  signalCleanup.temporariesBeingMade.fetch_sub(1, std::memory_order_acq_rel);
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void ArmRemovalAtSignal(int folder, const std::string& name) {
  if (name.size() > NAME_MAX)
    return;
  for (TemporarySlot& slot : signalCleanup.slots) {
    int expected = SlotFree;
    if (!slot.state.compare_exchange_strong(expected, SlotFilling, std::memory_order_acq_rel))
      continue;
    slot.folder = folder;
    std::memcpy(slot.name, name.c_str(), name.size() + 1);
    slot.state.store(SlotArmed, std::memory_order_release);
    return;
  }
}

void DisarmRemovalAtSignal(int folder, const std::string& name) {
  for (TemporarySlot& slot : signalCleanup.slots) {
    if (slot.state.load(std::memory_order_acquire) == SlotArmed && slot.folder == folder &&
        name == slot.name) {
      slot.state.store(SlotFree, std::memory_order_release);
      return;
    }
  }
}

}  // namespace korvane
