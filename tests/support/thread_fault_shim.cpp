// Threads the system will not make, for the tests of what a render does without them: preloaded
// (LD_PRELOAD) into the executable or a program that links the library, it lets pthread_create make
// KORVANE_THREAD_FAULT threads and fails every later call with EAGAIN, as a process at its limit of
// threads or of memory sees it ("0": no thread at all). Without the variable every call goes to the C
// library untouched.
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <stdlib.h>

#include <atomic>

namespace {

using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

std::atomic<long> threadsMade{0};

long ThreadsAllowed() {
  const char* allowed = getenv("KORVANE_THREAD_FAULT");
  return allowed ? atol(allowed) : -1;
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) {
  static const Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  static const long allowed = ThreadsAllowed();
  if (allowed >= 0 && threadsMade.fetch_add(1) >= allowed)
    return EAGAIN;
  return real(thread, attributes, start, argument);
}
