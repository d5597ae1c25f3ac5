// A word that threads sleep on until it changes, and the wake-up of those asleep on it.
//
// A sleeper counts itself before it looks at the word one last time, and whoever changes the word
// looks at the count after the change; both the change and the count are sequentially consistent, so
// of the two at least one sees the other: either the sleeper sees the new value and does not sleep, or
// the changer sees the sleeper and wakes it. A change whose store waits in the processor's store buffer
// while the count is read (the order a release store and a plain load allow, even on x86) can
// otherwise leave a sleeper asleep on a word that has long changed. Where no thread sleeps, a change
// costs one locked instruction and no system call.
#pragma once

#include <atomic>
#include <cstdint>

namespace korvane {

class WaitableWord {
 public:
  explicit WaitableWord(uint32_t value = 0) : word_(value) {}
  WaitableWord(const WaitableWord&) = delete;
  WaitableWord& operator=(const WaitableWord&) = delete;

  uint32_t Load(std::memory_order order = std::memory_order_acquire) const { return word_.load(order); }
  // Stores without waking: for a word nobody can be asleep on (before the threads that wait on it
  // are told of it).
  void Reset(uint32_t value) { word_.store(value, std::memory_order_relaxed); }

  // Changes the word and wakes every thread asleep on it.
  void Store(uint32_t value) {
    word_.store(value, std::memory_order_seq_cst);
    WakeSleepers();
  }
  uint32_t Add(uint32_t delta) {
    const uint32_t before = word_.fetch_add(delta, std::memory_order_seq_cst);
    WakeSleepers();
    return before;
  }

  // Sleeps while the word holds `seen`; returns at once where it holds anything else. It may also
  // return early: callers look again and sleep again.
  void SleepWhile(uint32_t seen);

 private:
  void WakeSleepers() {
    if (sleepers_.load(std::memory_order_seq_cst) != 0)
      WakeAll();
  }
  void WakeAll();

  std::atomic<uint32_t> word_;
  std::atomic<uint32_t> sleepers_{0};
};

}  // namespace korvane
