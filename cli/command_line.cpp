#include "cli/command_line.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/batch_render.h"
#include "cli/formats.h"
#include "cli/import_command.h"
#include "cli/info_command.h"
#include "cli/match_command.h"
#include "cli/plot_command.h"
#include "cli/preset_commands.h"
#include "cli/render_export.h"
#include "cli/render_options.h"
#include "cli/rendered_sound.h"
#include "cli/sound_source.h"
#include "cli/vary_command.h"
#include "engine/render_path.h"
#include "files/output_file.h"
#include "formats/sound_export.h"
#include "presets/preset_library.h"

namespace korvane {

namespace {

// After the version: who holds the copyright and under which licence (the LICENSE file's).
const char* const LicenceText =
    "Copyright (c) 2027 The Korvane developers\n"
    "Licence: MIT (SPDX-License-Identifier: MIT). This is free software: you may use, change and\n"
    "share it; there is NO WARRANTY, to the extent permitted by law.\n";

const char* const UsageText =
    "Usage:\n"
    "  korvane [--scale N] [FILE.krva | PRESET]             open the editor, on the file or preset;\n"
    "                                                       --scale 1 ... 4 shows it N times larger\n"
    "                                                       (also KORVANE_SCALE=N; by default 2 on\n"
    "                                                       screens of 192 dpi or more)\n"
    "  korvane [--scale N] --recover                        open the editor on the newest work that an\n"
    "                                                       editor left unsaved when it ended\n"
    "  korvane render FILE.krva... [-o OUT] [OPTIONS]       render each file beside it as a .wav (or\n"
    "                                                       the format's extension), or to OUT for one\n"
    "                                                       (-o - writes to standard output)\n"
    "  korvane import SAMPLE.wav -o OUT.krva [--into BASE.krva] [--force]\n"
    "                                                       make a parameter file holding the sample\n"
    "  korvane import SAMPLE -o OUT.krva [--into BASE.krva] --convert [--from SECONDS]\n"
    "                                                       the same from any audio file, resampled\n"
    "  korvane info FILE.krva|AUDIO... [--json]             duration, peaks, loudness, spectral centroid\n"
    "  korvane plot FILE.krva|AUDIO... [-o OUT.png] [--no-trim]\n"
    "                                                       draw the waveform above its spectrogram\n"
    "  korvane vary FILE.krva -n N [--mutate PERCENT] [--seed S] [-o DIR]\n"
    "                                                       write N variants STEM_01.krva ... with WAVs\n"
    "  korvane match RECORDING -o OUT.krva [--kinds K,...] [--elements N] [--seconds S] [--seed N] [--json]\n"
    "                                                       make the composition that sounds nearest the\n"
    "                                                       recording: OUT.krva and its WAV\n"
    "  korvane presets                                      list the built-in presets by category\n"
    "  korvane new NAME [-o FILE.krva] [--force]            start from a preset: write NAME.krva\n"
    "  korvane COMMAND --help                               what one command does, in full\n"
    "  korvane --help | --version\n"
    "\n"
    "A render plays every element that is not muted and trims the silence at both ends, as the\n"
    "editor's play and export do.\n"
    "\n"
    "%s"
    "\n"
    "A regular output file is replaced only once it is completely written, keeping its mode, owner\n"
    "and group; a link is followed and kept; a FIFO or device is written in place. No command writes\n"
    "over one of its own inputs.\n"
    "\n"
    "Exit status: 0 success, 1 usage, 2 unreadable, damaged or rejected input or unwritable output,\n"
    "3 silent output (no file written). With several files every file is tried; the status is 2 if any\n"
    "failed, else 3 if any was silent.\n";

const char* const RenderUsage =
    "usage: korvane render FILE.krva... [-o OUT] [OPTIONS]\n"
    "Renders each file as the editor's play and export would.\n";

int UsageError(const std::string& problem) {
  std::fprintf(stderr, "korvane: %s; see korvane --help\n", problem.c_str());
  return ExitUsage;
}

void ReportFailure(const std::string& file, const std::string& reason) {
  std::fprintf(stderr, "korvane: %s: %s\n", file.c_str(), reason.c_str());
}

// Writes one rendered file as the editor's export would. The output may be none of the command's
// inputs.
int WriteOne(const std::string& input, const FileRender& render, const std::string* output,
             const RenderOptions& options, const std::vector<std::string>& inputs) {
  if (!render.loaded) {
    ReportFailure(input, render.reason);
    return ExitBadInput;
  }
  const std::string target = output ? *output : ExportPathOf(render.sound.stem, options.settings);
  return WriteRenderedSound(input, render.sound, options, target, OutputOptions{inputs});
}

// Loads, plays and exports one file as the editor would: a fresh document and engine, every element
// that is not muted, solo off.
int RenderOne(const std::string& input, const std::string* output, const RenderOptions& options,
              const std::vector<std::string>& inputs) {
  FileRender render;
  render.loaded = RenderParameterFile(
      input, render.sound, render.reason,
      {.threads = 0, .unrounded = UsesUnroundedSamples(options.settings), .keptUntilExit = true});
  return WriteOne(input, render, output, options, inputs);
}

// Several files: rendered side by side, one engine each, the processors shared among them; written
// in the order they were named, so the messages keep that order.
int RenderMany(const std::vector<std::string>& inputs, const RenderOptions& options) {
  const int processors = MachineThreadCount();
  const int renderers = std::min(processors, static_cast<int>(inputs.size()));
  const int threadsEach = std::max(1, processors / renderers);
  bool anyFailed = false;
  bool anySilent = false;
  RenderSideBySide(inputs, renderers, threadsEach, UsesUnroundedSamples(options.settings),
                   [&](int index, const FileRender& render) {
                     const int status =
                         WriteOne(inputs[static_cast<size_t>(index)], render, nullptr, options, inputs);
                     anyFailed = anyFailed || status == ExitBadInput;
                     anySilent = anySilent || status == ExitSilent;
                   });
  if (anyFailed)
    return ExitBadInput;
  return anySilent ? ExitSilent : ExitSuccess;
}

// argv[0] is "render".
int RunRenderCommand(int argc, char** argv) {
  std::vector<std::string> inputs;
  std::string output;
  bool haveOutput = false;
  bool optionsEnded = false;
  RenderOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    std::string problem;
    if (optionsEnded || argument.empty() || argument[0] != '-') {
      inputs.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help" || argument == "-h") {
      std::printf("%s\n%s", RenderUsage, ExportOptionsHelp);
      return ExitSuccess;
    } else if (argument == "-o") {
      if (haveOutput)
        return UsageError("render takes -o only once");
      if (i + 1 >= argc)
        return UsageError("-o needs the name of the file to write");
      output = argv[++i];
      haveOutput = true;
    } else if (const OptionRead read = ReadExportOption(argc, argv, i, options, problem);
               read != OptionRead::NotExportOption) {
      if (read == OptionRead::Bad)
        return UsageError(problem);
    } else {
      return UsageError("render does not know the option " + argument);
    }
  }
  if (inputs.empty())
    return UsageError("render needs at least one parameter file");
  if (haveOutput && inputs.size() > 1)
    return UsageError("-o names the output of a single file only");
  if (std::string problem; !FinishExportOptions(options, haveOutput ? &output : nullptr, problem))
    return UsageError(problem);
  if (RenderNeedsFormats(options) && !RequireFormats())
    return ExitBadInput;

