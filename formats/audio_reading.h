// Audio files of every kind libsndfile reads (WAV of every depth and header, AIFF, FLAC, Ogg Vorbis,
// Opus, MP3, …), decoded into real samples block by block, so that what a reader holds is what it
// keeps, never what a file claims to hold.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/audio_signal.h"

namespace korvane {

enum class AudioReadResult {
  Read,
  CannotOpen,  // the file cannot be opened, or is no regular file
  NotAudio,    // libsndfile takes it for no audio it reads, or finds it damaged
  Truncated,   // the stream ends before the length its header announces, or its end is missing
  OutOfMemory,
};

struct AudioFileFacts {
  int rate = 0;
  int channels = 0;
  // The recording's length: the frames decoded when the reading went to its end, else the length its
  // header announces.
  int64_t frames = 0;
};

// The most of a recording that is measured or drawn: its first ten minutes. Decoding a longer one to
// its end would only take time; nothing of it is held either way.
constexpr double LongestMeasuredSeconds = 600;

// The frames of LongestMeasuredSeconds at this rate.
int64_t LongestMeasuredFrames(int rate);

// An audio file opened for reading in blocks, from its start or from a frame sought.
class AudioFileReader {
 public:
  AudioFileReader();
  ~AudioFileReader();
  AudioFileReader(const AudioFileReader&) = delete;
  AudioFileReader& operator=(const AudioFileReader&) = delete;

  // Opens a regular file as audio. On failure `reason` says why in a few words.
  AudioReadResult Open(const std::string& path, std::string& reason);

  int Rate() const;
  int Channels() const;
  // The frame the next block starts at.
  int64_t Position() const;

  // Moves to `frame`: sought where the decoder can seek (exactly, in every format libsndfile reads),
  // else decoded up to it and dropped. False when the stream ends first, or on a decoding error.
  bool SkipTo(int64_t frame);

  // Decodes the next block of frames (a few thousand, fewer at the end), interleaved; the block is
  // empty once the stream has ended. Valid until the next call.
  const std::vector<double>& NextBlock();
  int64_t BlockFrames() const;
  bool Ended() const;

  // Hands `take(frames, count)` the interleaved frames from here up to frame `end` (or to the stream's
  // end), block by block. False as soon as `take` returns false.
  template <typename Take>
  bool ReadUntil(int64_t end, Take&& take) {
    while (Position() < end && !Ended()) {
      const int64_t blockFirst = Position();
      const std::vector<double>& block = NextBlock();
      const int64_t frames = std::min(BlockFrames(), end - blockFirst);
      if (frames > 0 && !take(block.data(), static_cast<std::size_t>(frames)))
        return false;
    }
    return true;
  }

  // Whether what was read is whole: Truncated when the stream's end is missing, when a decoding error
  // came, or when the stream ended before the length its header announced.
  AudioReadResult CheckWhole(std::string& reason) const;

  // The recording's length as far as this reader knows it (AudioFileFacts::frames).
  AudioFileFacts Facts() const;

 private:
  struct State;  // libsndfile's, seen by this library alone
  std::unique_ptr<State> state_;
};

// Decodes the frames firstFrame … firstFrame + keptFrames − 1 (as many as there are) and keeps them as
// one channel, each frame's channels summed in channel order. Only that part of the file is decoded:
// it is sought, and the reading stops after it. On failure `reason` says why and `mono` is empty.
AudioReadResult ReadMonoPart(const std::string& path, int64_t firstFrame, int64_t keptFrames,
                             std::vector<double>& mono, AudioFileFacts& facts, std::string& reason);

// The rate and channels from the file's header, without decoding it (facts.frames is what the header
// announces). Read when libsndfile opens the file as audio.
AudioReadResult ReadAudioHeader(const std::string& path, AudioFileFacts& facts, std::string& reason);

}  // namespace korvane
