/*
 * Draws each named sound and writes the picture as a PNG. RunPlotCommand collects the arguments
 * through the callbacks it gives ReadArguments, passes RequireFormats before the first use of
 * Formats(), and then calls PlotOne for one file after another. DrawFile makes the image and the
 * stem, and PlotOne encodes and writes them. A file that fails or is silent does not stop those
 * after it; the statuses are combined at the end.
 */
#include "cli/plot_command.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/formats.h"
#include "cli/option_parser.h"
#include "cli/sound_source.h"
#include "document/parameter_file.h"
#include "files/file_names.h"
#include "files/output_file.h"

namespace korvane {

namespace {

enum PlotOption { Output, NoTrim };

constexpr Option PlotOptions[] = {
    {.id = Output,
     .shortName = 'o',
     .value = "OUT.png",
     .help = "write the picture to OUT.png, for a single input file",
     .completes = Completion::Pictures,
     .repeats = Repeats::Refused},
    {.id = NoTrim,
     .longName = "--no-trim",
     .help = "draw a parameter file's whole two seconds instead of its trimmed sound"},
};

// PlotTable holds a view of this array, not a copy, so the array must live as long as the table;
// at namespace scope it does.
constexpr OptionGroup PlotGroups[] = {{"", PlotOptions}};

constexpr CommandLine PlotTable{
    .name = "plot",
    .summary = "draw the waveform above its spectrogram",
    .operands = {.name = "FILE.krva|AUDIO",
                 .least = 1,
                 .most = -1,
                 .completes = Completion::SoundFiles,
                 .whenMissing = "no file given"},
    .groups = PlotGroups,
    .description =
        "Draws each sound as a 960 x 560 PNG beside it (its stem + .png), or to OUT.png for one "
        "file: the waveform (full scale at the panel's edges) above a spectrogram (20 Hz to half "
        "the rate on a log scale, 23 ms frames, colour from -100 to 0 dB of a full-scale sine), "
        "time in ms along both. A parameter file is drawn as `korvane render` writes it: "
        "trimmed, unless --no-trim keeps the whole two seconds. An audio file is drawn whole, "
        "its channels summed, read block by block; of a file longer than 10 minutes the first 10 "
        "minutes are drawn, and its title says so.",
};

// What the command line asked for. Without an output, each picture takes its name from its own
// source.
struct PlotArguments {
  std::vector<std::string> files;
  std::optional<std::string> output;
  bool trim = true;
};

// Whatever is not Output counts as --no-trim, so a further entry in PlotOptions needs a case of
// its own here. Neither option has a value to refuse, hence the constant true.
bool TakePlotOption(const GivenOption& given, PlotArguments& arguments) {
  if (given.option->id == Output)
    arguments.output = given.value;
  else
    arguments.trim = false;
  return true;
}

// A parameter file as it renders; an audio file as it is, block by block. False with the exit status
// and its message printed.
bool DrawFile(const std::string& file, bool trim, std::optional<RgbImage>& image, std::string& stem,
              int& status) {
  std::string reason;
  bool silent = false;
  if (IsParameterFileName(file)) {
    AudioSignal signal;
    if (RenderSoundSource(file, trim, signal, stem, reason)) {
      // A silent sound leaves the image empty, which is also how a failure looks; the flag keeps
      // the two apart.
      silent = signal.samples.empty();
      if (!silent)
        image = Formats().drawSoundPlot(signal, file);
    }
  } else {
    stem = StemOfPath(file);
    RgbImage drawn(0, 0, Rgb{});
    int64_t frames = 0;
    if (Formats().plotAudioFile(file, drawn, frames, reason) == AudioReadResult::Read) {
      // An audio file counts as silent when plotAudioFile reports no frames; the level of its
      // samples is not looked at here.
      silent = frames == 0;
      if (!silent)
        image = std::move(drawn);
    }
  }
  // Silence has to be tested first: the image is empty then too, and the branch below would report
  // the file as bad input.
  if (silent) {
    std::fprintf(stderr, "korvane: %s: the sound is silent; no file written\n", NameForMessage(file).c_str());
    status = ExitSilent;
  } else if (!image) {
    std::fprintf(stderr, "korvane: %s: %s\n", NameForMessage(file).c_str(), reason.c_str());
    status = ExitBadInput;
  }
  return image.has_value();
}

int PlotOne(const std::string& file, const PlotArguments& arguments) {
  std::optional<RgbImage> image;
  std::string stem, reason;
  int status = ExitSuccess;
  if (!DrawFile(file, arguments.trim, image, stem, status))
    return status;

  std::vector<uint8_t> bytes;
  // The stem is filled in by DrawFile, so the target can only be worked out after the drawing has
  // succeeded.
  const std::string target = arguments.output ? *arguments.output : stem + ".png";
  if (!Formats().encodePng(*image, bytes, reason)) {
    std::fprintf(stderr, "korvane: %s: %s\n", NameForMessage(target).c_str(), reason.c_str());
    return ExitBadInput;
  }
  // The source goes along as an input that the picture may not replace, since -o could name that
  // very file.
  const WriteResult written = WriteOutputFile(target, bytes, OutputOptions{{file}});
  if (!written) {
    std::fprintf(stderr, "korvane: %s: %s\n", NameForMessage(target).c_str(),
                 DescribeWriteFailure(written).c_str());
    return ExitBadInput;
  }
  return ExitSuccess;
}

}  // namespace

const CommandLine& PlotCommandLine() {
  return PlotTable;
}

int RunPlotCommand(int argc, char** argv) {
  PlotArguments arguments;
  ParsedArguments parsed;
  const auto stop = ReadArguments(
      PlotTable, argc, argv, parsed,
      [&](const GivenOption& given, std::string&) { return TakePlotOption(given, arguments); },
      [&](std::string& problem) {
        arguments.files = parsed.operands;
        // This rule needs the number of files, so it stands in the callback that sees the operands
        // and not in TakePlotOption, which sees one option at a time.
        if (arguments.output && arguments.files.size() > 1)
          problem = "-o names the output of a single file only";
        return problem.empty();
      });
  // A value here is the exit status with which the command is to end at once.
  if (stop)
    return *stop;
  if (!RequireFormats())
    return ExitBadInput;
  bool anyFailed = false, anySilent = false;
  for (const std::string& file : arguments.files) {
    const int status = PlotOne(file, arguments);
    anyFailed = anyFailed || status == ExitBadInput;
    anySilent = anySilent || status == ExitSilent;
  }
  // Failure outranks silence: a bad file and a silent one together give ExitBadInput, a silent one
  // beside a drawn one gives ExitSilent.
  if (anyFailed)
    return ExitBadInput;
  return anySilent ? ExitSilent : ExitSuccess;
}

}  // namespace korvane
