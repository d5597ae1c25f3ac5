// From a recording to a parameter file: reads the recording as the converting import does, searches for
// the composition that sounds nearest it, and writes OUT.krva with the WAV of its render beside it.
// Nothing is written when the recording is refused or the search is interrupted.
#include "cli/match_command.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/json_text.h"
#include "cli/match_library.h"
#include "descriptions/parameter_values.h"
#include "document/kinds.h"
#include "document/parameter_file.h"
#include "document/wav_export.h"
#include "files/file_identity.h"
#include "files/output_file.h"
#include "match/match_kinds.h"

namespace korvane {

namespace {

constexpr const char* MatchUsage =
    "usage: korvane match RECORDING -o OUT.krva [--kinds K,...] [--elements N] [--seconds S] [--seed N] "
    "[--json]";

// The command's options, one row each: what parses them and what --help says of them come from here.
struct OptionRow {
  const char* name;
  const char* value;  // null for a flag
  const char* help;
};
constexpr OptionRow MatchOptionRows[] = {
    {"-o", "OUT.krva", "the parameter file to write; its WAV goes beside it as OUT.wav"},
    {"--kinds", "K,...",
     "the kinds the match may use, by name: swing, explosion, magic, wood, metal, electric, fire, vol, rv, "
     "eq "
     "(default: all)"},
    {"--elements", "N", "at most N elements, 1 ... 3 (default 3)"},
    {"--seconds", "S",
     "the budget: the work of about S seconds on four processors (default 30; 0.1 ... 3600). The work "
     "is counted, not timed, so the result does not depend on the machine's speed"},
    {"--seed", "N", "the seed of the search's draws (0 ... 18446744073709551615, default 0)"},
    {"--json", nullptr, "print the result as one JSON object"},
};

struct MatchArguments {
  std::string recording;
  std::string output;
  MatchOptions options;
  bool json = false;
  bool help = false;
};

int UsageError(const std::string& reason) {
  std::fprintf(stderr, "korvane match: %s; %s\n", reason.c_str(), MatchUsage);
  return ExitUsage;
}

int FileError(const std::string& path, const std::string& reason, int status = ExitBadInput) {
  std::fprintf(stderr, "korvane match: %s: %s\n", path.c_str(), reason.c_str());
  return status;
}

void PrintHelp() {
  std::printf("%s\n\n", MatchUsage);
  std::printf(
      "Searches the compositions Korvane can make (kinds, elements, their timing, every slider, the\n"
      "effects too) for the one that sounds nearest RECORDING, and writes it to OUT.krva with its render\n"
      "beside it. RECORDING is any file the converting import reads; its sound (from its first to its\n"
      "last moment within 50 dB of its loudest) must fit in 2 s. `korvane vary OUT.krva` then makes\n"
      "variants of it.\n\n");
  constexpr std::size_t HelpColumns = 100, HelpIndent = 19;
  for (const OptionRow& row : MatchOptionRows) {
    const std::string head = std::string(row.name) + (row.value ? std::string(" ") + row.value : "");
    std::string line = "  " + head + std::string(HelpIndent - 2 - head.size(), ' ');
    const std::string help = row.help;
    // The help is laid into lines of HelpColumns, broken between words.
    for (std::size_t from = 0; from < help.size();) {
      std::size_t to = help.find(' ', from);
      to = to == std::string::npos ? help.size() : to;
      if (line.size() > HelpIndent && line.size() + 1 + (to - from) > HelpColumns) {
        std::printf("%s\n", line.c_str());
        line = std::string(HelpIndent, ' ');
      } else if (line.size() > HelpIndent) {
        line += ' ';
      }
      line += help.substr(from, to - from);
      from = to + 1;
    }
    std::printf("%s\n", line.c_str());
  }
  std::printf(
      "\nThe same recording, options and seed give the same file on any thread count and at any\n"
      "speed of the machine. The distance printed is 0 for the same sound; docs/match.md describes\n"
      "its measures.\n");
}

template <typename Number>
bool ParseNumber(const std::string& text, Number& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end;
}

// Reads one option's value into the arguments; the problem, or an empty text.
std::string ReadOptionValue(const std::string& name, const std::string& value, MatchArguments& arguments) {
  if (name == "-o") {
    if (value.empty())
      return "-o needs the name of the parameter file to write";
    arguments.output = value;
  } else if (name == "--kinds") {
    if (!ReadMatchKinds(value, arguments.options.allowedKinds))
      return "--kinds takes names from swing, explosion, magic, wood, metal, electric, fire, vol, rv, eq, "
             "separated by commas";
  } else if (name == "--elements") {
    if (!ParseNumber(value, arguments.options.mostElements) || arguments.options.mostElements < 1 ||
        arguments.options.mostElements > MaxElements)
      return "--elements takes 1, 2 or 3";
  } else if (name == "--seconds") {
    double& seconds = arguments.options.seconds;
    if (!ParseNumber(value, seconds) || !(seconds >= 0.1) || !(seconds <= LongestMatchSeconds))
      return "--seconds takes a number from 0.1 to 3600";
  } else if (name == "--seed") {
    if (!ParseNumber(value, arguments.options.seed))
      return "--seed takes a whole number from 0 up";
  }
  return "";
}

// Returns the problem with the arguments, or an empty text when they are complete.
std::string ParseArguments(int argc, char** argv, MatchArguments& arguments) {
  bool optionsEnded = false, haveRecording = false;
  std::vector<std::string> given;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      if (haveRecording)
        return "one recording at a time";
      arguments.recording = argument;
      haveRecording = true;
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (argument == "--help" || argument == "-h") {
      arguments.help = true;
      return "";
    }
    const std::size_t equals = argument.find('=');
    const std::string name = argument.substr(0, equals);
    const OptionRow* row = nullptr;
    for (const OptionRow& candidate : MatchOptionRows)
      if (name == candidate.name)
        row = &candidate;
    if (!row)
      return "unknown option " + argument;
    for (const std::string& earlier : given)
      if (earlier == name)
        return name + " given twice";
    given.push_back(name);
    if (!row->value) {
      if (equals != std::string::npos)
        return name + " takes no value";
      arguments.json = true;
      continue;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < argc) {
      value = argv[++i];
    } else {
      return name + " needs a value";
    }
    if (std::string problem = ReadOptionValue(name, value, arguments); !problem.empty())
      return problem;
  }
  if (!haveRecording)
    return "no recording given";
  if (arguments.output.empty())
    return "where to write the match? (-o OUT.krva)";
  return "";
}

// OUT.krva's WAV: the same name with ".wav" for its extension.
std::string WavBeside(const std::string& output) {
  std::filesystem::path path(output);
  return path.replace_extension(".wav").string();
}

double MillisecondsOf(int32_t units) {
  return units * TimeUnit * 1000.0 / MatchRate;
}

// "1. Explosion, 0 ms - 1500 ms, mixed first": where an element sits, in the words of the timeline.
std::string Placement(const SoundDocument& document, int slot) {
  const SoundElement& element = document.elements[static_cast<std::size_t>(slot)];
  char text[160];
  if (element.kind == Eq || element.kind == Rv) {
    std::snprintf(text, sizeof text, "%s over what lies below it", Kinds[element.kind].name);
    if (element.kind == Rv)
      std::snprintf(text, sizeof text, "%s over what lies below it, tail %.0f ms", Kinds[element.kind].name,
                    MillisecondsOf(element.length));
  } else {
    std::snprintf(text, sizeof text, "%s, %.0f ms - %.0f ms", Kinds[element.kind].name,
                  MillisecondsOf(element.start), MillisecondsOf(element.start + element.length));
  }
  return text;
}

void PrintText(const MatchArguments& arguments, const std::string& wav, const MatchResult& result,
               const SoundDocument& document, double seconds) {
  std::printf("%s -> %s, %s\n", arguments.recording.c_str(), arguments.output.c_str(), wav.c_str());
  std::printf("distance %.3f (the nearest preset, %s, lies at %.3f); %d renders in %.1f s\n", result.distance,
              result.nearestPreset.c_str(), result.nearestPresetDistance, result.evaluations, seconds);
  for (int position = 0; position < document.count; ++position) {
    const int slot = document.order[static_cast<std::size_t>(position)];
    const SoundElement& element = document.elements[static_cast<std::size_t>(slot)];
    std::printf("%d. %s\n", position + 1, Placement(document, slot).c_str());
    for (int column = 0; column < VisibleParameterCount(element.kind); ++column) {
      const ParameterRole& role = Kinds[element.kind].roles[static_cast<std::size_t>(column)];
      std::printf("     %-22s %7.3f  %s\n", role.name,
                  element.params[static_cast<std::size_t>(column)] / 1000.0,
                  DescribeParameterValue(element, column).c_str());
    }
  }
}

void PrintJson(const MatchArguments& arguments, const std::string& wav, const MatchResult& result,
               const SoundDocument& document, double seconds) {
  std::printf("{\"recording\": %s, \"krva\": %s, \"wav\": %s, \"distance\": %.6f, ",
              JsonString(arguments.recording).c_str(), JsonString(arguments.output).c_str(),
              JsonString(wav).c_str(), result.distance);
  std::printf(
      "\"nearest_preset\": {\"name\": %s, \"distance\": %.6f}, \"renders\": %d, "
      "\"work_seconds\": %.1f, \"seconds\": %.3f, ",
      JsonString(result.nearestPreset).c_str(), result.nearestPresetDistance, result.evaluations, result.work,
      seconds);
  std::printf("\"seed\": %llu, \"elements\": [", static_cast<unsigned long long>(arguments.options.seed));
  for (int position = 0; position < document.count; ++position) {
    const int slot = document.order[static_cast<std::size_t>(position)];
    const SoundElement& element = document.elements[static_cast<std::size_t>(slot)];
    std::printf(
        "%s{\"kind\": \"%s\", \"start_ms\": %.1f, \"length_ms\": %.1f, \"row\": %d, \"parameters\": {",
        position ? ", " : "", Kinds[element.kind].machineName, MillisecondsOf(element.start),
        MillisecondsOf(element.length), element.row);
    for (int column = 0; column < VisibleParameterCount(element.kind); ++column) {
      const ParameterRole& role = Kinds[element.kind].roles[static_cast<std::size_t>(column)];
      std::printf("%s\"%s\": {\"value\": %d, \"means\": %s}", column ? ", " : "", role.machineName,
                  element.params[static_cast<std::size_t>(column)],
                  JsonString(DescribeParameterValue(element, column)).c_str());
    }
    std::printf("}}");
  }
  std::printf("]}\n");
}

// A bar on the terminal, redrawn in place; nothing when standard error is no terminal.
class ProgressBar {
 public:
  ProgressBar() : shown_(isatty(STDERR_FILENO) == 1) {}
  void Show(const MatchProgress& progress) {
    if (!shown_)
      return;
    constexpr int Width = 30;
    const int filled = static_cast<int>(progress.done * Width);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(Width, '.');
    // "\033[K" clears what a longer line before left at its end.
    std::fprintf(stderr, "\rmatching [%s] %3d%%  distance %.3f\033[K", bar.c_str(),
                 static_cast<int>(progress.done * 100), progress.bestDistance);
    std::fflush(stderr);
  }
  void Clear() {
    if (shown_)
      std::fprintf(stderr, "\r\033[K");
  }

