// A true-peak limiter for the export: the level between samples is found on the signal oversampled
// four times (libsoxr), and the gain comes down ahead of each peak (lookahead) and recovers after it,
// so that a sound lifted to a loudness target keeps its true peak under the ceiling without a click.
#pragma once

#include <string>

#include "formats/audio_signal.h"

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

}  // namespace korvane
