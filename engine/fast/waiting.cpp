#include "engine/fast/waiting.h"

#if defined(__linux__)
#if __has_include(<linux/futex.h>)
#include <linux/futex.h>
#else
// A C library without the kernel's headers (a static musl build): the operations' numbers are the
// kernel's interface, the same on every Linux.
#define FUTEX_WAIT_PRIVATE 128
#define FUTEX_WAKE_PRIVATE 129
#endif
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#endif

namespace korvane {

namespace {

#if defined(__linux__)

// The kernel compares the word with `seen` under its lock of the word's queue, the lock a wake-up
// takes too: a change made before the wake-up is seen, or the wake-up finds the sleeper queued.
void SleepOn(std::atomic<uint32_t>& word, uint32_t seen) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
}

void WakeOn(std::atomic<uint32_t>& word) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

#else

// Elsewhere the standard library's own wait and wake-up.
void SleepOn(std::atomic<uint32_t>& word, uint32_t seen) {
  word.wait(seen, std::memory_order_seq_cst);
}

void WakeOn(std::atomic<uint32_t>& word) {
  word.notify_all();
}

#endif

}  // namespace

void WaitableWord::SleepWhile(uint32_t seen) {
  sleepers_.fetch_add(1, std::memory_order_seq_cst);
  if (word_.load(std::memory_order_seq_cst) == seen)
    SleepOn(word_, seen);
  sleepers_.fetch_sub(1, std::memory_order_release);
}

void WaitableWord::WakeAll() {
  WakeOn(word_);
}

}  // namespace korvane
