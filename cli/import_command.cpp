/*
 * Makes a parameter file out of one audio sample, optionally added to the elements of an existing
 * file. RunImportCommand reads the arguments, refuses an output whose later render would replace
 * the sample, loads the base if there is one, imports the sample and writes the result last. The
 * document is built in memory by ImportPlain or ImportConverted, so a failure before the write
 * leaves the output as it was. Failures are reported through InputError, whose result is the exit
 * status.
 */
#include "cli/import_command.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/formats.h"
#include "cli/option_parser.h"
#include "cli/paths.h"
#include "document/parameter_file.h"
#include "document/sound_document.h"
#include "document/wav_import.h"
#include "files/file_identity.h"
#include "files/file_names.h"
#include "files/input_file.h"
#include "files/output_file.h"

namespace korvane {

namespace {

// The ids tie the table's entries to the cases in TakeImportOption; an option added to one needs
// its counterpart in the other.
enum ImportOption { Output, Into, Convert, From, Force };

constexpr Option ImportOptions[] = {
    {.id = Output,
     .shortName = 'o',
     .value = "OUT.krva",
     .help = "the parameter file to write (-o - writes it to standard output)",
     .completes = Completion::ParameterFiles,
     .repeats = Repeats::Refused,
     .whenMissing = "no output file given (-o OUT.krva)"},
    {.id = Into,
     .longName = "--into",
     .value = "BASE.krva",
     .help = "add the sample to the elements of BASE, which must hold fewer than three (BASE itself is "
             "not changed)",
     .completes = Completion::ParameterFiles,
     .repeats = Repeats::Refused},
    {.id = Convert,
     .longName = "--convert",
     .help = "read any file libsndfile reads (WAV of every depth, float and extensible headers, AIFF, "
             "FLAC, Ogg Vorbis, Opus, MP3), any rate and channel count: the channels are summed and "
             "scaled to the plain import's peak (one channel stays as it is), the rate is converted to "
             "44100 Hz with libsoxr at its very high quality"},
    {.id = From,
     .longName = "--from",
     .value = "SECONDS",
     .help = "where the two seconds a sample can hold start (with --convert), 0 ... 86400 (a day); a "
             "longer recording is cut, and a note says so",
     .within = "--convert"},
    {.id = Force,
     .longName = "--force",
     .help = "write OUT even where rendering it would write over the sample (take.wav -o take.krva)"},
};

constexpr OptionGroup ImportGroups[] = {{"", ImportOptions}};

// One operand is both the least and the most, which is what lets RunImportCommand take the first
// without a check.
constexpr CommandLine ImportTable{
    .name = "import",
    .summary = "make a parameter file holding the sample; --convert takes any audio file, resampled",
    .operands = {.name = "SAMPLE",
                 .least = 1,
                 .most = 1,
                 .completes = Completion::AudioFiles,
                 .whenMissing = "no sample given",
                 .whenTooMany = "only one sample can be imported at a time"},
    .groups = ImportGroups,
    .description =
        "Makes a parameter file whose new element is the sample, added to BASE's elements when "
        "--into is given. Without --convert the sample is a plain integer PCM WAV up to 48000 Hz, "
        "taken as the editor takes a dropped WAV (deeper samples keep their top 16 bits, the "
        "rate is changed by repeating or picking samples).",
};

struct ImportArguments {
  std::string sample;
  std::string output;
  std::string base;
  bool hasBase = false;  // without a base the sample becomes the only element
  bool force = false;    // write OUT even where its later render would replace the sample
  bool convert = false;
  double fromSeconds = 0;
};

// Prints the reason and returns the status in one go, so callers can return its result directly.
// The path is whichever file is at fault: the sample, the base or the output.
int InputError(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "korvane import: %s: %s\n", NameForMessage(path).c_str(), reason.c_str());
  return ExitBadInput;
}

// The latest start --from takes; a recording's frame count at any rate stays far from overflowing there.
constexpr double LatestStartSeconds = 86400;

// Stores one parsed option; false, with the reason in `problem`, means the value is no good.
bool TakeImportOption(const GivenOption& given, ImportArguments& arguments, std::string& problem) {
  switch (given.option->id) {
    case Output:
      arguments.output = given.value;
      break;
    case Into:
      arguments.base = given.value;
      // Kept apart from the name, so that an --into with an empty name is still treated as a base
      // and fails to load instead of being ignored.
      arguments.hasBase = true;
      break;
    case Convert:
      arguments.convert = true;
      break;
    case From:
      // Both ends are allowed, 0 and 86400. The message repeats the limit as text and must change
      // along with LatestStartSeconds.
      if (!ReadNumberWithin(given.value, arguments.fromSeconds, 0.0, LatestStartSeconds)) {
        problem = "--from takes a number of seconds from 0 to 86400";
        return false;
      }
      break;
    case Force:
      arguments.force = true;
      break;
  }
  return true;
}

std::string CannotRead(const ReadFailure& failure) {
  return "cannot be read (" + DescribeReadFailure(failure) + ")";
}

// A later `korvane render OUT.krva` writes OUT's stem + ".wav": when that is the sample, the recording
// would be replaced by its own render.
int RefuseRenderOverSample(const ImportArguments& arguments) {
  // The message is filed under the output, which is the name to change, and proposes another name
  // for it.
  return InputError(arguments.output, "its render would be written over the sample " +
                                          NameForMessage(arguments.sample) + "; use -o " +
                                          NameForMessage(SafeParameterFileName(arguments.output)) +
                                          " instead, or --force");
}

// A refusal of the plain import names the converting one when libsndfile would read the file.
int ImportPlain(SoundDocument& document, const ImportArguments& arguments) {
  // Takes the sample by the editor's own WAV import and sorts its failures by the file they
  // concern.
  ReadFailure failure;
  const ImportResult imported = ImportWav(document, arguments.sample, &failure);
  if (imported == ImportResult::Imported)
    return ExitSuccess;
  // Blames the base and not the sample, because it is the base's elements that leave no room.
  if (imported == ImportResult::TableFull)
    return InputError(arguments.base, DescribeImportResult(imported));
  if (imported == ImportResult::CannotOpen)
    return InputError(arguments.sample, CannotRead(failure));
  std::string reason = DescribeImportResult(imported);
  AudioFileFacts facts;
  std::string ignored;
  // The header is read again through the formats library to see whether --convert would help.
  // Running out of memory says nothing about the file's format, so no hint is given then.
  // RequireFormats has to come before Formats, which aborts in the executable when the library is
  // not loaded; if loading fails, the refusal is still reported, without the hint.
  if (imported != ImportResult::OutOfMemory && RequireFormats() &&
      Formats().readAudioHeader(arguments.sample, facts, ignored) == AudioReadResult::Read)
    reason += "; korvane import --convert reads it";
  return InputError(arguments.sample, reason.c_str());
}

int ImportConverted(SoundDocument& document, const ImportArguments& arguments) {
  // RequireFormats has already printed why, so nothing is added here.
  if (!RequireFormats())
    return ExitBadInput;
  ConversionReport report;
  const ConversionResult converted =
      Formats().importConvertedSample(document, arguments.sample, arguments.fromSeconds, report);
  if (converted == ConversionResult::TableFull)
    return InputError(arguments.base, report.reason.c_str());
  if (converted != ConversionResult::Imported)
    return InputError(arguments.sample, report.reason.c_str());
  // A cut is a note and not a failure: the status stays 0. It goes to standard error because -o -
  // sends the parameter file to standard output. For a 10 s recording with --from 3 it would say
  // 10.00 s long, kept the 2.00 s from 3.00 s on.
  if (report.cut) {
    std::fprintf(stderr,
                 "korvane import: %s: %.2f s long: kept the %.2f s from %.2f s on (a sample holds two "
                 "seconds; --from SECONDS picks where they start)\n",
                 NameForMessage(arguments.sample).c_str(), report.fileSeconds, report.keptSeconds,
                 report.keptFromSeconds);
  }
  return ExitSuccess;
}

}  // namespace

