#include "cli/import_command.h"

#include <cstdio>
#include <string>

#include "cli/command_line.h"
#include "document/parameter_file.h"
#include "document/sound_document.h"
#include "document/wav_import.h"

namespace korvane {

namespace {

constexpr const char* ImportUsage = "usage: korvane import SAMPLE.wav -o OUT.krva [--into BASE.krva]";

struct ImportArguments {
  std::string sample;
  std::string output;
  std::string base;
  bool hasBase = false;  // without a base the sample becomes the only element
  bool help = false;
};

int UsageError(const char* reason) {
  std::fprintf(stderr, "korvane import: %s; %s\n", reason, ImportUsage);
  return ExitUsage;
}

int InputError(const std::string& path, const char* reason) {
  std::fprintf(stderr, "korvane import: %s: %s\n", path.c_str(), reason);
  return ExitBadInput;
}

// Returns null when the arguments are complete, otherwise what is wrong with them.
const char* ParseArguments(int argc, char** argv, ImportArguments& arguments) {
  bool haveSample = false, haveOutput = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      arguments.help = true;
      return nullptr;
    }
    if (argument == "-o" || argument == "--into") {
      if (i + 1 >= argc)
        return argument == "-o" ? "-o needs a file name" : "--into needs a file name";
      bool& given = argument == "-o" ? haveOutput : arguments.hasBase;
      if (given)
        return argument == "-o" ? "-o given twice" : "--into given twice";
      given = true;
      (argument == "-o" ? arguments.output : arguments.base) = argv[++i];
      continue;
    }
    if (argument.size() > 1 && argument[0] == '-')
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

}  // namespace

int RunImportCommand(int argc, char** argv) {
  ImportArguments arguments;
  if (const char* problem = ParseArguments(argc, argv, arguments))
    return UsageError(problem);
  if (arguments.help) {
    std::printf(
        "%s\nMakes a parameter file whose new element is the sample, added to BASE's elements "
        "when --into is given.\n",
        ImportUsage);
    return ExitSuccess;
  }

  SoundDocument document;
  if (arguments.hasBase) {
    const LoadResult loaded = LoadParameterFile(document, arguments.base, LoadMode::Replace);
    if (loaded != LoadResult::Loaded)
      return InputError(arguments.base, DescribeLoadResult(loaded));
  }

  const ImportResult imported = ImportWav(document, arguments.sample);
  if (imported == ImportResult::TableFull)
    return InputError(arguments.base, DescribeImportResult(imported));
  if (imported != ImportResult::Imported)
    return InputError(arguments.sample, DescribeImportResult(imported));

  if (WriteParameterFile(document, arguments.output) != SaveResult::Written) {
    return InputError(arguments.output, "cannot be written");
  }
  return ExitSuccess;
}

}  // namespace korvane
