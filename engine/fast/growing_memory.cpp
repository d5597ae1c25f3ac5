/*
 * Grows a block in place or by moving it, and can fault in fresh pages ahead of use. On Linux the
 * recorded size is the whole mapped length, because both the next growth and the final unmapping
 * need it.
 */
#include "engine/fast/growing_memory.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace korvane {

namespace {

#if defined(__linux__)
size_t WholePages(size_t bytes) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Rounds up: with 4096-byte pages, 5000 bytes become 8192.
  return (bytes + page - 1) / page * page;
}
#endif

}  // namespace

void PrepareForWriting(void* data, size_t bytes) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) / page * page;
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) / page * page;
  // A range inside one page rounds to begin > end, and the unsigned difference would wrap to a
  // huge length.
  if (begin < end)
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);  // a refusal costs nothing
#else
  (void)data;
  (void)bytes;
#endif
}

GrowingMemory::~GrowingMemory() {
  if (!data_)
    return;
#if defined(__linux__)
  munmap(data_, size_);
#else
  std::free(data_);
#endif
}

bool GrowingMemory::GrowTo(size_t bytes) {
  if (bytes <= size_)
    return true;
#if defined(__linux__)
  const size_t length = WholePages(bytes);
  // The block may move, so pointers taken from data() before a growth must be fetched again.
  void* grown = data_ ? mremap(data_, size_, length, MREMAP_MAYMOVE)
                      : mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (grown == MAP_FAILED)
    return false;
#else
  const size_t length = bytes;
  void* grown = std::realloc(data_, length);
  if (!grown)
    return false;
#endif
  data_ = grown;
  size_ = length;
  return true;
}

}  // namespace korvane
