/*
 * Decodes audio files block by block through libsndfile and sums a chosen part to one channel.
 * Open checks the file and builds the State that the other methods of the reader dereference, so
 * they may be called only after it returned Read. SkipTo and NextBlock advance one shared position
 * and set the ended flag, from which CheckWhole and Facts then judge the stream. ReadMonoPart runs
 * that whole sequence, while ReadAudioHeader stops after the opening.
 */
#include "formats/audio_reading.h"

#include <fcntl.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

#include "files/input_file.h"
#include "formats/vorbis_headers.h"

namespace korvane {

namespace {

// A block of some 256 KiB of decoded samples, whatever the channel count.
constexpr int64_t SamplesPerBlock = 32768;
// Limits blocks of few channels: stereo would get 32768 / 2 = 16384 frames and is held to 8192,
// while 8 channels get 4096.
constexpr int64_t MostFramesPerBlock = 8192;

// While it lives, standard error goes nowhere: libsndfile's MP3 decoder (libmpg123) prints its own
// warnings about damaged streams there, and the command line reports each failure in one line.
class QuietStandardError {
 public:
  QuietStandardError() {
    // Text already buffered still belongs on the real standard error, so it goes out before the
    // switch.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Redirects only when the old descriptor was saved, since otherwise it could not be put back.
    if (saved_ >= 0 && nowhere >= 0)
      dup2(nowhere, STDERR_FILENO);
    if (nowhere >= 0)
      close(nowhere);
  }
  ~QuietStandardError() {
    if (saved_ < 0)
      return;
    // Sends what was buffered meanwhile to /dev/null, before the real descriptor returns.
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

struct SoundFileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};

// A failed open leaves no handle to ask, so the error is read through the null handle, before
// another libsndfile call can replace it.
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

}  // namespace

struct AudioFileReader::State {
  // Declared before the file so that it is destroyed after it: closing the decoder is still
  // silent.
  QuietStandardError quiet;
  std::unique_ptr<SNDFILE, SoundFileCloser> file;
  SF_INFO info{};
  std::vector<double> block;
  int64_t framesPerBlock = 1;
  int64_t blockFrames = 0;
  int64_t position = 0;
  // Set once a read yields no frames, whether at the end or by an error; a merely short block does
  // not set it.
  bool ended = false;
};

int64_t LongestMeasuredFrames(int rate) {
  return static_cast<int64_t>(std::ceil(LongestMeasuredSeconds * rate));
}

// Defaulted here, where State is complete, because the unique_ptr must be able to delete it.
AudioFileReader::AudioFileReader() = default;
AudioFileReader::~AudioFileReader() = default;

AudioReadResult AudioFileReader::Open(const std::string& path, std::string& reason) {
  // The old state goes first, so its standard error is restored before the new one saves it; the
  // other order would leave /dev/null in place at the end.
  state_.reset();
  ReadFailure failure;
  // Regular files only, opened without waiting: a pipe or a device would wait for a writer or never end.
  const int descriptor = OpenInputFile(path, failure);
  if (descriptor < 0) {
    reason = "cannot be opened (" + DescribeReadFailure(failure) + ")";
    return AudioReadResult::CannotOpen;
  }
  if (!VorbisHeadersAreWhole(descriptor)) {
    // libsndfile would refuse it too, but would keep a piece of the Vorbis decoder's state each time.
    close(descriptor);
    reason = "a damaged audio file";
    return AudioReadResult::NotAudio;
  }
  auto state = std::make_unique<State>();
  // SF_TRUE passes the descriptor to libsndfile, so closing the sound file closes it too.
  state->file.reset(sf_open_fd(descriptor, SFM_READ, &state->info, SF_TRUE));
  if (!state->file)
    return DescribeRefusal(reason);
  if (state->info.channels <= 0 || state->info.samplerate <= 0) {
    reason = "a damaged audio file (no channels or no rate)";
    return AudioReadResult::NotAudio;
  }
  state->framesPerBlock = std::clamp<int64_t>(SamplesPerBlock / state->info.channels, 1, MostFramesPerBlock);
  state->block.resize(static_cast<std::size_t>(state->framesPerBlock * state->info.channels));
  // Stored only after every check, so a failed Open leaves no state behind.
  state_ = std::move(state);
  return AudioReadResult::Read;
}

int AudioFileReader::Rate() const {
  return state_->info.samplerate;
}

int AudioFileReader::Channels() const {
  return state_->info.channels;
}

int64_t AudioFileReader::Position() const {
  return state_->position;
}

int64_t AudioFileReader::BlockFrames() const {
  return state_->blockFrames;
}

bool AudioFileReader::Ended() const {
  return state_->ended;
}

// Never moves backwards: an earlier frame gives false. Without a working seek, going from 0 to
// 20000 in stereo decodes and drops 8192, 8192 and 3616 frames.
bool AudioFileReader::SkipTo(int64_t frame) {
  State& state = *state_;
  if (frame <= state.position)
    return frame == state.position;
  if (state.info.seekable && sf_seek(state.file.get(), frame, SEEK_SET) == frame) {
    state.position = frame;
    return true;
  }
  while (state.position < frame) {
    const sf_count_t wanted = std::min<int64_t>(state.framesPerBlock, frame - state.position);
    const sf_count_t got = sf_readf_double(state.file.get(), state.block.data(), wanted);
    if (got <= 0) {
      state.ended = true;
      return false;
    }
    state.position += got;
  }
  return true;
}

// The returned vector keeps its full size, so only the first BlockFrames() × channels samples are
// fresh; after the end that count is 0.
const std::vector<double>& AudioFileReader::NextBlock() {
  State& state = *state_;
  state.blockFrames = 0;
  if (!state.ended) {
    const sf_count_t got = sf_readf_double(state.file.get(), state.block.data(), state.framesPerBlock);
    state.blockFrames = std::max<sf_count_t>(got, 0);
    state.ended = got <= 0;
    state.position += state.blockFrames;
  }
  return state.block;
}

AudioReadResult AudioFileReader::CheckWhole(std::string& reason) const {
  const State& state = *state_;
  // An Ogg stream whose last page is gone has no length libsndfile can find; other decoders stop short
  // of the length their header gave.
  if (state.info.frames == SF_COUNT_MAX) {
    reason = "truncated: the end of its stream is missing";
    return AudioReadResult::Truncated;
  }
  // A reading stopped on purpose has not ended, so its position is not held against the announced
  // length. One that ended at frame 60000 of 100000 is truncated.
  const bool endedEarly = state.ended && state.position < state.info.frames;
  if (sf_error(state.file.get()) != SF_ERR_NO_ERROR || endedEarly) {
    reason = "truncated or damaged: it ends after " + std::to_string(state.position) + " of its " +
             std::to_string(state.info.frames) + " frames";
    return AudioReadResult::Truncated;
  }
  return AudioReadResult::Read;
}

AudioFileFacts AudioFileReader::Facts() const {
  const State& state = *state_;
  return AudioFileFacts{state.info.samplerate, state.info.channels,
                        state.ended ? state.position : state.info.frames};
}

AudioReadResult ReadMonoPart(const std::string& path, int64_t firstFrame, int64_t keptFrames,
                             std::vector<double>& mono, AudioFileFacts& facts, std::string& reason) {
  mono.clear();
  facts = AudioFileFacts{};
  AudioReadResult result = AudioReadResult::Read;
  try {
    AudioFileReader reader;
    result = reader.Open(path, reason);
    if (result != AudioReadResult::Read)
      return result;
    const std::size_t channels = static_cast<std::size_t>(reader.Channels());
    result = reader.CheckWhole(reason);  // a stream whose end is missing, before anything is decoded
    if (result != AudioReadResult::Read)
      return result;
    // Compares by subtraction because the sum could overflow: a huge keptFrames means up to the
    // stream's end.
    const int64_t end = keptFrames > std::numeric_limits<int64_t>::max() - firstFrame
                            ? std::numeric_limits<int64_t>::max()
                            : firstFrame + keptFrames;
    if (reader.SkipTo(firstFrame)) {
      reader.ReadUntil(end, [&](const double* frames, std::size_t count) {
        for (std::size_t frame = 0; frame < count; ++frame) {
          // A plain sum, not a mean: 0.5 and 0.75 give 1.25, beyond full scale.
          double sum = 0.0;
          for (std::size_t channel = 0; channel < channels; ++channel)
            sum += frames[frame * channels + channel];
          mono.push_back(sum);
        }
        return true;
      });
    }
    facts = reader.Facts();
    // Checked again, since damage inside the stream shows only while decoding.
    result = reader.CheckWhole(reason);
  } catch (const std::bad_alloc&) {
    reason = "out of memory";
    result = AudioReadResult::OutOfMemory;
  }
  // Drops the frames decoded before a failure, so a caller never gets a partial result.
  if (result != AudioReadResult::Read)
    mono.clear();
  return result;
}

AudioReadResult ReadAudioHeader(const std::string& path, AudioFileFacts& facts, std::string& reason) {
  facts = AudioFileFacts{};
  AudioFileReader reader;
  const AudioReadResult result = reader.Open(path, reason);
  if (result != AudioReadResult::Read)
    return result;
  facts = reader.Facts();  // nothing decoded yet: the length the header announces
  return result;
}

}  // namespace korvane
