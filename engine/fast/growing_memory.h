#pragma once

#include <cstddef>

namespace korvane {

// Memory that grows without copying what it holds: on Linux its pages are mapped for it alone and move
// to a larger mapping as they are (no byte is copied and no page is touched again); elsewhere it is
// reallocated. Pages never written are never touched.
class GrowingMemory {
 public:
  GrowingMemory() = default;
  GrowingMemory(const GrowingMemory&) = delete;
  GrowingMemory& operator=(const GrowingMemory&) = delete;
  ~GrowingMemory();

  void* data() const { return data_; }
  size_t size() const { return size_; }
  // At least `bytes` long, holding what it held. False, with the memory as it was, when it cannot be had.
  bool GrowTo(size_t bytes);

 private:
  void* data_ = nullptr;
  size_t size_ = 0;
};

// Makes the pages wholly inside [data, data + bytes) ready to be written, in one call rather than a
// fault at a time as they are first written: for fresh memory that is about to be filled, where it
// halves the cost of the first fill. Pages already in use are left as they are; where the system
// cannot do it, nothing happens.
void PrepareForWriting(void* data, size_t bytes);

}  // namespace korvane
