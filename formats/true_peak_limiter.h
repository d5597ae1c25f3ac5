// A true-peak limiter for the export: the level between samples is found on the signal oversampled
// four times (libsoxr), and the gain comes down ahead of each peak (lookahead) and recovers after it,
// so that a sound lifted to a loudness target keeps its true peak under the ceiling without a click.
#pragma once

#include <string>
#include <vector>

#include "formats/audio_signal.h"
#include "formats/loudness.h"

namespace korvane {

// How far ahead of a peak the gain starts to come down, and how fast it recovers afterwards (the time
// constant of its return towards unity): short enough to keep an attack's body, long enough that the
// gain does not follow the waveform.
constexpr double LimiterLookaheadSeconds = 0.0015;
constexpr double LimiterReleaseSeconds = 0.060;

struct LimiterOutcome {
  double deepestReductionDb = 0;  // the most the gain came down anywhere, ≤ 0
  double truePeakDbtp = 0;        // of the limited signal, as libebur128 measures it
};

// Limits the signal in place so that its true peak stands at most at ceilingDbtp. Every channel takes
// the same gain, so a stereo image does not move. A signal already below the ceiling is left as it is.
// False with a reason when libsoxr or libebur128 fails.
bool LimitTruePeak(AudioSignal& signal, double ceilingDbtp, LimiterOutcome& outcome, std::string& error);

// The loudest magnitude of each frame across its channels, between the samples too (on the signal
// oversampled four times). A gain scales them exactly, so a search over gains finds them once.
bool FindFramePeaks(const AudioSignal& signal, std::vector<double>& peaks, std::string& error);

// The unscaled signal times `gain`, limited as LimitTruePeak limits it, from the unscaled signal's
// FindFramePeaks; `figures` are the limited signal's, as MeasureLoudness gives them.
bool LimitScaledTruePeak(const AudioSignal& unscaled, const std::vector<double>& peaks, double gain,
                         double ceilingDbtp, AudioSignal& limited, LimiterOutcome& outcome,
                         LoudnessFigures& figures, std::string& error);

}  // namespace korvane
