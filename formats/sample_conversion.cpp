/*
 * Brings a stretch of an audio file into the document as a 16-bit mono sample at 44100 Hz. Convert
 * reads the header, rejects a start past the end, decodes a window with a margin on either side,
 * resamples it, cuts the margins off and reduces it to 16 bits. ImportConvertedSample wraps it,
 * turning a failed allocation into a result, and hands the document on for storing only once the
 * samples are complete. The report is filled along the way, so a failure can leave some of its
 * figures set.
 */
#include "formats/sample_conversion.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "document/wav_import.h"
#include "formats/audio_reading.h"
#include "formats/resampling.h"

namespace korvane {

namespace {

constexpr int SampleRate = 44100;
constexpr double MixedDownPeak = 32766;       // the plain import's peak for a mixed-down pair
constexpr double FilterMarginSeconds = 0.05;  // read past the kept range, so its edges resample cleanly

// The frames to decode around the kept range, and where the range starts within them.
struct ReadWindow {
  int64_t firstFrame = 0;
  int64_t frames = 0;
  int64_t marginBefore = 0;
};

// The margin before the range shrinks when the file has less than 50 ms ahead of it, so firstFrame
// does not go below zero. At 48000 Hz a start of 1 s gives frame 48000, a margin of 2400 and
// firstFrame 45600; a start of 0.01 s gives a margin of 480 and firstFrame 0. The window may run
// past the end of the file.
ReadWindow WindowAt(double fromSeconds, int rate) {
  const int64_t start = static_cast<int64_t>(std::llround(fromSeconds * rate));
  const int64_t margin = static_cast<int64_t>(std::ceil(FilterMarginSeconds * rate));
  const int64_t kept =
      static_cast<int64_t>(std::ceil(static_cast<double>(OutputCapacity) * rate / SampleRate));
  ReadWindow window;
  window.marginBefore = std::min(start, margin);
  window.firstFrame = start - window.marginBefore;
  window.frames = window.marginBefore + kept + margin;
  return window;
}

ConversionResult ResultOf(AudioReadResult read) {
  switch (read) {
    case AudioReadResult::Read:
      return ConversionResult::Imported;
    case AudioReadResult::CannotOpen:
      return ConversionResult::CannotOpen;
    case AudioReadResult::NotAudio:
      return ConversionResult::NotAudio;
    case AudioReadResult::Truncated:
      return ConversionResult::Truncated;
    case AudioReadResult::OutOfMemory:
      return ConversionResult::OutOfMemory;
  }
  return ConversionResult::NotAudio;
}

// The stored samples: several channels scaled so the loudest reaches 32766 and truncated, as the plain
// import treats a pair; one channel rounded to the nearest step, limited to 16 bits.
std::vector<int16_t> ToSixteenBits(const std::vector<double>& mono, bool mixedDown) {
  double factor = 1;
  if (mixedDown) {
    double peak = 0;
    for (double sample : mono)
      peak = std::max(peak, std::fabs(sample));
    // A silent mix keeps factor 1 to avoid dividing by zero. With a peak of 40000 the factor is
    // 0.81915, so 10000 becomes 8191.5 and is stored as 8191; a quiet mix is scaled up in the same
    // way.
    factor = peak == 0 ? 1.0 : MixedDownPeak / peak;
  }
  std::vector<int16_t> samples(mono.size());
  for (std::size_t i = 0; i < mono.size(); ++i) {
    const double value = mixedDown ? std::trunc(mono[i] * factor) : std::nearbyint(mono[i]);
    samples[i] = static_cast<int16_t>(std::clamp(value, -32768.0, 32767.0));
  }
  return samples;
}

ConversionResult Convert(const std::string& path, double fromSeconds, std::vector<int16_t>& samples,
                         ConversionReport& report) {
  AudioFileFacts facts;
  AudioReadResult read = ReadAudioHeader(path, facts, report.reason);
  if (read != AudioReadResult::Read)
    return ResultOf(read);
  // Decided before any frame is counted, so that no start however late overflows the count.
  if (fromSeconds > 0 && !(fromSeconds * facts.rate < static_cast<double>(facts.frames))) {
    report.reason = "--from lies past the end of the recording";
    return ConversionResult::StartPastEnd;
  }
  const ReadWindow span = WindowAt(fromSeconds, facts.rate);
  const int64_t startFrame = span.firstFrame + span.marginBefore;
  // Answered from the header, before anything is decoded.
  if (fromSeconds > 0 && startFrame >= facts.frames) {
    // Rounding to a whole frame can push a start just inside the recording onto its end: with 1000
    // frames, 999.7 becomes 1000.
    report.reason = "--from lies past the end of the recording";
    return ConversionResult::StartPastEnd;
  }
  // One channel in 16-bit units: a single channel as it is, several summed as they are read.
  AudioSignal mono{facts.rate, 1, {}};
  read = ReadMonoPart(path, span.firstFrame, span.frames, mono.samples, facts, report.reason);
  if (read != AudioReadResult::Read)
    return ResultOf(read);
  for (double& sample : mono.samples)
    sample *= SixteenBitFullScale;
  report.fileSeconds = static_cast<double>(facts.frames) / facts.rate;
  // Checked again because facts went through the read as well, and the length used from here on is
  // the one it holds now.
  if (fromSeconds > 0 && startFrame >= facts.frames) {
    report.reason = "--from lies past the end of the recording";
    return ConversionResult::StartPastEnd;
  }

  AudioSignal resampled;
  if (!ResampleSignal(mono, SampleRate, resampled, report.reason))
    return ConversionResult::Failed;
  const double ratio = static_cast<double>(SampleRate) / facts.rate;
  // The margin's length at the new rate, to be skipped: 2400 frames at 48000 Hz become 2205.
  const int64_t offset = static_cast<int64_t>(std::llround(static_cast<double>(span.marginBefore) * ratio));
  const int64_t available =
      static_cast<int64_t>(std::llround(static_cast<double>(facts.frames - startFrame) * ratio));
  // Limited by what the recording holds from the start on, by the sample's capacity and by what
  // the resampler delivered after the margin.
  const int64_t kept = std::clamp<int64_t>(std::min<int64_t>(available, OutputCapacity), 0,
                                           static_cast<int64_t>(resampled.samples.size()) - offset);
  const auto begin = resampled.samples.begin() + static_cast<std::ptrdiff_t>(offset);
  samples = ToSixteenBits(std::vector<double>(begin, begin + static_cast<std::ptrdiff_t>(kept)),
                          facts.channels > 1);

  report.keptFromSeconds = static_cast<double>(startFrame) / facts.rate;
  report.keptSeconds = static_cast<double>(kept) / SampleRate;
  // A recording that exactly fills the capacity does not count as cut.
  report.cut = available > OutputCapacity;
  return ConversionResult::Imported;
}

}  // namespace

ConversionResult ImportConvertedSample(SoundDocument& document, const std::string& path, double fromSeconds,
                                       ConversionReport& report) {
  report = ConversionReport{};
  // Asked before decoding, so a full document costs no work; StoreImportedSample can still report
  // the same.
  if (document.count >= MaxElements) {
    report.reason = "the composition already holds three elements";
    return ConversionResult::TableFull;
  }
  std::vector<int16_t> samples;
  ConversionResult result;
  try {
    result = Convert(path, std::max(fromSeconds, 0.0), samples, report);
  } catch (const std::bad_alloc&) {
    report.reason = "out of memory";
    result = ConversionResult::OutOfMemory;
  }
  if (result != ConversionResult::Imported)
    return result;
  switch (StoreImportedSample(document, samples)) {
    case ImportResult::Imported:
      return ConversionResult::Imported;
    case ImportResult::TableFull:
      report.reason = "the composition already holds three elements";
      return ConversionResult::TableFull;
    default:
      report.reason = "out of memory";
      return ConversionResult::OutOfMemory;
  }
}

}  // namespace korvane
