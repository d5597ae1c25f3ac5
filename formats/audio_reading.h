// Audio files of every kind libsndfile reads (WAV of every depth and header, AIFF, FLAC, Ogg Vorbis,
// Opus, MP3, …), decoded into real samples.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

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
  int64_t frames = 0;  // decoded from the whole file
};

// Decodes the whole file and keeps the frames firstFrame … firstFrame + keptFrames − 1 of it (as many
// as there are) in `kept`. The rest is decoded too, so a file damaged anywhere is refused. On failure
// `reason` says why in a few words and `kept` is empty.
AudioReadResult ReadAudioFile(const std::string& path, int64_t firstFrame, int64_t keptFrames,
                              AudioSignal& kept, AudioFileFacts& facts, std::string& reason);

inline AudioReadResult ReadWholeAudioFile(const std::string& path, AudioSignal& signal, std::string& reason) {
  AudioFileFacts facts;
  return ReadAudioFile(path, 0, std::numeric_limits<int64_t>::max(), signal, facts, reason);
}

// The rate and channels from the file's header, without decoding it (facts.frames is what the header
// announces). Read when libsndfile opens the file as audio.
AudioReadResult ReadAudioHeader(const std::string& path, AudioFileFacts& facts, std::string& reason);

}  // namespace korvane
