// How the fast path's threads wait for each other: they spin for a moment, as the phases of a render
// follow each other closely, and then sleep (on a futex, through std::atomic::wait or a condition
// variable), so that a thread the system has paused costs the others no processor. How long a thread
// spins follows how well spinning has paid off for it: on a busy machine, where the thread waited for
// is often not running, waits end asleep and the spins shrink to almost nothing.
#pragma once

#include "engine/fast/fast_policy.h"

namespace korvane {

// Where the fast path's rules are checked, the build runs under a sanitizer that watches every load of
// a spin, usually with fewer cores than threads: there waiting threads go to sleep almost at once,
// which also puts every wake-up under the sanitizer's eyes.
#if defined(KORVANE_CHECKS)
constexpr bool SleepSoon = true;
#else
constexpr bool SleepSoon = false;
#endif

inline void PauseBriefly() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Pauses of some 20 … 40 ns each: at most about half a millisecond of spinning before a thread sleeps,
// at least a few hundred nanoseconds (FastPathPolicy's mostSpins and fewestSpins). A wait that ends
// while spinning doubles the thread's next spin, one that has to sleep halves it.
class AdaptiveSpin {
 public:
  static constexpr int MostSpins = SleepSoon ? FastPolicy.fewestSpins : FastPolicy.mostSpins;
  static constexpr int LeastSpins = FastPolicy.fewestSpins;

  // Spins until ready() or the spin is over; whether ready() came true.
  template <typename Ready>
  bool SpinUntil(Ready&& ready) {
    for (int spin = 0; spin < budget_; ++spin) {
      if (ready()) {
        budget_ = budget_ * 2 < MostSpins ? budget_ * 2 : MostSpins;
        return true;
      }
      PauseBriefly();
    }
    if (ready())
      return true;
    budget_ = budget_ / 2 > LeastSpins ? budget_ / 2 : LeastSpins;
    return false;
  }

 private:
  int budget_ = MostSpins / 4;
};

// Each thread's own spin: its waits teach it how the machine treats it.
inline AdaptiveSpin& ThisThreadSpin() {
  thread_local AdaptiveSpin spin;
  return spin;
}

}  // namespace korvane
