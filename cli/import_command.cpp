#include "cli/import_command.h"

#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/paths.h"
#include "document/input_file.h"
#include "document/output_file.h"
#include "document/parameter_file.h"
#include "document/sound_document.h"
#include "document/wav_import.h"

namespace korvane {

namespace {

constexpr const char* ImportUsage =
    "usage: korvane import SAMPLE.wav -o OUT.krva [--into BASE.krva] [--force]";

struct ImportArguments {
  std::string sample;
  std::string output;
  std::string base;
  bool hasBase = false;  // without a base the sample becomes the only element
  bool force = false;    // write OUT even where its later render would replace the sample
  bool help = false;
};

int UsageError(const char* reason) {
  std::fprintf(stderr, "korvane import: %s; %s\n", reason, ImportUsage);
  return ExitUsage;
}

int InputError(const std::string& path, const std::string& reason) {
  std::fprintf(stderr, "korvane import: %s: %s\n", path.c_str(), reason.c_str());
  return ExitBadInput;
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

}  // namespace

int RunImportCommand(int argc, char** argv) {
  ImportArguments arguments;
  if (const char* problem = ParseArguments(argc, argv, arguments))
    return UsageError(problem);
  if (arguments.help) {
    std::printf(
        "%s\nMakes a parameter file whose new element is the sample, added to BASE's elements "
        "when --into is given.\nOUT may not be named so that rendering it writes over the sample "
        "(take.wav -o take.krva); --force allows it.\n-o - writes the parameter file to standard "
        "output.\n",
        ImportUsage);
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

  ReadFailure failure;
  const ImportResult imported = ImportWav(document, arguments.sample, &failure);
  if (imported == ImportResult::TableFull)
    return InputError(arguments.base, DescribeImportResult(imported));
  if (imported == ImportResult::CannotOpen)
    return InputError(arguments.sample, CannotRead(failure));
  if (imported != ImportResult::Imported)
    return InputError(arguments.sample, DescribeImportResult(imported));

  WriteResult written;
  if (WriteParameterFile(document, arguments.output, OutputOptions{inputs}, written) != SaveResult::Written)
    return InputError(arguments.output, DescribeWriteFailure(written));
  return ExitSuccess;
}

}  // namespace korvane
