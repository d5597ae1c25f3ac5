// The export of a rendered sound in the form a game pipeline asks for: format, rate, depth, channels
// and level. The editor's export (16-bit 44.1 kHz mono WAV, trimmed, as mixed) is one case of it.
#pragma once

#include <cstdint>
#include <string>

#include "formats/audio_encoding.h"
#include "formats/audio_signal.h"
#include "formats/loudness.h"

namespace korvane {

constexpr int RenderRate = 44100;
constexpr int LowestExportRate = 8000;
constexpr int HighestExportRate = 192000;
constexpr double DefaultTruePeakLimit = -1.0;  // dBTP: the ceiling of loudness normalisation

enum class Normalisation { None, SamplePeak, TruePeak, Loudness };

struct ExportSettings {
  AudioFormat format = AudioFormat::Wav;
  int rate = RenderRate;
  SampleDepth depth = SampleDepth::Pcm16;
  int channels = 1;
  Normalisation normalisation = Normalisation::None;
  double target = 0;  // dBFS for the sample peak, dBTP for the true peak, LUFS for loudness
  double truePeakLimit = DefaultTruePeakLimit;  // loudness normalisation never lifts the true peak above it
  bool trim = true;                             // off: the whole two seconds
  // After the gain, a true-peak limiter holds the true peak at truePeakLimit; loudness normalisation
  // then reaches its target instead of stopping at the true-peak headroom.
  bool limit = false;
};

// Exactly the editor's export: its bytes come from the editor's own writer.
bool IsEditorExport(const ExportSettings& settings);
// Whether the export is made from the samples before their rounding to 16 bits.
bool UsesUnroundedSamples(const ExportSettings& settings);

struct ExportOutcome {
  double gainDb = 0;
  // Loudness normalisation stopped short of its target because more gain would have lifted the true
  // peak above the limit.
  // With the limiter: the target was not reached within half a loudness unit.
  bool limited = false;
  double limiterReductionDb = 0;  // the most the limiter took off anywhere, ≤ 0 (0 without it)
  LoudnessFigures reached;        // of the signal handed to the encoder
};

enum class ExportStatus {
  Ready,
  Silent,    // nothing to write: the 16-bit output is all zeros
  TooQuiet,  // normalisation has no level to start from (no peak, or nothing above the loudness gate)
  Failed,    // a library failed; the reason says which
};

// The signal to encode, from the render's 16-bit output and the knee's values before their rounding
// (OutputCapacity samples each). The kept range is the editor's trim (or all of it). Samples stay the
// editor's 16-bit values unless the depth, rate or level asks for more: then they come from the values
// before rounding, resampled with libsoxr, spread to the channels, and scaled by one gain measured on
// exactly that signal.
ExportStatus PrepareExport(const int16_t* output, const double* unrounded, const ExportSettings& settings,
                           AudioSignal& signal, ExportOutcome& outcome, std::string& error);

}  // namespace korvane
