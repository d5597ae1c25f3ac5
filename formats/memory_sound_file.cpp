/*
 * Lets libsndfile treat a byte vector as a file. Interface hands out static callbacks, and
 * libsndfile passes the object back as their last argument, through which they reach the shared
 * bytes and position. The vector belongs to the caller, and both it and the object must outlive
 * the open sound file.
 */
#include "formats/memory_sound_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

namespace korvane {

SF_VIRTUAL_IO* MemorySoundFile::Interface() {
  interface_ = SF_VIRTUAL_IO{&Length, &Seek, &Read, &Write, &Tell};
  return &interface_;
}

sf_count_t MemorySoundFile::Length(void* self) {
  return static_cast<sf_count_t>(static_cast<MemorySoundFile*>(self)->bytes_.size());
}

sf_count_t MemorySoundFile::Seek(sf_count_t offset, int whence, void* self) {
  MemorySoundFile& file = *static_cast<MemorySoundFile*>(self);
  sf_count_t base = 0;
  if (whence == SEEK_CUR)
    base = file.position_;
  else if (whence == SEEK_END)
    base = static_cast<sf_count_t>(file.bytes_.size());
  // Refuses a target before the start: from base 100, -100 lands on 0 and -101 fails. A target
  // past the end is allowed.
  if (offset < -base)
    return -1;
  file.position_ = base + offset;
  return file.position_;
}

sf_count_t MemorySoundFile::Read(void* into, sf_count_t count, void* self) {
  MemorySoundFile& file = *static_cast<MemorySoundFile*>(self);
  const sf_count_t size = static_cast<sf_count_t>(file.bytes_.size());
  if (count <= 0 || file.position_ >= size)
    return 0;
  const sf_count_t available = std::min(count, size - file.position_);
  std::memcpy(into, file.bytes_.data() + file.position_, static_cast<std::size_t>(available));
  file.position_ += available;
  return available;
}

// A write past the end (after a seek beyond it) fills the gap with zeros, as a file would.
sf_count_t MemorySoundFile::Write(const void* from, sf_count_t count, void* self) {
  MemorySoundFile& file = *static_cast<MemorySoundFile*>(self);
  if (count <= 0)
    return 0;
  const std::size_t end = static_cast<std::size_t>(file.position_ + count);
  try {
    // Grows only, so going back to rewrite a header leaves the later bytes in place.
    if (end > file.bytes_.size())
      file.bytes_.resize(end);
  } catch (const std::bad_alloc&) {
    // An exception must not pass through libsndfile's C code, so the failure is reported as
    // nothing written.
    return 0;
  }
  std::memcpy(file.bytes_.data() + file.position_, from, static_cast<std::size_t>(count));
  file.position_ += count;
  return count;
}

sf_count_t MemorySoundFile::Tell(void* self) {
  return static_cast<MemorySoundFile*>(self)->position_;
}

}  // namespace korvane
