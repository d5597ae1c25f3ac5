// Faults of the file system, for the tests of the writer: preloaded into the real executable
// (LD_PRELOAD), it changes what write(), openat() and renameat() do to the writer's temporary files, as
// KORVANE_WRITE_FAULT says:
//   disk-full  the first write stores half its bytes, every later one fails with ENOSPC
//   disk-full-after  writes store KORVANE_WRITE_FAULT_BYTES bytes in all, then fail with ENOSPC
//   rename     renaming a temporary fails with EIO
//   stall      the first write waits forever, so that a test can signal the writer mid-write
//   slow-open  creating a temporary takes half a second after the file exists, so that a test can
//              signal the writer while it is still making its temporary
// Every other file, and every call without the variable, goes to the C library untouched.
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

namespace {

bool FaultIs(const char* name) {
  const char* fault = getenv("KORVANE_WRITE_FAULT");
  return fault && strcmp(fault, name) == 0;
}

bool IsTemporaryName(const char* path) {
  return path && strstr(path, ".korvane-tmp-") != nullptr;
}

bool IsTemporaryDescriptor(int descriptor) {
  char link[64], target[PATH_MAX];
  snprintf(link, sizeof link, "/proc/self/fd/%d", descriptor);
  const ssize_t length = readlink(link, target, sizeof target - 1);
  if (length <= 0)
    return false;
  target[length] = '\0';
  return IsTemporaryName(target);
}

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool diskFilled = false;

}  // namespace

extern "C" ssize_t write(int descriptor, const void* bytes, size_t count) {
  static const auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  if (count > 0 && IsTemporaryDescriptor(descriptor)) {
    if (FaultIs("stall")) {
      for (;;)
        pause();
    }
    if (FaultIs("disk-full-after")) {
      static long long room =
          atoll(getenv("KORVANE_WRITE_FAULT_BYTES") ? getenv("KORVANE_WRITE_FAULT_BYTES") : "0");
      if (room <= 0) {
        errno = ENOSPC;
        return -1;
      }
      const size_t stored = static_cast<long long>(count) < room ? count : static_cast<size_t>(room);
      room -= static_cast<long long>(stored);
      return real(descriptor, bytes, stored);
    }
    if (FaultIs("disk-full")) {
      if (diskFilled) {
        errno = ENOSPC;
        return -1;
      }
      diskFilled = true;
      return real(descriptor, bytes, count > 1 ? count / 2 : count);
    }
  }
  return real(descriptor, bytes, count);
}

extern "C" int openat(int folder, const char* path, int flags, ...) {
  static const auto real = Next<int (*)(int, const char*, int, ...)>("openat");
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list rest;
    va_start(rest, flags);
    mode = static_cast<mode_t>(va_arg(rest, int));
    va_end(rest);
  }
  const int descriptor = real(folder, path, flags, mode);
  if (descriptor >= 0 && FaultIs("slow-open") && IsTemporaryName(path)) {
    timespec half{0, 500000000};
    while (nanosleep(&half, &half) != 0 && errno == EINTR) {
    }
  }
  return descriptor;
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) {
  static const auto real = Next<int (*)(int, const char*, int, const char*)>("renameat");
  if (FaultIs("rename") && IsTemporaryName(from)) {
    errno = EIO;
    return -1;
  }
  return real(fromFolder, from, toFolder, to);
}
