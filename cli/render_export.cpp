/*
 * Turns one rendered sound into a file and the result into an exit status. WriteRenderedSound has
 * two routes: the editor's own WAV goes through WriteEditorExport, while other formats and
 * settings are shaped by prepareExport, encoded in memory and written by WriteOutputFile.
 * Formats() is used only when RenderNeedsFormats asks for it, the same test by which
 * RunRenderCommand loads the library beforehand. Problems and notes go to standard error, the line
 * about a written file to standard output.
 */
#include "cli/render_export.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "cli/command_line.h"
#include "cli/formats.h"
#include "document/wav_export.h"
#include "files/file_names.h"
#include "files/output_file.h"

namespace korvane {

namespace {

void Report(const std::string& file, const std::string& reason) {
  std::fprintf(stderr, "korvane: %s: %s\n", NameForMessage(file).c_str(), reason.c_str());
}

int ReportUnwritable(const std::string& target, const WriteResult& written) {
  Report(target, DescribeWriteFailure(written));
  return ExitBadInput;
}

// Silence has a status of its own, so a caller can tell it from a failure.
int ReportSilent(const std::string& input) {
  Report(input, "the sound is silent; no file written");
  return ExitSilent;
}

int WriteEditorExport(const std::string& input, const RenderedSound& sound, const std::string& target,
                      const OutputOptions& writing) {
  WriteResult written;
  switch (WriteWav(target, BuildWavHeader(), sound.output.data(), writing, written)) {
    case ExportResult::Written:
      return ExitSuccess;
    case ExportResult::Silent:
      return ReportSilent(input);
    case ExportResult::CannotWrite:
      return ReportUnwritable(target, written);
  }
  // Reached only when none of the cases above matched; such a result counts as a failure.
  return ExitBadInput;
}

// A note and not an error: the file is already written by then, and the status stays ExitSuccess.
// For a target of -9 it may read "reaches -11.2 LUFS, not -9.0".
void NoteLimitedLoudness(const std::string& input, const ExportSettings& settings,
                         const ExportOutcome& outcome) {
  // snprintf cuts a longer text off at 199 characters instead of writing past the end.
  char note[200];
  if (settings.limit)
    std::snprintf(note, sizeof note, "reaches %.1f LUFS, not %.1f, even with the limiter at %.1f dBTP",
                  outcome.reached.integratedLufs, settings.target, settings.truePeakLimit);
  else
    std::snprintf(note, sizeof note,
                  "reaches %.1f LUFS, not %.1f: more gain would lift the true peak above %.1f dBTP",
                  outcome.reached.integratedLufs, settings.target, settings.truePeakLimit);
  Report(input, note);
}

void PrintWritten(const std::string& input, const std::string& target, const AudioSignal& signal,
                  const ExportSettings& settings, const ExportOutcome& outcome) {
  // The gain is printed with its sign, +3.00 as well as -1.50.
  std::printf("%s -> %s: %s, %d Hz, %d channel%s, %.3f s, gain %+.2f dB, %.1f LUFS, true peak %.2f dBTP",
              NameForMessage(input).c_str(), NameForMessage(target).c_str(), FormatName(settings.format),
              signal.rate, signal.channels, signal.channels == 1 ? "" : "s", signal.Seconds(), outcome.gainDb,
              outcome.reached.integratedLufs, outcome.reached.truePeakDbtp);
  if (settings.limit)
    std::printf(", limiter %.2f dB", outcome.limiterReductionDb);
  std::printf("\n");
}

}  // namespace

int WriteRenderedSound(const std::string& input, const RenderedSound& sound, const RenderOptions& options,
                       const std::string& target, const OutputOptions& writing) {
  const ExportSettings& settings = options.settings;
  if (!RenderNeedsFormats(options))
    return WriteEditorExport(input, sound, target, writing);

  AudioSignal signal;
  ExportOutcome outcome;
  std::string error;
  // Only Ready goes on; the other results end here, before anything is written.
  switch (Formats().prepareExport(sound.output.data(), sound.unrounded.data(), settings, signal, outcome,
                                  error)) {
    case ExportStatus::Ready:
      break;
    case ExportStatus::Silent:
      return ReportSilent(input);
    case ExportStatus::TooQuiet:
      Report(input, "too quiet to measure for --normalize: nothing to scale from; no file written");
      return ExitBadInput;
    case ExportStatus::Failed:
      Report(input, error);
      return ExitBadInput;
  }
  // The file itself still comes from WriteEditorExport, so it is the same as on the route without
  // the formats library. The prepared signal and outcome serve the printed line alone, which
  // appears only if the write succeeded.
  if (IsEditorExport(settings)) {
    const int status = WriteEditorExport(input, sound, target, writing);
    if (status == ExitSuccess)
      PrintWritten(input, target, signal, settings, outcome);
    return status;
  }

  std::vector<uint8_t> bytes;
  // The whole file is encoded before the target is touched, so a failed encoding leaves whatever
  // stands there as it was.
  if (!Formats().encodeAudio(signal, settings.format, settings.depth, bytes, error)) {
    Report(target, error);
    return ExitBadInput;
  }
  const WriteResult written = WriteOutputFile(target, bytes, writing);
  if (!written)
    return ReportUnwritable(target, written);
  // Printed with or without --verbose, since the file then misses the loudness that was asked for.
  if (outcome.limited)
    NoteLimitedLoudness(input, settings, outcome);
  if (options.verbose)
    PrintWritten(input, target, signal, settings, outcome);
  return ExitSuccess;
}

}  // namespace korvane
