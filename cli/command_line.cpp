#include "cli/command_line.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/import_command.h"
#include "cli/paths.h"
#include "document/output_file.h"
#include "document/parameter_file.h"
#include "document/sound_document.h"
#include "document/wav_export.h"
#include "engine/engine.h"
#include "engine/render.h"

namespace korvane {

namespace {

const char* const UsageText =
    "Usage:\n"
    "  korvane [FILE.krva]                                  open the editor\n"
    "  korvane render FILE.krva... [-o OUT.wav]             render each file to its name with .wav\n"
    "                                                       (or to OUT.wav when one file is given;\n"
    "                                                       -o - writes to standard output)\n"
    "  korvane import SAMPLE.wav -o OUT.krva [--into BASE.krva] [--force]\n"
    "                                                       make a parameter file holding the sample\n"
    "  korvane --help | --version\n"
    "\n"
    "A render plays every element that is not muted and trims the silence at both ends, as the\n"
    "editor's play and export do.\n"
    "\n"
    "A regular output file is replaced only once it is completely written, keeping its mode, owner\n"
    "and group; a link is followed and kept; a FIFO or device is written in place. No command writes\n"
    "over one of its own inputs.\n"
    "\n"
    "Exit status: 0 success, 1 usage, 2 unreadable, damaged or rejected input or unwritable output,\n"
    "3 silent output (no file written). With several files every file is tried; the status is 2 if any\n"
    "failed, else 3 if any was silent.\n";

int UsageError(const std::string& problem) {
  std::fprintf(stderr, "korvane: %s; see korvane --help\n", problem.c_str());
  return ExitUsage;
}

void ReportFailure(const std::string& file, const std::string& reason) {
  std::fprintf(stderr, "korvane: %s: %s\n", file.c_str(), reason.c_str());
}

bool EndsWithKrva(const std::string& argument) {
  static const char* const Suffix = "krva";
  if (argument.size() < 4)
    return false;
  for (int i = 0; i < 4; ++i) {
    const unsigned char c = static_cast<unsigned char>(argument[argument.size() - 4 + i]);
    if (std::tolower(c) != Suffix[i])
      return false;
  }
  return true;
}

// Loads, plays and exports one file as the editor would: a fresh document and engine, every element
// that is not muted, solo off. The output may be none of the command's inputs.
int RenderOne(const std::string& input, const std::string* output, const std::vector<std::string>& inputs) {
  SoundDocument document;
  LoadDetail detail;
  const LoadResult loaded = LoadParameterFile(document, input, LoadMode::Replace, &detail);
  if (loaded != LoadResult::Loaded) {
    std::string reason = DescribeLoadResult(loaded, detail.damage);
    if (loaded == LoadResult::CannotOpen)
      reason += " (" + DescribeReadFailure(detail.Failure()) + ")";
    ReportFailure(input, reason);
    return ExitBadInput;
  }

  Engine engine;
  document.soloMode = false;
  document.mixStale = true;
  RenderAndMix(document, engine);

  const std::string target = output ? *output : RenderOutputBeside(input);
  WriteResult written;
  switch (WriteWav(target, BuildWavHeader(), engine.pcmBuffer.data(), OutputOptions{inputs}, written)) {
    case ExportResult::Written:
      return ExitSuccess;
    case ExportResult::Silent:
      ReportFailure(input, "the sound is silent; no file written");
      return ExitSilent;
    case ExportResult::CannotWrite:
      ReportFailure(target, DescribeWriteFailure(written));
      return ExitBadInput;
  }
  return ExitBadInput;
}

// argv[0] is "render".
int RunRenderCommand(int argc, char** argv) {
  std::vector<std::string> inputs;
  std::string output;
  bool haveOutput = false;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (optionsEnded || argument.empty() || argument[0] != '-') {
      inputs.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "-o") {
      if (haveOutput)
        return UsageError("render takes -o only once");
      if (i + 1 >= argc)
        return UsageError("-o needs the name of the WAV file to write");
      output = argv[++i];
      haveOutput = true;
    } else {
      return UsageError("render does not know the option " + argument);
    }
  }
  if (inputs.empty())
    return UsageError("render needs at least one parameter file");
  if (haveOutput && inputs.size() > 1)
    return UsageError("-o names the output of a single file only");

  bool anyFailed = false;
  bool anySilent = false;
  for (const std::string& input : inputs) {
    const int status = RenderOne(input, haveOutput ? &output : nullptr, inputs);
    anyFailed = anyFailed || status == ExitBadInput;
    anySilent = anySilent || status == ExitSilent;
  }
  if (anyFailed)
    return ExitBadInput;
  return anySilent ? ExitSilent : ExitSuccess;
}

}  // namespace

bool RunHeadlessCommand(int argc, char** argv, int& exitStatus) {
  exitStatus = ExitSuccess;
  if (argc <= 1)
    return false;
  const std::string command = argv[1];
  if (argc == 2 && EndsWithKrva(command))
    return false;

  if (command == "render") {
    exitStatus = RunRenderCommand(argc - 1, argv + 1);
  } else if (command == "import") {
    exitStatus = RunImportCommand(argc - 1, argv + 1);
  } else if (command == "--help" || command == "-h") {
    std::fputs(UsageText, stdout);
  } else if (command == "--version") {
    std::printf("korvane %s\n", KORVANE_VERSION);
  } else {
    exitStatus = UsageError("unknown command or file " + command);
  }
  return true;
}

}  // namespace korvane
