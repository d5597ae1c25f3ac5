// Memory on whole pages of its own: reserved at the size it may need and touched only where it is
// written, so pages never written cost nothing, and the few calls that make written pages ready at once.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace korvane {

// At least `bytes`, page-aligned and left unfilled; nullptr when it cannot be had. Freed with free.
void* AllocatePages(size_t bytes);

struct FreeMemory {
  void operator()(void* memory) const { std::free(memory); }
};
template <typename T>
using LargeArray = std::unique_ptr<T[], FreeMemory>;
template <typename T>
T* AllocateLarge(size_t count) {
  return static_cast<T*>(AllocatePages(count * sizeof(T)));
}

// Makes the pages wholly inside [data, data + bytes) ready to be written, in one call rather than a
// fault at a time as they are first written: for fresh memory that is about to be filled, where it
// halves the cost of the first fill. Pages already in use are left as they are; where the system
// cannot do it, nothing happens.
void PrepareForWriting(void* data, size_t bytes);

}  // namespace korvane
