// The converting import: any file libsndfile reads (WAV of every depth and header, AIFF, FLAC, Ogg
// Vorbis, Opus, MP3), any channel count and rate, made into a sample element as the plain WAV import
// makes one.
#pragma once

#include <string>

#include "document/sound_document.h"

namespace korvane {

enum class ConversionResult {
  Imported,
  TableFull,     // three elements already
  CannotOpen,    // not opened, or no regular file
  NotAudio,      // libsndfile reads no audio in it, or finds it damaged
  Truncated,     // the stream ends before its announced length, or its end is missing
  StartPastEnd,  // the asked start lies at or after the end of the recording
  Failed,        // libsoxr failed
  OutOfMemory,
};

struct ConversionReport {
  std::string reason;      // a few words for every result but Imported
  double fileSeconds = 0;  // the whole recording
  double keptFromSeconds = 0;
  double keptSeconds = 0;
  bool cut = false;  // the recording goes on past what was kept
};

// Reads the file, mixes its channels (one channel stays as it is; more are summed and scaled so that
// their loudest frame reaches the plain import's peak of 32766), resamples it to 44100 Hz with libsoxr
// at its very high quality and keeps at most two seconds from fromSeconds on. Every result but Imported
// leaves the document as it was.
ConversionResult ImportConvertedSample(SoundDocument& document, const std::string& path, double fromSeconds,
                                       ConversionReport& report);

}  // namespace korvane
