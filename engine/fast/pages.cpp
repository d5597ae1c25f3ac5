/*
 * Allocates memory in whole aligned pages and, on Linux, asks the kernel to fault in a range's
 * pages before they are written.
 */
#include "engine/fast/pages.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace korvane {

namespace {

constexpr size_t PageLength = 4096;

}  // namespace

void* AllocatePages(size_t bytes) {
  void* memory = nullptr;
  // Rounded up to whole pages: 5000 bytes take 8192.
  if (posix_memalign(&memory, PageLength, (bytes + PageLength - 1) / PageLength * PageLength) != 0)
    return nullptr;
  return memory;
}

void PrepareForWriting(void* data, size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) / page * page;
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) / page * page;
  // A range inside one page, such as 100 to 200, gives begin 4096 and end 0, whose difference
  // would wrap.
  if (begin < end)
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);  // a refusal costs nothing
#else
  (void)data;
  (void)bytes;
#endif
}

}  // namespace korvane
