/*
 * Renders parameter files and writes each as a sound file. RunRenderCommand gathers the command
 * line into RenderArguments, and CheckRenderArguments refuses options that do not go together.
 * Next come the formats library, if the options need it, and the output folder. One file then goes
 * to RenderOne, several to RenderMany, and both end in WriteOne, which picks the target and leaves
 * the writing to WriteRenderedSound. The folder is made only after the arguments have passed, and
 * before any sound is rendered.
 */
#include "cli/render_command.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/batch_render.h"
#include "cli/command_line.h"
#include "cli/formats.h"
#include "cli/output_names.h"
#include "cli/render_export.h"
#include "cli/render_options.h"
#include "cli/rendered_sound.h"
#include "engine/render_path.h"
#include "files/file_names.h"
#include "files/output_file.h"

namespace korvane {

namespace {

enum RenderOption { Output, Verbose };

constexpr Option RenderOwnOptions[] = {
    {.id = Output,
     .shortName = 'o',
     .value = "OUT",
     .help = "write the file to OUT, for a single input file (-o - writes to standard output)",
     .completes = Completion::AudioFiles,
     .repeats = Repeats::Refused},
    {.id = Verbose,
     .longName = "--verbose",
     .help = "print each file written, its gain and its loudness",
     .place = Place::AmongOptions},
};

// Filled while the arguments are read. The options count as complete only after
// FinishExportOptions has run in CheckRenderArguments.
struct RenderArguments {
  std::vector<std::string> inputs;
  std::optional<std::string> output;  // -o OUT, for one input
  RenderOptions options;
};

bool TakeRenderOption(const GivenOption& given, RenderArguments& arguments, std::string& problem) {
  // Export options arrive through the same callback as the command's own, so they are sorted out
  // first; the ids compared below are RenderOption's.
  if (IsExportOption(given))
    return TakeExportOption(given, arguments.options, problem);
  if (given.option->id == Output)
    arguments.output = given.value;
  else if (given.option->id == Verbose)
    arguments.options.verbose = true;
  return true;
}

// Holds the rules that join two options, or an option and the number of inputs, and so cannot be
// judged while single options are being taken.
bool CheckRenderArguments(RenderArguments& arguments, std::string& problem) {
  // A reference and not a copy: FinishExportOptions gets the same object to work on, and the paths
  // built after it must see what it leaves there.
  const RenderOptions& options = arguments.options;
  // Either option is enough: --name without --out-dir also sends the file through
  // PlacedOutputPath.
  const bool placed = !options.outputDirectory.empty() || !options.namePattern.empty();
  if (arguments.output && arguments.inputs.size() > 1)
    return Refuse(problem, "-o names the output of a single file only; --out-dir DIR takes many");
  if (arguments.output && placed)
    return Refuse(problem, "-o names the output itself; --out-dir and --name go without it");
  // The output is handed over as a pointer, null when there is no -o.
  if (!FinishExportOptions(arguments.options, arguments.output ? &*arguments.output : nullptr, problem))
    return false;
  // A common folder or pattern can bring files from different places together: a/kick.krva and
  // b/kick.krva with --out-dir out would both be written under the name kick in out. The paths
  // must be built here exactly as WriteOne builds them, with variant 0 and the same default
  // pattern, or the comparison means nothing.
  if (placed) {
    std::vector<std::string> targets;
    for (const std::string& input : arguments.inputs)
      targets.push_back(PlacedOutputPath(options, input, 0, SourceNamePattern));
    if (const std::string shared = SharedTarget(targets); !shared.empty())
      return Refuse(problem, "two sources would both be written to " + shared + "; give --name a pattern");
  }
  return true;
}

void ReportFailure(const std::string& file, const std::string& reason) {
  std::fprintf(stderr, "korvane: %s: %s\n", NameForMessage(file).c_str(), reason.c_str());
}

// Writes one rendered file as the editor's export would. The output may be none of the command's
// inputs.
int WriteOne(const std::string& input, const FileRender& render, const std::string* output,
             const RenderOptions& options, const std::vector<std::string>& inputs) {
  // A file that could not be loaded comes here as well, so one file and many report the reason in
  // the same way.
  if (!render.loaded) {
    ReportFailure(input, render.reason);
    return ExitBadInput;
  }
  const bool placed = !options.outputDirectory.empty() || !options.namePattern.empty();
  // The first that applies wins: -o, then --out-dir or --name, then a path made from the sound's
  // own stem.
  const std::string target = output   ? *output
                             : placed ? PlacedOutputPath(options, input, 0, SourceNamePattern)
                                      : ExportPathOf(render.sound.stem, options.settings);
  // All inputs go along, not just this one: the output of one file must not replace another input,
  // which RenderMany may still have to read.
  return WriteRenderedSound(input, render.sound, options, target, OutputOptions{inputs});
}

// Loads, plays and exports one file as the editor would: a fresh document and engine, every element
// that is not muted, solo off.
int RenderOne(const std::string& input, const std::string* output, const RenderOptions& options,
              const std::vector<std::string>& inputs) {
  FileRender render;
  // The settings decide whether unrounded samples are asked for, by the same test as in
  // RenderMany; WriteRenderedSound later hands those samples to prepareExport.
  render.loaded = RenderParameterFile(
      input, render.sound, render.reason,
      {.threads = 0, .unrounded = UsesUnroundedSamples(options.settings), .keptUntilExit = true});
  return WriteOne(input, render, output, options, inputs);
}

// Several files: rendered side by side, one engine each, the processors shared among them; each
// written as soon as it is done, so the messages come in the order the files finish, each naming its
// file.
int RenderMany(const std::vector<std::string>& inputs, const RenderOptions& options) {
  const int processors = MachineThreadCount();
  // With 8 processors and 3 files this gives 3 renderers of 2 threads each; with 4 processors and
  // 10 files, 4 renderers of 1 thread. The list must not be empty, or the division below would be
  // by zero; the table's least of 1 operand stands for that.
  const int renderers = std::min(processors, static_cast<int>(inputs.size()));
  const int threadsEach = std::max(1, processors / renderers);
  // Atomic, so the callback may set the flags from several threads. They are only ever raised, so
  // the order in which files finish does not change the exit status.
  std::atomic<bool> anyFailed{false};
  std::atomic<bool> anySilent{false};
  RenderSideBySide(inputs, renderers, threadsEach, UsesUnroundedSamples(options.settings),
                   [&](int index, const FileRender& render) {
                     // The index leads back to the input's name, as files need not finish in
                     // order. The output is null because CheckRenderArguments refuses -o with more
                     // than one input.
                     const int status =
                         WriteOne(inputs[static_cast<size_t>(index)], render, nullptr, options, inputs);
                     if (status == ExitBadInput)
                       anyFailed = true;
                     if (status == ExitSilent)
                       anySilent = true;
                   });
  // Read once RenderSideBySide has returned. A failure outranks a silent sound.
  if (anyFailed)
    return ExitBadInput;
  return anySilent ? ExitSilent : ExitSuccess;
}

}  // namespace

const CommandLine& RenderCommandLine() {
  // Static, since the table keeps only a view of this array and callers get a reference that
  // outlives the call. It stands before the table, which is built from it.
  static const OptionGroup groups[] = {
      {"", RenderOwnOptions},
      {"Export options (without them the file is the editor's: 16-bit 44100 Hz mono WAV, trimmed)",
       ExportOptions()},
  };
  static const CommandLine table{
      .name = "render",
      .summary =
          "render each file beside it as a .wav (or the format's extension), or to OUT for one "
          "(-o - writes to standard output)",
      .operands = {.name = "FILE.krva",
                   .least = 1,
                   .most = -1,
                   .completes = Completion::ParameterFiles,
                   .whenMissing = "no parameter file given"},
      .groups = groups,
      .description =
          "Renders each file as the editor's play and export would: every element that is "
          "not muted, solo off, the silence at both ends trimmed. Several files are rendered "
          "side by side, each as it would be alone, and written in the order they were named.",
      .notes =
          "Loudness is measured on the exported signal, at its rate and channels. A sound shorter "
          "than the 400 ms measurement window is measured as if silence followed it to 400 ms: one "
          "window then holds all of it, and a meter that needs a whole window reads the same of the "
          "file padded with silence.",
  };
  return table;
}

int RunRenderCommand(int argc, char** argv) {
  const CommandLine& table = RenderCommandLine();
  RenderArguments arguments;
  ParsedArguments parsed;
  const auto stop = ReadArguments(
      table, argc, argv, parsed,
      [&](const GivenOption& given, std::string& problem) {
        return TakeRenderOption(given, arguments, problem);
      },
      [&](std::string& problem) {
        arguments.inputs = parsed.operands;
        return CheckRenderArguments(arguments, problem);
      });
  if (stop)
    return *stop;
  // A render that does without the formats library is not held up when that library cannot be
  // loaded.
  if (RenderNeedsFormats(arguments.options) && !RequireFormats())
    return ExitBadInput;
  // Made once for all files, so a folder that cannot be made is reported a single time and costs
  // no rendering.
  if (std::string problem; !MakeOutputDirectory(arguments.options, problem)) {
    ReportFailure(arguments.options.outputDirectory, problem);
    return ExitBadInput;
  }
  // Only this path can carry an -o.
  if (arguments.inputs.size() == 1)
    return RenderOne(arguments.inputs[0], arguments.output ? &*arguments.output : nullptr, arguments.options,
                     arguments.inputs);
  return RenderMany(arguments.inputs, arguments.options);
}

}  // namespace korvane
