/*
 * Reads up to a limit or the end, and writes to the last byte, by looping over calls that may be
 * interrupted or come up short; descriptors are closed along with their owner.
 */
#include "files/descriptor_io.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace korvane {

namespace {

constexpr std::size_t ReadChunkBytes = 64 * 1024;

}  // namespace

OwnedDescriptor::~OwnedDescriptor() {
  if (descriptor_ >= 0)
    close(descriptor_);
}

OwnedDescriptor& OwnedDescriptor::operator=(OwnedDescriptor&& other) noexcept {
  if (this != &other) {
    if (descriptor_ >= 0)
      close(descriptor_);
    descriptor_ = other.descriptor_;
    // Still holding the number, the source's destructor would close the descriptor that now
    // belongs here.
    other.descriptor_ = -1;
  }
  return *this;
}

bool ReadUpTo(int descriptor, std::size_t maxBytes, std::vector<uint8_t>& bytes, int& systemError) {
  while (bytes.size() < maxBytes) {
    const std::size_t wanted = std::min(ReadChunkBytes, maxBytes - bytes.size());
    const std::size_t before = bytes.size();
    // Room is made first so that read fills the vector in place: with 65536 wanted and 1000
    // received, the resize after the read drops the 64536 surplus zeros.
    bytes.resize(before + wanted);
    const ssize_t got = read(descriptor, bytes.data() + before, wanted);
    if (got < 0 && errno == EINTR) {
      bytes.resize(before);
      continue;
    }
    if (got < 0) {
      systemError = errno;
      return false;
    }
    bytes.resize(before + static_cast<std::size_t>(got));
    if (got == 0)
      break;
  }
  return true;
}

bool WriteAll(int descriptor, std::span<const uint8_t> bytes, Channel channel, int& systemError) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const uint8_t* from = bytes.data() + done;
    const std::size_t left = bytes.size() - done;
    const ssize_t step = channel == Channel::Socket ? send(descriptor, from, left, MSG_NOSIGNAL)
                                                    : write(descriptor, from, left);
    if (step < 0 && errno == EINTR)
      continue;
    if (step < 0) {
      systemError = errno;
      return false;
    }
    // A zero count sets no errno and makes no progress, so trying again could loop forever.
    if (step == 0) {
      systemError = EIO;
      return false;
    }
    done += static_cast<std::size_t>(step);
  }
  return true;
}

}  // namespace korvane