 private:
  bool shown_;
};

}  // namespace

int RunMatchCommand(int argc, char** argv) {
  MatchArguments arguments;
  if (const std::string problem = ParseArguments(argc, argv, arguments); !problem.empty())
    return UsageError(problem);
  if (arguments.help) {
    PrintHelp();
    return ExitSuccess;
  }
  const std::string wav = WavBeside(arguments.output);
  const std::vector<std::string> inputs{arguments.recording};
  for (const std::string& path : {arguments.output, wav}) {
    if (IsOneOf(path, inputs))
      return FileError(path, "is the recording itself; nothing written");
  }
  if (!RequireMatch())
    return ExitBadInput;

  std::vector<double> recording;
  if (std::string problem; !Match().readRecording(arguments.recording, recording, problem))
    return FileError(arguments.recording, problem);

  ProgressBar bar;
  arguments.options.progress = [&](const MatchProgress& progress) { bar.Show(progress); };
  const auto began = std::chrono::steady_clock::now();
  MatchResult result;
  const MatchStatus status = Match().matchRecording(recording, arguments.options, result);
  bar.Clear();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  if (status == MatchStatus::NothingAllowed)
    return UsageError("--kinds leaves no generator to make a sound with");
  if (status != MatchStatus::Matched)
    return FileError(arguments.recording, "the match was interrupted; nothing written");

  std::filesystem::path stem(arguments.output);
  stem.replace_extension();
  SoundDocument document;
  if (!Match().matchedDocument(result.composition, stem.string(), document))
    return FileError(arguments.output, "not enough memory for the composition");
  int first = 0, last = 0;
  if (!FindTrimmedRange(result.output.data(), first, last))
    return FileError(arguments.recording, "the nearest composition found is silent; nothing written",
                     ExitSilent);
  const OutputOptions options{inputs};
  WriteResult written;
  if (WriteParameterFile(document, arguments.output, options, written) != SaveResult::Written)
    return FileError(arguments.output, DescribeWriteFailure(written));
  if (WriteWav(wav, BuildWavHeader(), result.output.data(), options, written) != ExportResult::Written)
    return FileError(wav, DescribeWriteFailure(written));
  if (arguments.json)
    PrintJson(arguments, wav, result, document, seconds);
  else
    PrintText(arguments, wav, result, document, seconds);
  return ExitSuccess;
}

}  // namespace korvane