  if (inputs.size() == 1)
    return RenderOne(inputs[0], haveOutput ? &output : nullptr, options, inputs);
  return RenderMany(inputs, options);
}

// Options of the editor itself: `--scale N`, `--scale=N` and `--recover`.
bool IsEditorOption(const std::string& argument) {
  return argument == "--scale" || argument.rfind("--scale=", 0) == 0 || argument == "--recover";
}

}  // namespace

bool RunHeadlessCommand(int argc, char** argv, int& exitStatus) {
  exitStatus = ExitSuccess;
  if (argc <= 1)
    return false;
  const std::string command = argv[1];
  if (argc == 2 && IsParameterFileName(command))
    return false;
  // The editor reads its own options and reports what it does not take. The presets are looked up only
  // then: a command starts without building their table.
  if (IsEditorOption(command) || (argc > 2 && IsEditorOption(argv[2]) &&
                                  (IsParameterFileName(command) || FindPreset(BuiltInPresets(), command))))
    return false;

  if (command == "render") {
    exitStatus = RunRenderCommand(argc - 1, argv + 1);
  } else if (command == "import") {
    exitStatus = RunImportCommand(argc - 1, argv + 1);
  } else if (command == "info") {
    exitStatus = RunInfoCommand(argc - 1, argv + 1);
  } else if (command == "plot") {
    exitStatus = RunPlotCommand(argc - 1, argv + 1);
  } else if (command == "vary") {
    exitStatus = RunVaryCommand(argc - 1, argv + 1);
  } else if (command == "match") {
    exitStatus = RunMatchCommand(argc - 1, argv + 1);
  } else if (command == "presets") {
    exitStatus = RunPresetsCommand(argc - 1, argv + 1);
  } else if (command == "new") {
    exitStatus = RunNewCommand(argc - 1, argv + 1);
  } else if (argc == 2 && FindPreset(BuiltInPresets(), command)) {
    return false;  // the editor opens the preset
  } else if (command == "--help" || command == "-h") {
    std::printf(UsageText, ExportOptionsHelp);
  } else if (command == "--version") {
    std::printf("korvane %s\n%s", KORVANE_VERSION, LicenceText);
  } else {
    exitStatus = UsageError("unknown command or file " + command);
  }
  return true;
}

}  // namespace korvane
