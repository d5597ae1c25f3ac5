/*
 * Measures sound files and prints their figures as text or as one JSON array. RunInfoCommand goes
 * through the files in the order given; MeasureFile fills a SoundFigures for one of them, by
 * rendering a parameter file or by reading an audio file block by block, and PrintText or
 * PrintJson shows it. Both printers format levels through Figure, which gives words for values
 * that are not finite. A file that fails is reported on standard error and the rest are still
 * measured.
 */
#include "cli/info_command.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/formats.h"
#include "cli/json_text.h"
#include "cli/option_parser.h"
#include "cli/sound_source.h"
#include "files/file_names.h"

namespace korvane {

namespace {

enum InfoOption { Json };

constexpr Option InfoOptions[] = {
    {.id = Json,
     .longName = "--json",
     .help = "print one array with an object per file; a level with nothing to measure is null"},
};

constexpr OptionGroup InfoGroups[] = {{"", InfoOptions}};

// The layout of the description follows the labels and units that PrintText prints, so a change to
// one belongs in the other.
constexpr CommandLine InfoTable{
    .name = "info",
    .summary = "duration, peaks, loudness, spectral centroid",
    .operands = {.name = "FILE.krva|AUDIO",
                 .least = 1,
                 .most = -1,
                 .completes = Completion::SoundFiles,
                 .whenMissing = "no file given"},
    .groups = InfoGroups,
    .description =
        "Prints what each sound measures: a parameter file as `korvane render` writes it by default "
        "(trimmed, 16-bit, 44100 Hz mono), an audio file (WAV, FLAC, Ogg, Opus, MP3, AIFF ...) as it is.\n"
        "  duration             seconds, and frames at the file's rate\n"
        "  sample peak          the largest sample, dBFS\n"
        "  true peak            the largest level between samples too (4x oversampled), dBTP\n"
        "  integrated           loudness after EBU R128, LUFS; a sound shorter than the 400 ms window is\n"
        "                       measured as if silence followed it to 400 ms\n"
        "  max momentary        the loudest 400 ms window, taken every 100 ms, LUFS\n"
        "  spectral centroid    the power-weighted mean frequency of its spectrum, Hz\n"
        "An audio file is read block by block and measured over at most its first 10 minutes: for a longer "
        "one a line \"measured\" says so, and its duration is the one its header gives.",
};

// NaN stands for a level with nothing to measure and prints as "none"; an infinite level keeps its
// sign. The format must take exactly one double: -3.14159 with "%.2f" gives "-3.14".
std::string Figure(double value, const char* format) {
  if (std::isnan(value))
    return "none";
  if (std::isinf(value))
    return value < 0 ? "-inf" : "inf";
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

void PrintText(const std::string& file, const SoundFigures& figures) {
  std::printf("%s\n", NameForMessage(file).c_str());
  std::printf("  duration           %.3f s (%lld frames at %d Hz, %d channel%s)\n", figures.durationSeconds,
              static_cast<long long>(figures.frames), figures.rate, figures.channels,
              figures.channels == 1 ? "" : "s");
  // The line appears only when part of the sound was left out, as with an audio file longer than
  // the 10 minutes measured.
  if (figures.measuredFrames < figures.frames)
    std::printf("  measured           the first %.3f s\n", figures.measuredSeconds);
  std::printf("  sample peak        %s dBFS\n", Figure(figures.samplePeakDbfs, "%.2f").c_str());
  std::printf("  true peak          %s dBTP\n", Figure(figures.truePeakDbtp, "%.2f").c_str());
  std::printf("  integrated         %s LUFS\n", Figure(figures.integratedLufs, "%.1f").c_str());
  std::printf("  max momentary      %s LUFS\n", Figure(figures.maxMomentaryLufs, "%.1f").c_str());
  std::printf("  spectral centroid  %s Hz\n", Figure(figures.spectralCentroidHz, "%.0f").c_str());
}

std::string JsonNumber(double value, const char* format) {
  // JSON has no NaN or infinity, so both become null and the words from Figure never reach the
  // array.
  return std::isfinite(value) ? Figure(value, format) : "null";
}

// The comma is written before an object and not after it, since at this point it is unknown
// whether another file will succeed.
void PrintJson(const std::string& file, const SoundFigures& figures, bool first) {
  std::printf(
      "%s\n  {\"file\": %s, \"duration_seconds\": %s, \"frames\": %lld, \"sample_rate\": %d, "
      "\"channels\": %d,\n   \"measured_seconds\": %s, \"sample_peak_dbfs\": %s, \"true_peak_dbtp\": %s, "
      "\"integrated_lufs\": %s, "
      "\"max_momentary_lufs\": %s, \"spectral_centroid_hz\": %s}",
      first ? "" : ",", JsonString(file).c_str(), JsonNumber(figures.durationSeconds, "%.6f").c_str(),
      static_cast<long long>(figures.frames), figures.rate, figures.channels,
      JsonNumber(figures.measuredSeconds, "%.6f").c_str(), JsonNumber(figures.samplePeakDbfs, "%.3f").c_str(),
      JsonNumber(figures.truePeakDbtp, "%.3f").c_str(), JsonNumber(figures.integratedLufs, "%.2f").c_str(),
      JsonNumber(figures.maxMomentaryLufs, "%.2f").c_str(),
      JsonNumber(figures.spectralCentroidHz, "%.1f").c_str());
}

// A parameter file as it renders; an audio file as it is, block by block.
bool MeasureFile(const std::string& file, SoundFigures& figures, std::string& reason) {
  // The name alone decides: what is not named as a parameter file is read as audio, without being
  // rendered.
  if (!IsParameterFileName(file))
    return Formats().analyseAudioFile(file, figures, reason) == AudioReadResult::Read;
  AudioSignal signal;
  std::string stem;
  // The analysis runs only if the render worked, and `reason` comes from whichever of the two
  // failed.
  return RenderSoundSource(file, true, signal, stem, reason) &&
         Formats().analyseSound(signal, figures, reason);
}

}  // namespace

const CommandLine& InfoCommandLine() {
  return InfoTable;
}

int RunInfoCommand(int argc, char** argv) {
  bool json = false;
  ParsedArguments parsed;
  // The callback does not look at which option it got, which holds while --json is the table's
  // single entry; a second option needs a test of its id.
  if (const auto stop = ReadArguments(InfoTable, argc, argv, parsed, [&](const GivenOption&, std::string&) {
        json = true;  // --json, the one option
        return true;
      }))
    return *stop;
  // Asked before the opening bracket is printed, so that a missing library leaves standard output
  // empty and not half an array.
  if (!RequireFormats())
    return ExitBadInput;

  bool anyFailed = false, printedAny = false;
  if (json)
    std::printf("[");
  for (const std::string& file : parsed.operands) {
    AudioSignal signal;
    SoundFigures figures;
    std::string reason;
    if (!MeasureFile(file, figures, reason)) {
      std::fprintf(stderr, "korvane: %s: %s\n", NameForMessage(file).c_str(), reason.c_str());
      // Remembered for the exit status while the loop goes on to the next file.
      anyFailed = true;
      continue;
    }
    // "First" means the first object printed, not the first file: if a.wav fails and b.wav
    // succeeds, b's object gets no comma before it.
    if (json)
      PrintJson(file, figures, !printedAny);
    else
      PrintText(file, figures);
    printedAny = true;
  }
  // With no object printed the array closes on the same line as [], which is still valid JSON.
  if (json)
    std::printf("%s]\n", printedAny ? "\n" : "");
  // One failure is enough for status 2, even when figures for other files were printed.
  return anyFailed ? ExitBadInput : ExitSuccess;
}

}  // namespace korvane
