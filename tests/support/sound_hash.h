// FNV-1a 64 over the little-endian bytes of samples: the pinned fingerprint of a rendered sound. A
// pinned value guards a sound against accidental change; a deliberate change of the sound updates it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace korvane {

template <typename Value>
uint64_t Fnv1a64(const Value* values, size_t count) {
  static_assert(sizeof(Value) <= sizeof(uint64_t), "one value hashes as at most eight bytes");
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < count; ++i) {
    uint64_t bits = 0;
    std::memcpy(&bits, &values[i], sizeof(Value));
    for (size_t byte = 0; byte < sizeof(Value); ++byte) {
      hash ^= (bits >> (8 * byte)) & 0xff;
      hash *= 1099511628211ull;
    }
  }
  return hash;
}

template <typename Value>
uint64_t Fnv1a64(const std::vector<Value>& values) {
  return Fnv1a64(values.data(), values.size());
}

}  // namespace korvane
