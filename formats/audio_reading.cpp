#include "formats/audio_reading.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "files/input_file.h"

namespace korvane {

namespace {

constexpr sf_count_t FramesPerRead = 8192;

struct SoundFileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFile = std::unique_ptr<SNDFILE, SoundFileCloser>;

// While it lives, standard error goes nowhere: libsndfile's MP3 decoder (libmpg123) prints its own
// warnings about damaged streams there, and the command line reports each failure in one line.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && nowhere >= 0)
      dup2(nowhere, STDERR_FILENO);
    if (nowhere >= 0)
      close(nowhere);
  }
  ~QuietStandardError() {
    if (saved_ < 0)
      return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

// Regular files only, opened without waiting: a pipe or a device would wait for a writer or never end.
int OpenRegularFile(const std::string& path, std::string& reason) {
  ReadFailure failure;
  const int descriptor = OpenInputFile(path, failure);
  if (descriptor < 0)
    reason = "cannot be opened (" + DescribeReadFailure(failure) + ")";
  return descriptor;
}

AudioReadResult DescribeRefusal(std::string& reason) {
  switch (sf_error(nullptr)) {
    case SF_ERR_UNRECOGNISED_FORMAT:
      reason = "not an audio file that libsndfile reads";
      break;
    case SF_ERR_MALFORMED_FILE:
      reason = "a damaged audio file";
      break;
    case SF_ERR_UNSUPPORTED_ENCODING:
      reason = "audio in an encoding that libsndfile does not read";
      break;
    default:
      reason = std::string("cannot be read as audio (libsndfile: ") + sf_strerror(nullptr) + ")";
      break;
  }
  return AudioReadResult::NotAudio;
}

SoundFile OpenSoundFile(const std::string& path, SF_INFO& info, AudioReadResult& result,
                        std::string& reason) {
  const int descriptor = OpenRegularFile(path, reason);
  if (descriptor < 0) {
    result = AudioReadResult::CannotOpen;
    return nullptr;
  }
  info = SF_INFO{};
  SoundFile file;
  {
    const QuietStandardError quiet;
    file.reset(sf_open_fd(descriptor, SFM_READ, &info, SF_TRUE));
  }
  if (!file) {
    result = DescribeRefusal(reason);
    return nullptr;
  }
  if (info.channels <= 0 || info.samplerate <= 0) {
    reason = "a damaged audio file (no channels or no rate)";
    result = AudioReadResult::NotAudio;
    return nullptr;
  }
  result = AudioReadResult::Read;
  return file;
}

// Appends the part of one decoded block that falls inside the kept range.
void KeepPart(const std::vector<double>& block, sf_count_t blockFirst, sf_count_t blockFrames,
              int64_t firstFrame, int64_t keptFrames, std::size_t channels, std::vector<double>& kept) {
  const int64_t from = std::max<int64_t>(blockFirst, firstFrame);
  const int64_t keptEnd = keptFrames > std::numeric_limits<int64_t>::max() - firstFrame
                              ? std::numeric_limits<int64_t>::max()
                              : firstFrame + keptFrames;
  const int64_t to = std::min<int64_t>(blockFirst + blockFrames, keptEnd);
  if (from >= to)
    return;
  const auto begin = block.begin() + static_cast<std::ptrdiff_t>((from - blockFirst) * channels);
  kept.insert(kept.end(), begin, begin + static_cast<std::ptrdiff_t>((to - from) * channels));
}

AudioReadResult DecodeAll(SNDFILE* file, const SF_INFO& info, int64_t firstFrame, int64_t keptFrames,
                          AudioSignal& kept, AudioFileFacts& facts, std::string& reason) {
  const std::size_t channels = static_cast<std::size_t>(info.channels);
  std::vector<double> block(static_cast<std::size_t>(FramesPerRead) * channels);
  sf_count_t decoded = 0;
  for (;;) {
    const sf_count_t got = sf_readf_double(file, block.data(), FramesPerRead);
    if (got <= 0)
      break;
    KeepPart(block, decoded, got, firstFrame, keptFrames, channels, kept.samples);
    decoded += got;
  }
  facts.frames = decoded;
  // An Ogg stream whose last page is gone has no length libsndfile can find; other decoders stop short
  // of the length their header gave.
  if (info.frames == SF_COUNT_MAX) {
    reason = "truncated: the end of its stream is missing";
    return AudioReadResult::Truncated;
  }
  if (sf_error(file) != SF_ERR_NO_ERROR || decoded < info.frames) {
    reason = "truncated or damaged: it ends after " + std::to_string(decoded) + " of its " +
             std::to_string(info.frames) + " frames";
    return AudioReadResult::Truncated;
  }
  return AudioReadResult::Read;
}

}  // namespace

AudioReadResult ReadAudioFile(const std::string& path, int64_t firstFrame, int64_t keptFrames,
                              AudioSignal& kept, AudioFileFacts& facts, std::string& reason) {
  kept = AudioSignal{};
  facts = AudioFileFacts{};
  SF_INFO info;
  AudioReadResult result = AudioReadResult::Read;
  SoundFile file = OpenSoundFile(path, info, result, reason);
  if (!file)
    return result;
  const QuietStandardError quiet;
  facts.rate = kept.rate = info.samplerate;
  facts.channels = kept.channels = info.channels;
  try {
    result = DecodeAll(file.get(), info, firstFrame, keptFrames, kept, facts, reason);
  } catch (const std::bad_alloc&) {
    reason = "out of memory";
    result = AudioReadResult::OutOfMemory;
  }
  if (result != AudioReadResult::Read)
    kept.samples.clear();
  return result;
}

AudioReadResult ReadAudioHeader(const std::string& path, AudioFileFacts& facts, std::string& reason) {
  facts = AudioFileFacts{};
  SF_INFO info;
  AudioReadResult result = AudioReadResult::Read;
  if (!OpenSoundFile(path, info, result, reason))
    return result;
  facts.rate = info.samplerate;
  facts.channels = info.channels;
  facts.frames = info.frames;
  return result;
}

}  // namespace korvane
