// The export options of `korvane render`: format, rate, depth, channels, level and trim.
#pragma once

#include <string>

#include "formats/sound_export.h"

namespace korvane {

struct RenderOptions {
  ExportSettings settings;
  bool formatGiven = false;
  bool rateGiven = false;
  bool depthGiven = false;
  bool limitGiven = false;
  bool verbose = false;  // one line per written file on standard output
};

enum class OptionRead {
  NotExportOption,  // the argument is none of these options
  Read,             // read; index now names its last argument
  Bad,              // an export option with a missing or wrong value: problem says what
};

// Reads the export option at argv[index] ("--rate 48000" or "--rate=48000").
OptionRead ReadExportOption(int argc, char** argv, int& index, RenderOptions& options, std::string& problem);

// Completes the options once every argument is read: the format from the output's extension when no
// --format was given (an extension that names no format is an error; a name without one is a WAV),
// Opus at 48 kHz unless a rate was given, and the checks between options. False with the problem.
bool FinishExportOptions(RenderOptions& options, const std::string* output, std::string& problem);

// Whether a render with these options needs the formats' table (cli/formats.h): every export but the
// editor's, and --verbose, whose line gives the written sound's gain, loudness and true peak. The one
// answer for asking the table before the work and for using it in the work.
bool RenderNeedsFormats(const RenderOptions& options);

// Where a render of `stem` goes without -o: the stem and the format's extension.
std::string ExportPathOf(const std::string& stem, const ExportSettings& settings);

// The export options' part of `korvane render --help`.
extern const char* const ExportOptionsHelp;

}  // namespace korvane
