// Included before every C++ source of the musl build. Debian has no libstdc++ built for musl, so that
// build compiles against the libstdc++ headers configured for glibc and links the glibc-built
// libstdc++.a. These headers ask for a few glibc names that musl spells otherwise or lacks; the values
// below are glibc's, which is what the precompiled library was built with.
#pragma once

#include <features.h>
#include <pthread.h>
#include <time.h>

// The library was configured for glibc 2.36: threads are always on, pthread_self() always usable.
#define __GLIBC_PREREQ(major, minor) ((major) < 2 || ((major) == 2 && (minor) <= 36))

typedef locale_t __locale_t;

// glibc's character class bits, as the tables of musl's __ctype_b_loc() hold them (little-endian).
#define KORVANE_GLIBC_CLASS_BIT(bit) ((bit) < 8 ? ((1 << (bit)) << 8) : ((1 << (bit)) >> 8))
#define _ISupper KORVANE_GLIBC_CLASS_BIT(0)
#define _ISlower KORVANE_GLIBC_CLASS_BIT(1)
#define _ISalpha KORVANE_GLIBC_CLASS_BIT(2)
#define _ISdigit KORVANE_GLIBC_CLASS_BIT(3)
#define _ISxdigit KORVANE_GLIBC_CLASS_BIT(4)
#define _ISspace KORVANE_GLIBC_CLASS_BIT(5)
#define _ISprint KORVANE_GLIBC_CLASS_BIT(6)
#define _ISgraph KORVANE_GLIBC_CLASS_BIT(7)
#define _ISblank KORVANE_GLIBC_CLASS_BIT(8)
#define _IScntrl KORVANE_GLIBC_CLASS_BIT(9)
#define _ISpunct KORVANE_GLIBC_CLASS_BIT(10)
#define _ISalnum KORVANE_GLIBC_CLASS_BIT(11)

#ifdef __cplusplus
extern "C" {
#endif

// The waits on a named clock that glibc 2.30 added. musl's waits measure CLOCK_REALTIME, so a deadline
// on another clock is moved onto it (as libstdc++ itself did before these existed).
static inline struct timespec KorvaneRealtimeDeadline(clockid_t clock, const struct timespec* deadline) {
  if (clock == CLOCK_REALTIME)
    return *deadline;
  struct timespec now_on_clock, now_realtime;
  clock_gettime(clock, &now_on_clock);
  clock_gettime(CLOCK_REALTIME, &now_realtime);
  long long nanoseconds = (deadline->tv_sec - now_on_clock.tv_sec) * 1000000000LL +
                          (deadline->tv_nsec - now_on_clock.tv_nsec) + now_realtime.tv_nsec;
  struct timespec moved;
  moved.tv_sec = now_realtime.tv_sec + nanoseconds / 1000000000LL;
  moved.tv_nsec = nanoseconds % 1000000000LL;
  if (moved.tv_nsec < 0) {
    moved.tv_nsec += 1000000000LL;
    moved.tv_sec -= 1;
  }
  return moved;
}

static inline int pthread_cond_clockwait(pthread_cond_t* condition, pthread_mutex_t* mutex, clockid_t clock,
                                         const struct timespec* deadline) {
  const struct timespec moved = KorvaneRealtimeDeadline(clock, deadline);
  return pthread_cond_timedwait(condition, mutex, &moved);
}

static inline int pthread_mutex_clocklock(pthread_mutex_t* mutex, clockid_t clock,
                                          const struct timespec* deadline) {
  const struct timespec moved = KorvaneRealtimeDeadline(clock, deadline);
  return pthread_mutex_timedlock(mutex, &moved);
}

static inline int pthread_rwlock_clockrdlock(pthread_rwlock_t* lock, clockid_t clock,
                                             const struct timespec* deadline) {
  const struct timespec moved = KorvaneRealtimeDeadline(clock, deadline);
  return pthread_rwlock_timedrdlock(lock, &moved);
}

static inline int pthread_rwlock_clockwrlock(pthread_rwlock_t* lock, clockid_t clock,
                                             const struct timespec* deadline) {
  const struct timespec moved = KorvaneRealtimeDeadline(clock, deadline);
  return pthread_rwlock_timedwrlock(lock, &moved);
}

#ifdef __cplusplus
}
#endif
