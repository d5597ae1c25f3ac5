#include "cli/import_command.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/formats.h"
#include "cli/paths.h"
#include "document/parameter_file.h"
#include "document/sound_document.h"
#include "document/wav_import.h"
#include "files/file_identity.h"
#include "files/input_file.h"
#include "files/output_file.h"

namespace korvane {

namespace {

constexpr const char* ImportUsage =
    "usage: korvane import SAMPLE -o OUT.krva [--into BASE.krva] [--convert [--from SECONDS]] [--force]";

constexpr const char* ImportHelp =
    "Makes a parameter file whose new element is the sample, added to BASE's elements when --into is\n"
    "given. Without --convert the sample is a plain integer PCM WAV up to 48000 Hz, taken as the\n"
    "editor takes a dropped WAV (deeper samples keep their top 16 bits, the rate is changed by\n"
    "repeating or picking samples).\n"
    "  --convert        read any file libsndfile reads (WAV of every depth, float and extensible\n"
    "                   headers, AIFF, FLAC, Ogg Vorbis, Opus, MP3), any rate and channel count: the\n"
    "                   channels are summed and scaled to the plain import's peak (one channel stays as\n"
    "                   it is), the rate is converted to 44100 Hz with libsoxr at its very high quality\n"
    "  --from SECONDS   where the two seconds a sample can hold start (with --convert); a longer\n"
    "                   recording is cut, and a note says so\n"
    "  --force          write OUT even where rendering it would write over the sample\n"
    "                   (take.wav -o take.krva)\n"
    "-o - writes the parameter file to standard output.\n";

struct ImportArguments {
  std::string sample;
  std::string output;
  std::string base;
  bool hasBase = false;  // without a base the sample becomes the only element
  bool force = false;    // write OUT even where its later render would replace the sample
  bool help = false;
  bool convert = false;
  bool hasFrom = false;
  double fromSeconds = 0;
};

int UsageError(const char* reason) {
  std::fprintf(stderr, "korvane import: %s; %s\n", reason, ImportUsage);
  return ExitUsage;
}

int InputError(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "korvane import: %s: %s\n", path.c_str(), reason.c_str());
  return ExitBadInput;
}

bool ReadSeconds(const std::string& text, double& seconds) {
  const char* end = text.data() + text.size();
  const auto [stop, failure] = std::from_chars(text.data(), end, seconds);
  return failure == std::errc() && stop == end && std::isfinite(seconds) && seconds >= 0;
}

// Returns null when the arguments are complete, otherwise what is wrong with them.
const char* ParseArguments(int argc, char** argv, ImportArguments& arguments) {
  bool haveSample = false, haveOutput = false, optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool isOption = !optionsEnded && argument.size() > 1 && argument[0] == '-';
    if (isOption && argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (isOption && (argument == "--help" || argument == "-h")) {
      arguments.help = true;
      return nullptr;
    }
    if (isOption && argument == "--force") {
      arguments.force = true;
      continue;
    }
    if (isOption && (argument == "-o" || argument == "--into")) {
      if (i + 1 >= argc)
        return argument == "-o" ? "-o needs a file name" : "--into needs a file name";
      bool& given = argument == "-o" ? haveOutput : arguments.hasBase;
      if (given)
        return argument == "-o" ? "-o given twice" : "--into given twice";
      given = true;
      (argument == "-o" ? arguments.output : arguments.base) = argv[++i];
      continue;
    }
    if (isOption && argument == "--convert") {
      arguments.convert = true;
      continue;
    }
    if (isOption && argument == "--from") {
      if (i + 1 >= argc || !ReadSeconds(argv[++i], arguments.fromSeconds))
        return "--from needs a number of seconds, 0 or more";
      arguments.hasFrom = true;
      continue;
    }
    if (isOption)
      return "unknown option";
    if (haveSample)
      return "only one sample can be imported at a time";
    arguments.sample = argument;
    haveSample = true;
  }
  if (!haveSample)
    return "no sample given";
  if (!haveOutput)
    return "no output file given (-o OUT.krva)";
  if (arguments.hasFrom && !arguments.convert)
    return "--from goes with --convert";
  return nullptr;
}

std::string CannotRead(const ReadFailure& failure) {
  return "cannot be read (" + DescribeReadFailure(failure) + ")";
}

// A later `korvane render OUT.krva` writes OUT's stem + ".wav": when that is the sample, the recording
// would be replaced by its own render.
int RefuseRenderOverSample(const ImportArguments& arguments) {
  return InputError(arguments.output, "its render would be written over the sample " + arguments.sample +
                                          "; use -o " + SafeParameterFileName(arguments.output) +
                                          " instead, or --force");
}

// A refusal of the plain import names the converting one when libsndfile would read the file.
int ImportPlain(SoundDocument& document, const ImportArguments& arguments) {
  ReadFailure failure;
  const ImportResult imported = ImportWav(document, arguments.sample, &failure);
  if (imported == ImportResult::Imported)
    return ExitSuccess;
  if (imported == ImportResult::TableFull)
    return InputError(arguments.base, DescribeImportResult(imported));
  if (imported == ImportResult::CannotOpen)
    return InputError(arguments.sample, CannotRead(failure));
  std::string reason = DescribeImportResult(imported);
  AudioFileFacts facts;
  std::string ignored;
  if (imported != ImportResult::OutOfMemory && RequireFormats() &&
      Formats().readAudioHeader(arguments.sample, facts, ignored) == AudioReadResult::Read)
    reason += "; korvane import --convert reads it";
  return InputError(arguments.sample, reason.c_str());
}

int ImportConverted(SoundDocument& document, const ImportArguments& arguments) {
  if (!RequireFormats())
    return ExitBadInput;
  ConversionReport report;
  const ConversionResult converted =
      Formats().importConvertedSample(document, arguments.sample, arguments.fromSeconds, report);
  if (converted == ConversionResult::TableFull)
    return InputError(arguments.base, report.reason.c_str());
  if (converted != ConversionResult::Imported)
    return InputError(arguments.sample, report.reason.c_str());
  if (report.cut) {
    std::fprintf(stderr,
                 "korvane import: %s: %.2f s long: kept the %.2f s from %.2f s on (a sample holds two "
                 "seconds; --from SECONDS picks where they start)\n",
                 arguments.sample.c_str(), report.fileSeconds, report.keptSeconds, report.keptFromSeconds);
  }
  return ExitSuccess;
}

}  // namespace

