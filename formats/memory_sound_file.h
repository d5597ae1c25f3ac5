// libsndfile's virtual file interface over bytes in memory, so that encoded files reach the disk only
// through the document's one writer.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <vector>

namespace korvane {

class MemorySoundFile {
 public:
  explicit MemorySoundFile(std::vector<uint8_t>& bytes) : bytes_(bytes) {}

  SF_VIRTUAL_IO* Interface();

 private:
  static sf_count_t Length(void* self);
  static sf_count_t Seek(sf_count_t offset, int whence, void* self);
  static sf_count_t Read(void* into, sf_count_t count, void* self);
  static sf_count_t Write(const void* from, sf_count_t count, void* self);
  static sf_count_t Tell(void* self);

  std::vector<uint8_t>& bytes_;
  sf_count_t position_ = 0;
  SF_VIRTUAL_IO interface_{};
};

}  // namespace korvane
