// The export options of `korvane render`: format, rate, depth, channels, level and trim.
#pragma once

#include <span>
#include <string>

#include "cli/option_parser.h"
#include "formats/sound_export.h"

namespace korvane {

struct RenderOptions {
  ExportSettings settings;
  bool formatGiven = false;
  bool rateGiven = false;
  bool depthGiven = false;
  bool limitGiven = false;
  bool verbose = false;         // one line per written file on standard output
  std::string outputDirectory;  // --out-dir: every output into this folder (made if missing)
  std::string namePattern;      // --name: the outputs' names (cli/output_names.h)
};

// The export options' entries, for the table of a command that writes audio. Their ids lie between
// FirstExportOption and LastExportOption; a command's own options take others.
constexpr int FirstExportOption = 1000, LastExportOption = 1009;
std::span<const Option> ExportOptions();

inline bool IsExportOption(const GivenOption& given) {
  return given.option->id >= FirstExportOption && given.option->id <= LastExportOption;
}

// Takes the value of an export option; false with the problem.
bool TakeExportOption(const GivenOption& given, RenderOptions& options, std::string& problem);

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

// Where the output of `source` (variant 0: the source itself) goes with --out-dir and --name: into
// the folder (or beside the source), named by the pattern, with the format's extension.
std::string PlacedOutputPath(const RenderOptions& options, const std::string& source, int variant,
                             const std::string& defaultPattern);

// Makes the --out-dir folder when one was given; false with the problem.
bool MakeOutputDirectory(const RenderOptions& options, std::string& problem);

}  // namespace korvane
