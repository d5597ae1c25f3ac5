#include "cli/plot_command.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/formats.h"
#include "cli/sound_source.h"
#include "document/parameter_file.h"
#include "files/output_file.h"

namespace korvane {

namespace {

const char* const PlotHelp =
    "usage: korvane plot FILE.krva|AUDIO... [-o OUT.png] [--no-trim]\n"
    "Draws each sound as a 960 x 560 PNG beside it (its stem + .png), or to OUT.png for one file: the\n"
    "waveform (full scale at the panel's edges) above a spectrogram (20 Hz to half the rate on a log\n"
    "scale, 23 ms frames, colour from -100 to 0 dB of a full-scale sine), time in ms along both. A\n"
    "parameter file is drawn as `korvane render` writes it: trimmed, unless --no-trim keeps the whole\n"
    "two seconds. An audio file is drawn whole, its channels summed, read block by block; of a file\n"
    "longer than 10 minutes the first 10 minutes are drawn, and its title says so.\n";

struct PlotArguments {
  std::vector<std::string> files;
  std::string output;
  bool haveOutput = false;
  bool trim = true;
  bool help = false;
};

int UsageError(const std::string& problem) {
  std::fprintf(stderr, "korvane plot: %s; see korvane plot --help\n", problem.c_str());
  return ExitUsage;
}

bool ParseArguments(int argc, char** argv, PlotArguments& arguments, std::string& problem) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (optionsEnded || argument.empty() || argument[0] != '-') {
      arguments.files.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--no-trim") {
      arguments.trim = false;
    } else if (argument == "--help" || argument == "-h") {
      arguments.help = true;
      return true;
    } else if (argument == "-o") {
      if (arguments.haveOutput || i + 1 >= argc) {
        problem = arguments.haveOutput ? "-o given twice" : "-o needs a file name";
        return false;
      }
      arguments.output = argv[++i];
      arguments.haveOutput = true;
    } else {
      problem = "unknown option " + argument;
      return false;
    }
  }
  if (arguments.files.empty())
    problem = "no file given";
  else if (arguments.haveOutput && arguments.files.size() > 1)
    problem = "-o names the output of a single file only";
  return problem.empty();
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
      silent = signal.samples.empty();
      if (!silent)
        image = Formats().drawSoundPlot(signal, file);
    }
  } else {
    stem = StemOfPath(file);
    RgbImage drawn(0, 0, Rgb{});
    int64_t frames = 0;
    if (Formats().plotAudioFile(file, drawn, frames, reason) == AudioReadResult::Read) {
      silent = frames == 0;
      if (!silent)
        image = std::move(drawn);
    }
  }
  if (silent) {
    std::fprintf(stderr, "korvane: %s: the sound is silent; no file written\n", file.c_str());
    status = ExitSilent;
  } else if (!image) {
    std::fprintf(stderr, "korvane: %s: %s\n", file.c_str(), reason.c_str());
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
  const std::string target = arguments.haveOutput ? arguments.output : stem + ".png";
  if (!Formats().encodePng(*image, bytes, reason)) {
    std::fprintf(stderr, "korvane: %s: %s\n", target.c_str(), reason.c_str());
    return ExitBadInput;
  }
  const WriteResult written = WriteOutputFile(target, bytes, OutputOptions{{file}});
  if (!written) {
    std::fprintf(stderr, "korvane: %s: %s\n", target.c_str(), DescribeWriteFailure(written).c_str());
    return ExitBadInput;
  }
  return ExitSuccess;
}

}  // namespace

int RunPlotCommand(int argc, char** argv) {
  PlotArguments arguments;
  std::string problem;
  if (!ParseArguments(argc, argv, arguments, problem))
    return UsageError(problem);
  if (arguments.help) {
    std::fputs(PlotHelp, stdout);
    return ExitSuccess;
  }
  if (!RequireFormats())
    return ExitBadInput;
  bool anyFailed = false, anySilent = false;
  for (const std::string& file : arguments.files) {
    const int status = PlotOne(file, arguments);
    anyFailed = anyFailed || status == ExitBadInput;
    anySilent = anySilent || status == ExitSilent;
  }
  if (anyFailed)
    return ExitBadInput;
  return anySilent ? ExitSilent : ExitSuccess;
}

}  // namespace korvane
