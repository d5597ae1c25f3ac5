#include "match/recording.h"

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
  AudioSignal signal;
  read = ReadAudioFile(path, 0, static_cast<int64_t>(LongestRecordingSeconds * facts.rate + 1), signal, facts,
                       reason);
  if (read != AudioReadResult::Read) {
    problem = Refusal(read, reason);
    return false;
  }
  const AudioSignal mono{signal.rate, 1, SumOfChannels(signal)};
  AudioSignal resampled;
  if (!ResampleSignal(mono, MatchRate, resampled, reason)) {
    problem = "cannot be resampled (" + reason + ")";
    return false;
  }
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

}  // namespace korvane
