/*
 * Measures a sound's loudness, peaks and spectral centroid in one pass, from memory or from a
 * file. SoundAnalyser passes each block to the loudness meter with its channels intact and to the
 * centroid meter as a mono sum, and its Finish gathers both results. The two entry points feed it
 * and then set the full length, which for a file can exceed the measured part.
 */
#include "formats/sound_analysis.h"

#include <new>
#include <vector>

#include "formats/loudness.h"
#include "formats/spectrum.h"

namespace korvane {

namespace {

const char* const MeterFailure = "libebur128 cannot measure this signal";

// The meters of one sound, fed its frames in order.
class SoundAnalyser {
 public:
  SoundAnalyser(int rate, int channels)
      : loudness_(rate, channels),
        centroid_(rate),
        rate_(rate),
        channels_(static_cast<std::size_t>(channels)) {}

  bool Add(const double* frames, std::size_t count) {
    // Zeroed for each block because the channels are added onto it; the sum is not divided by the
    // channel count, so two channels at 0.5 give 1.0.
    mono_.assign(count, 0.0);
    for (std::size_t frame = 0; frame < count; ++frame) {
      for (std::size_t channel = 0; channel < channels_; ++channel)
        mono_[frame] += frames[frame * channels_ + channel];
    }
    centroid_.Add(mono_.data(), count);
    measured_ += static_cast<int64_t>(count);
    return loudness_.Add(frames, count);
  }

  bool Finish(SoundFigures& figures) {
    LoudnessFigures loudness;
    if (!loudness_.Finish(loudness))
      return false;
    figures.rate = rate_;
    figures.channels = static_cast<int>(channels_);
    figures.measuredFrames = measured_;
    figures.measuredSeconds = static_cast<double>(measured_) / rate_;
    figures.samplePeakDbfs = loudness.samplePeakDbfs;
    figures.truePeakDbtp = loudness.truePeakDbtp;
    figures.integratedLufs = loudness.integratedLufs;
    figures.maxMomentaryLufs = loudness.maxMomentaryLufs;
    figures.spectralCentroidHz = centroid_.Finish();
    return true;
  }

 private:
  LoudnessMeter loudness_;
  CentroidMeter centroid_;
  int rate_;
  std::size_t channels_;
  std::vector<double> mono_;  // the block's channels summed, frame by frame, in channel order
  int64_t measured_ = 0;
};

// Divides by figures.rate, so it must follow Finish, which fills that in.
void SetLength(SoundFigures& figures, int64_t frames) {
  figures.frames = frames;
  figures.durationSeconds = static_cast<double>(frames) / figures.rate;
}

}  // namespace

// On false, figures keeps what the caller passed in, since Finish writes to it only after the
// loudness meter has succeeded.
bool AnalyseSound(const AudioSignal& signal, SoundFigures& figures, std::string& error) {
  error = MeterFailure;
  if (signal.channels <= 0 || signal.rate <= 0)
    return false;
  SoundAnalyser analyser(signal.rate, signal.channels);
  if (!analyser.Add(signal.samples.data(), signal.Frames()) || !analyser.Finish(figures))
    return false;
  SetLength(figures, figures.measuredFrames);
  error.clear();
  return true;
}

AudioReadResult AnalyseAudioFile(const std::string& path, SoundFigures& figures, std::string& reason) {
  figures = SoundFigures{};
  try {
    AudioFileReader reader;
    AudioReadResult result = reader.Open(path, reason);
    if (result != AudioReadResult::Read)
      return result;
    SoundAnalyser analyser(reader.Rate(), reader.Channels());
    // A stream whose end is missing is refused before anything of it is decoded.
    result = reader.CheckWhole(reason);
    if (result != AudioReadResult::Read)
      return result;
    const int64_t longest = LongestMeasuredFrames(reader.Rate());
    const bool measured = reader.ReadUntil(
        longest, [&](const double* frames, std::size_t count) { return analyser.Add(frames, count); });
    if (!measured) {
      reason = MeterFailure;
      return AudioReadResult::NotAudio;
    }
    // This second check covers what decoding has revealed, and comes before Finish so that a
    // refused file leaves figures at their defaults.
    result = reader.CheckWhole(reason);
    if (result != AudioReadResult::Read)
      return result;
    if (!analyser.Finish(figures)) {
      reason = MeterFailure;
      return AudioReadResult::NotAudio;
    }
    // The length comes from the reader, not from the count of measured frames, because decoding
    // may stop at the limit.
    SetLength(figures, reader.Facts().frames);
    return AudioReadResult::Read;
  } catch (const std::bad_alloc&) {
    reason = "out of memory";
    return AudioReadResult::OutOfMemory;
  }
}

}  // namespace korvane
