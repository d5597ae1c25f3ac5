// Whole reads and writes on an open descriptor, through interrupted calls and short counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace korvane {

// Closes the descriptor it holds (none when negative) however the reading or writing ends.
class OwnedDescriptor {
 public:
  OwnedDescriptor() = default;
  explicit OwnedDescriptor(int descriptor) : descriptor_(descriptor) {}
  ~OwnedDescriptor();
  OwnedDescriptor(const OwnedDescriptor&) = delete;
  OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
  OwnedDescriptor(OwnedDescriptor&& other) noexcept : descriptor_(other.descriptor_) {
    other.descriptor_ = -1;
  }
  OwnedDescriptor& operator=(OwnedDescriptor&& other) noexcept;
  int Descriptor() const { return descriptor_; }

 private:
  int descriptor_ = -1;
};

// Appends what the descriptor gives until its end or until bytes holds maxBytes. False, with the errno
// in systemError, when a read fails; std::bad_alloc when bytes cannot grow.
bool ReadUpTo(int descriptor, std::size_t maxBytes, std::vector<uint8_t>& bytes, int& systemError);

// How the bytes go out: write(), or send() on a socket, whose reader going away is then an EPIPE
// instead of a SIGPIPE that would end the program.
enum class Channel { File, Socket };

// Writes every byte. False, with the errno in systemError (EIO when nothing more is taken).
bool WriteAll(int descriptor, std::span<const uint8_t> bytes, Channel channel, int& systemError);

}  // namespace korvane