const CommandLine& ImportCommandLine() {
  return ImportTable;
}

int RunImportCommand(int argc, char** argv) {
  ImportArguments arguments;
  ParsedArguments parsed;
  // A result here means the command ends now, and it holds the exit status to end with.
  if (const auto stop =
          ReadArguments(ImportTable, argc, argv, parsed, [&](const GivenOption& given, std::string& problem) {
            return TakeImportOption(given, arguments, problem);
          }))
    return *stop;
  arguments.sample = parsed.operands.front();
  // The writer gets this list so that it can refuse to write over a file the command reads.
  std::vector<std::string> inputs = {arguments.sample};
  if (arguments.hasBase)
    inputs.push_back(arguments.base);
  // An output that is an input itself is refused by the writer, --force or not.
  const bool toStandardOutput = arguments.output == StandardOutputName;
  // For take.wav -o take.krva a later render writes take.wav, which is the sample. An output that
  // is itself an input skips this test, so the user gets the writer's refusal and not advice to
  // use --force, which would not help. Standard output has no name to render from.
  if (!toStandardOutput && !arguments.force && !IsOneOf(arguments.output, inputs) &&
      RenderWouldReplace(arguments.output, arguments.sample))
    return RefuseRenderOverSample(arguments);

  SoundDocument document;
  if (arguments.hasBase) {
    LoadDetail detail;
    // The base is loaded before the import because the sample is added to whatever the document
    // holds; without a base it stays new.
    const LoadResult loaded = LoadParameterFile(document, arguments.base, LoadMode::Replace, &detail);
    if (loaded == LoadResult::CannotOpen)
      return InputError(arguments.base, CannotRead(detail.Failure()));
    if (loaded != LoadResult::Loaded)
      return InputError(arguments.base, DescribeLoadResult(loaded, detail.damage));
  }

  // Both ways fill the same document and have reported their own failure by the time they return.
  const int status =
      arguments.convert ? ImportConverted(document, arguments) : ImportPlain(document, arguments);
  if (status != ExitSuccess)
    return status;

  WriteResult written;
  // The output is written only here, once the document is complete.
  if (WriteParameterFile(document, arguments.output, OutputOptions{inputs}, written) != SaveResult::Written)
    return InputError(arguments.output, DescribeWriteFailure(written));
  return ExitSuccess;
}

}  // namespace korvane
