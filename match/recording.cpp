/*
 * Turns an audio file into mono samples at MatchRate and decides whether a match can be made of
 * them. The length is checked from the header first, then the samples are read, resampled and
 * measured by CheckRecording. Each step that fails writes its reason as the rest of a sentence and
 * ends the reading.
 */
#include "match/recording.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "formats/audio_reading.h"
#include "formats/resampling.h"
#include "match/match.h"

namespace korvane {

namespace {

std::string Refusal(AudioReadResult result, const std::string& reason) {
  switch (result) {
    case AudioReadResult::CannotOpen:
      return "cannot be read (" + reason + ")";
    case AudioReadResult::NotAudio:
      return "is no audio that can be read (" + reason + ")";
    case AudioReadResult::Truncated:
      return "is damaged: " + reason;
    case AudioReadResult::OutOfMemory:
      return "not enough memory to read it";
    case AudioReadResult::Read:
      break;
  }
  return "";
}

// The length message uses three numbers and the sound message two; printf ignores the spare
// argument.
std::string Seconds(const char* format, double first, double second, double third = 0) {
  char text[200];
  std::snprintf(text, sizeof text, format, first, second, third);
  return text;
}

}  // namespace

bool ReadMatchRecording(const std::string& path, std::vector<double>& recording, std::string& problem) {
  AudioFileFacts facts;
  std::string reason;
  AudioReadResult read = ReadAudioHeader(path, facts, reason);
  if (read != AudioReadResult::Read) {
    problem = Refusal(read, reason);
    return false;
  }
  if (facts.rate > 0 && static_cast<double>(facts.frames) / facts.rate > LongestRecordingSeconds) {
    problem = Seconds(
        "is %.0f s long; a recording to match may last at most %.0f s, and its sound at most %.2f s",
        static_cast<double>(facts.frames) / facts.rate, LongestRecordingSeconds, LongestMatchedSeconds);
    return false;
  }
  // Asks for one frame more than the limit: at 44100 Hz that is 600 × 44100 + 1 = 26460001.
  AudioSignal mono{facts.rate, 1, {}};
  read = ReadMonoPart(path, 0, static_cast<int64_t>(LongestRecordingSeconds * facts.rate + 1), mono.samples,
                      facts, reason);
  if (read != AudioReadResult::Read) {
    problem = Refusal(read, reason);
    return false;
  }
  AudioSignal resampled;
  if (!ResampleSignal(mono, MatchRate, resampled, reason)) {
    problem = "cannot be resampled (" + reason + ")";
    return false;
  }
  // From here the caller's vector is replaced, even when the check below refuses the recording.
  recording = std::move(resampled.samples);
  double soundSeconds = 0;
  switch (CheckRecording(recording, soundSeconds)) {
    case RecordingCheck::Silent:
      problem = "is silent: there is nothing to match";
      return false;
    case RecordingCheck::TooLong:
      problem = Seconds(
          "its sound lasts %.2f s; a match holds at most %.2f s (quieter than 50 dB below the loudest does "
          "not "
          "count)",
          soundSeconds, LongestMatchedSeconds);
      return false;
    case RecordingCheck::Usable:
      break;
  }
  return true;
}

RecordingCheck CheckRecording(const std::vector<double>& recording, double& soundSeconds) {
  soundSeconds = 0;
  constexpr int Block = EnvelopeHop;
  constexpr double SpanDb = -50;
  const std::size_t blocks = recording.size() / Block + (recording.size() % Block != 0);
  std::vector<double> power(blocks);
  double loudest = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    const std::size_t end = std::min(recording.size(), (b + 1) * Block);
    double sum = 0;
    for (std::size_t i = b * Block; i < end; ++i)
      sum += recording[i] * recording[i];
    // A short last block is still divided by the full Block, as if silence filled it up.
    power[b] = sum / Block;
    loudest = std::max(loudest, power[b]);
  }
  // Below half a step of 16 bits everywhere: nothing a designer could hear.
  constexpr double QuietestPeak = 0.5 / 32768;
  double peak = 0;
  for (double sample : recording)
    peak = std::max(peak, std::fabs(sample));
  if (!(peak >= QuietestPeak) || !(loudest > 0))
    return RecordingCheck::Silent;
  std::size_t first = blocks, last = 0;
  for (std::size_t b = 0; b < blocks; ++b) {
    // -50 dB is a power ratio of 0.00001. The tiny addend keeps the logarithm finite for a block
    // of zeros, which comes out at -3000 dB. The loudest block is at 0 dB, so at least one block
    // passes and first never stays beyond last.
    if (10 * std::log10(power[b] / loudest + 1e-300) >= SpanDb) {
      first = std::min(first, b);
      last = b;
    }
  }
  // Quiet blocks between the first and last loud ones count too: blocks 10 to 19 make 10 blocks.
  soundSeconds = static_cast<double>((last - first + 1) * Block) / MatchRate;
  return soundSeconds > LongestMatchedSeconds + 1e-9 ? RecordingCheck::TooLong : RecordingCheck::Usable;
}

}  // namespace korvane
