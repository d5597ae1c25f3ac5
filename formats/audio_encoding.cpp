/*
 * Turns a signal of real samples into the bytes of an encoded audio file held in memory.
 * EncodeAudio picks a container and a subtype, asks libsndfile whether it can write them, opens a
 * virtual file over the caller's byte vector and feeds it through WriteSamples, which converts one
 * block at a time. Closing the file is part of the encoding, because libsndfile may still write
 * then, so its result is checked too.
 */
#include "formats/audio_encoding.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "formats/memory_sound_file.h"

namespace korvane {

namespace {

constexpr double Pcm24FullScale = 8388608;  // 2^23
// Counted in frames, so that a full block holds whole frames for any channel count, as
// libsndfile's write calls require.
constexpr std::size_t FramesPerWrite = 8192;

struct FormatEntry {
  AudioFormat format;
  int container;
};

// Ogg and Opus share one container; SubtypeOf tells them apart.
const FormatEntry Formats[] = {
    {AudioFormat::Wav, SF_FORMAT_WAV},  {AudioFormat::Flac, SF_FORMAT_FLAC},
    {AudioFormat::Ogg, SF_FORMAT_OGG},  {AudioFormat::Opus, SF_FORMAT_OGG},
    {AudioFormat::Mp3, SF_FORMAT_MPEG},
};

// The lossy formats fix their codec whatever the depth is; WAV and FLAC go on to the second
// switch.
int SubtypeOf(AudioFormat format, SampleDepth depth) {
  switch (format) {
    case AudioFormat::Ogg:
      return SF_FORMAT_VORBIS;
    case AudioFormat::Opus:
      return SF_FORMAT_OPUS;
    case AudioFormat::Mp3:
      return SF_FORMAT_MPEG_LAYER_III;
    default:
      break;
  }
  switch (depth) {
    case SampleDepth::Pcm24:
      return SF_FORMAT_PCM_24;
    case SampleDepth::Float32:
      return SF_FORMAT_FLOAT;
    default:
      return SF_FORMAT_PCM_16;
  }
}

struct SoundFileCloser {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFile = std::unique_ptr<SNDFILE, SoundFileCloser>;

int16_t ToPcm16(double sample) {
  // Full scale has no positive 16-bit value: 1.0 becomes 32768 and is limited to 32767, while -1.0
  // fits as -32768. The limit comes before the cast, since casting a double outside the integer's
  // range is undefined.
  const double step = std::nearbyint(sample * SixteenBitFullScale);
  return static_cast<int16_t>(std::clamp(step, -SixteenBitFullScale, SixteenBitFullScale - 1));
}

// libsndfile takes 24-bit samples in the top three bytes of an int.
int ToPcm24(double sample) {
  const double step = std::nearbyint(sample * Pcm24FullScale);
  // The factor 256 moves the value into the top three bytes: 0.5 becomes 4194304, then 1073741824.
  return static_cast<int>(std::clamp(step, -Pcm24FullScale, Pcm24FullScale - 1)) * 256;
}

// Writes the samples block by block in the type the depth keeps exactly.
bool WriteSamples(SNDFILE* file, const AudioSignal& signal, SampleDepth depth) {
  const std::size_t channels = static_cast<std::size_t>(signal.channels);
  const std::size_t total = signal.samples.size();
  std::vector<int16_t> shorts;
  std::vector<int> ints;
  std::vector<float> floats;
  for (std::size_t at = 0; at < total; at += FramesPerWrite * channels) {
    const std::size_t count = std::min(FramesPerWrite * channels, total - at);
    const double* block = signal.samples.data() + at;
    sf_count_t written = 0;
    if (depth == SampleDepth::Pcm16) {
      shorts.resize(count);
      std::transform(block, block + count, shorts.begin(), ToPcm16);
      written = sf_write_short(file, shorts.data(), static_cast<sf_count_t>(count));
    } else if (depth == SampleDepth::Pcm24) {
      ints.resize(count);
      std::transform(block, block + count, ints.begin(), ToPcm24);
      written = sf_write_int(file, ints.data(), static_cast<sf_count_t>(count));
    } else {
      // Float32 and Lossy both come here, so a lossy codec gets samples that were not rounded to
      // integer steps.
      floats.resize(count);
      std::transform(block, block + count, floats.begin(), [](double x) { return static_cast<float>(x); });
      written = sf_write_float(file, floats.data(), static_cast<sf_count_t>(count));
    }
    if (written != static_cast<sf_count_t>(count))
      return false;
  }
  return true;
}

}  // namespace

bool EncodeAudio(const AudioSignal& signal, AudioFormat format, SampleDepth depth,
                 std::vector<uint8_t>& bytes, std::string& error) {
  bytes.clear();
  int container = SF_FORMAT_WAV;
  for (const FormatEntry& entry : Formats) {
    if (entry.format == format)
      container = entry.container;
  }
  SF_INFO info{};
  info.samplerate = signal.rate;
  info.channels = signal.channels;
  info.format = container | SubtypeOf(format, depth);
  if (!sf_format_check(&info)) {
    error = std::string("libsndfile cannot write ") + FormatName(format) +
            " in this depth, rate or channel count";
    return false;
  }
  MemorySoundFile memory(bytes);
  // Declared after `memory`, so an early return closes the file while the bytes it may still write
  // to are reachable.
  SoundFile file(sf_open_virtual(memory.Interface(), SFM_WRITE, &info, &memory));
  if (!file) {
    error = std::string("libsndfile: ") + sf_strerror(nullptr);
    return false;
  }
  // A plain file that every reader takes: no PEAK chunk beside float samples.
  sf_command(file.get(), SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
  if (!WriteSamples(file.get(), signal, depth)) {
    error = std::string("libsndfile: ") + sf_strerror(file.get());
    return false;
  }
  // release() gives up the handle first, so that SoundFileCloser does not close it a second time.
  if (sf_close(file.release()) != 0) {
    error = "libsndfile could not finish the file";
    return false;
  }
  return true;
}

}  // namespace korvane
