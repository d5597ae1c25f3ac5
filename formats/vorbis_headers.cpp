#include "formats/vorbis_headers.h"

#include <ogg/ogg.h>
#include <unistd.h>
#include <vorbis/codec.h>

#include <cerrno>
#include <cstring>

namespace korvane {

namespace {

constexpr long ReadBytes = 65536;
// Headers are a few kilobytes, tens with a long comment or cover art. Past this the stream is left
// to libsndfile, which reads the same pages anyway.
constexpr off_t MostHeaderBytes = 16 << 20;
constexpr char VorbisIdentification[] = "\x01vorbis";
constexpr long VorbisIdentificationBytes = sizeof VorbisIdentification - 1;
constexpr int VorbisHeaderPackets = 3;

enum class Verdict { Whole, Broken, NotVorbis, Undecided };

// The Ogg and Vorbis states of one check, cleared however it ends.
class HeaderCheck {
 public:
  explicit HeaderCheck(int descriptor) : descriptor_(descriptor) {
    ogg_sync_init(&sync_);
    vorbis_info_init(&info_);
    vorbis_comment_init(&comment_);
  }
  ~HeaderCheck() {
    vorbis_comment_clear(&comment_);
    vorbis_info_clear(&info_);
    if (streaming_)
      ogg_stream_clear(&stream_);
    ogg_sync_clear(&sync_);
  }
  HeaderCheck(const HeaderCheck&) = delete;
  HeaderCheck& operator=(const HeaderCheck&) = delete;

  Verdict Run() {
    ogg_page page;
    if (!NextPage(page))
      return ended_ ? Verdict::NotVorbis : Verdict::Undecided;
    if (page.body_len < VorbisIdentificationBytes ||
        std::memcmp(page.body, VorbisIdentification, VorbisIdentificationBytes) != 0)
      return Verdict::NotVorbis;
    ogg_stream_init(&stream_, ogg_page_serialno(&page));
    streaming_ = true;
    ogg_packet packet;
    // The identification packet begins the stream and fills its page alone.
    if (ogg_stream_pagein(&stream_, &page) != 0 || ogg_stream_packetout(&stream_, &packet) != 1 ||
        !packet.b_o_s || ogg_stream_packetpeek(&stream_, nullptr) != 0 ||
        vorbis_synthesis_headerin(&info_, &comment_, &packet) != 0)
      return Verdict::Broken;
    for (int headers = 1; headers < VorbisHeaderPackets;) {
      const int found = ogg_stream_packetout(&stream_, &packet);
      if (found < 0)
        return Verdict::Broken;  // a page of the headers is missing
      if (found == 1) {
        if (vorbis_synthesis_headerin(&info_, &comment_, &packet) != 0)
          return Verdict::Broken;
        ++headers;
        continue;
      }
      if (!NextPageOfStream(page))
        return ended_ ? Verdict::Broken : Verdict::Undecided;
      if (ogg_stream_pagein(&stream_, &page) != 0)
        return Verdict::Broken;
    }
    return Verdict::Whole;
  }

 private:
  // The next page whole, skipping what is no page; false at the end of the file (ended_), on a read
  // error or past MostHeaderBytes.
  bool NextPage(ogg_page& page) {
    while (ogg_sync_pageout(&sync_, &page) != 1) {
      if (offset_ >= MostHeaderBytes)
        return false;
      char* buffer = ogg_sync_buffer(&sync_, ReadBytes);
      if (!buffer)
        return false;
      const ssize_t got = pread(descriptor_, buffer, ReadBytes, offset_);
      if (got < 0 && errno == EINTR)
        continue;
      if (got <= 0) {
        ended_ = got == 0;
        return false;
      }
      ogg_sync_wrote(&sync_, got);
      offset_ += got;
    }
    return true;
  }

  // Pages of other logical streams interleaved with this one are passed over.
  bool NextPageOfStream(ogg_page& page) {
    while (NextPage(page)) {
      if (ogg_page_serialno(&page) == stream_.serialno)
        return true;
    }
    return false;
  }

  int descriptor_;
  off_t offset_ = 0;
  bool ended_ = false;
  bool streaming_ = false;
  ogg_sync_state sync_{};
  ogg_stream_state stream_{};
  vorbis_info info_{};
  vorbis_comment comment_{};
};

// libsndfile takes a file for Ogg by these four bytes at its start, and for nothing else.
bool StartsAsOgg(int descriptor) {
  char capture[4];
  ssize_t got;
  do {
    got = pread(descriptor, capture, sizeof capture, 0);
  } while (got < 0 && errno == EINTR);
  return got == static_cast<ssize_t>(sizeof capture) && std::memcmp(capture, "OggS", sizeof capture) == 0;
}

}  // namespace

bool VorbisHeadersAreWhole(int descriptor) {
  if (!StartsAsOgg(descriptor))
    return true;
  HeaderCheck check(descriptor);
  return check.Run() != Verdict::Broken;
}

}  // namespace korvane