int RunImportCommand(int argc, char** argv) {
  ImportArguments arguments;
  if (const char* problem = ParseArguments(argc, argv, arguments))
    return UsageError(problem);
  if (arguments.help) {
    std::printf("%s\n%s", ImportUsage, ImportHelp);
    return ExitSuccess;
  }
  std::vector<std::string> inputs = {arguments.sample};
  if (arguments.hasBase)
    inputs.push_back(arguments.base);
  // An output that is an input itself is refused by the writer, --force or not.
  const bool toStandardOutput = arguments.output == StandardOutputName;
  if (!toStandardOutput && !arguments.force && !IsOneOf(arguments.output, inputs) &&
      RenderWouldReplace(arguments.output, arguments.sample))
    return RefuseRenderOverSample(arguments);

  SoundDocument document;
  if (arguments.hasBase) {
    LoadDetail detail;
    const LoadResult loaded = LoadParameterFile(document, arguments.base, LoadMode::Replace, &detail);
    if (loaded == LoadResult::CannotOpen)
      return InputError(arguments.base, CannotRead(detail.Failure()));
    if (loaded != LoadResult::Loaded)
      return InputError(arguments.base, DescribeLoadResult(loaded, detail.damage));
  }

  const int status =
      arguments.convert ? ImportConverted(document, arguments) : ImportPlain(document, arguments);
  if (status != ExitSuccess)
    return status;

  WriteResult written;
  if (WriteParameterFile(document, arguments.output, OutputOptions{inputs}, written) != SaveResult::Written)
    return InputError(arguments.output, DescribeWriteFailure(written));
  return ExitSuccess;
}

}  // namespace korvane
