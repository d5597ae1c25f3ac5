// How the fast path's threads wait for each other: they spin for a moment, as the phases of a render
// follow each other closely, and then sleep, so that a thread the system has paused costs the others
// no processor.
#pragma once

namespace korvane {

// Where the fast path's rules are checked, the build runs under a sanitizer that watches every load of
// a spin, usually with fewer cores than threads: there waiting threads go to sleep almost at once,
// which also puts every wake-up under the sanitizer's eyes.
#if defined(KORVANE_CHECKS)
constexpr bool SleepSoon = true;
#else
constexpr bool SleepSoon = false;
#endif

// Pauses of about 25 ns each before a waiting thread sleeps: about a millisecond, or 2.5 ms in the
// grain sweep, whose waits are for segments of other workers rather than for a whole run.
constexpr int SpinsBeforeSleeping = SleepSoon ? 16 : 40000;
constexpr int SweepSpinsBeforeSleeping = SleepSoon ? 16 : 100000;

inline void PauseBriefly() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace korvane
