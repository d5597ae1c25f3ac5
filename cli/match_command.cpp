// From a recording to a parameter file: reads the recording as the converting import does, searches for
// the composition that sounds nearest it, and writes OUT.krva with the WAV of its render beside it.
// Nothing is written when the recording is refused or the search is interrupted.
#include "cli/match_command.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/json_text.h"
#include "cli/match_library.h"
#include "cli/option_parser.h"
#include "descriptions/parameter_values.h"
#include "document/kinds.h"
#include "document/parameter_file.h"
#include "document/wav_export.h"
#include "files/file_identity.h"
#include "files/file_names.h"
#include "files/output_file.h"
#include "match/match_kinds.h"

namespace korvane {

namespace {

// These ids join the rows of MatchOptionTable to the cases of TakeMatchOption. A new option needs
// both: with a row but no case it would be accepted and its value dropped.
enum MatchOption { Output, AllowedKinds, MostElements, Budget, Seed, Json };

// Only -o has a whenMissing text, which is what makes it required; the other options keep the
// defaults of MatchArguments. The ranges in the help texts are enforced by TakeMatchOption, so the
// two change together.
constexpr Option MatchOptionTable[] = {
    {.id = Output,
     .shortName = 'o',
     .value = "OUT.krva",
     .help = "the parameter file to write; its WAV goes beside it as OUT.wav",
     .completes = Completion::ParameterFiles,
     .repeats = Repeats::Refused,
     .whenMissing = "where to write the match? (-o OUT.krva)"},
    {.id = AllowedKinds,
     .longName = "--kinds",
     .value = "K,...",
     .help = "the kinds the match may use, by name, separated by commas: swing, explosion, magic, wood, "
             "metal, electric, fire, vol, rv, eq (default: all)",
     .completes = Completion::Words,
     .words = "swing explosion magic wood metal electric fire vol rv eq",
     .repeats = Repeats::Refused},
    {.id = MostElements,
     .longName = "--elements",
     .value = "N",
     .help = "at most N elements, 1 ... 3 (default 3)",
     .completes = Completion::Words,
     .words = "1 2 3",
     .repeats = Repeats::Refused},
    {.id = Budget,
     .longName = "--seconds",
     .value = "S",
     .help = "the budget: the work of about S seconds on four processors (default 30; 0.1 ... 3600). The "
             "work is counted, not timed, so the result does not depend on the machine's speed",
     .repeats = Repeats::Refused},
    {.id = Seed,
     .longName = "--seed",
     .value = "N",
     .help = "the seed of the search's draws (0 ... 18446744073709551615, default 0)",
     .repeats = Repeats::Refused},
    {.id = Json,
     .longName = "--json",
     .help = "print the result as one JSON object",
     .repeats = Repeats::Refused},
};

constexpr OptionGroup MatchGroups[] = {{"", MatchOptionTable}};

// Since least and most are both 1, parsing succeeds only with exactly one operand, and
// RunMatchCommand relies on that when it takes the first one without a test.
constexpr CommandLine MatchCommandTable{
    .name = "match",
    .summary = "make the composition that sounds nearest the recording: OUT.krva and its WAV",
    .operands = {.name = "RECORDING",
                 .least = 1,
                 .most = 1,
                 .completes = Completion::AudioFiles,
                 .whenMissing = "no recording given",
                 .whenTooMany = "one recording at a time"},
    .groups = MatchGroups,
    .description =
        "Searches the compositions Korvane can make (kinds, elements, their timing, every slider, the "
        "effects too) for the one that sounds nearest RECORDING, and writes it to OUT.krva with its "
        "render beside it. RECORDING is any file the converting import reads; its sound (from its first "
        "to its last moment within 50 dB of its loudest) must fit in 2 s. `korvane vary OUT.krva` then "
        "makes variants of it.",
    .notes =
        "The same recording, options and seed give the same file on any thread count and at any speed of "
        "the machine. The distance printed is 0 for the same sound; docs/match.md describes its "
        "measures.",
};

// What the command line asked for. TakeMatchOption fills everything but the recording, which
// RunMatchCommand copies from the operands; it also adds the progress callback to the options
// before the search.
struct MatchArguments {
  std::string recording;
  std::string output;
  MatchOptions options;
  bool json = false;
};

// Prints the line and hands back the status, so that a caller can report and leave in one return
// statement. The name goes through NameForMessage because it is whatever the user typed.
int FileError(const std::string& path, const std::string& reason, int status = ExitBadInput) {
  std::fprintf(stderr, "korvane match: %s: %s\n", NameForMessage(path).c_str(), reason.c_str());
  return status;
}

// Takes one option's value into the arguments; false with the problem.
bool TakeMatchOption(const GivenOption& given, MatchArguments& arguments, std::string& problem) {
  // The cases store the value first and judge it after, so a refused value may remain in the
  // arguments. Nothing reads it: on false, ReadArguments reports the usage error and the command
  // ends.
  const std::string& value = given.value;
  MatchOptions& options = arguments.options;
  switch (given.option->id) {
    case Output:
      arguments.output = value;
      // An empty name, as in -o "", counts as given for the parser, so whenMissing does not catch
      // it and it has to be refused here.
      return !value.empty() || Refuse(problem, "-o needs the name of the parameter file to write");
    case AllowedKinds:
      return ReadMatchKinds(value, options.allowedKinds) ||
             Refuse(problem,
                    "--kinds takes names from swing, explosion, magic, wood, metal, electric, fire, vol, rv, "
                    "eq, separated by commas");
    case MostElements:
      // ReadNumber takes only text that is a number to its last character, so "2x" fails there,
      // while "0" is read and then fails the range.
      return (ReadNumber(value, options.mostElements) && options.mostElements >= 1 &&
              options.mostElements <= MaxElements) ||
             Refuse(problem, "--elements takes 1, 2 or 3");
    case Budget:
      // Infinity and NaN do not get as far as the range test, because ReadNumber refuses a
      // floating-point value that is not finite.
      return (ReadNumber(value, options.seconds) && options.seconds >= 0.1 &&
              options.seconds <= LongestMatchSeconds) ||
             Refuse(problem, "--seconds takes a number from 0.1 to 3600");
    case Seed:
      // No range test is needed: ReadNumber already fails for a number that the seed's type cannot
      // hold.
      return ReadNumber(value, options.seed) || Refuse(problem, "--seed takes a whole number from 0 up");
    case Json:
      arguments.json = true;
      return true;
  }
  return true;
}

// OUT.krva's WAV: the same name with ".wav" for its extension.
std::string WavBeside(const std::string& output) {
  // Only the last extension is replaced, and one is added where there is none: take.1.krva gives
  // take.1.wav, and hit gives hit.wav.
  std::filesystem::path path(output);
  return path.replace_extension(".wav").string();
}

// Element times are counted in steps of TimeUnit samples at MatchRate samples a second. Both
// outputs convert through here, so the text and the JSON agree on the times.
double MillisecondsOf(int32_t units) {
  return units * TimeUnit * 1000.0 / MatchRate;
}

// "1. Explosion, 0 ms - 1500 ms, mixed first": where an element sits, in the words of the timeline.
std::string Placement(const SoundDocument& document, int slot) {
  // The slot is an index into document.elements, not the place in the list; PrintText adds the
  // list number itself.
  const SoundElement& element = document.elements[static_cast<std::size_t>(slot)];
  char text[160];
  // These two kinds work on what lies below them, so no start or end is given.
  if (element.kind == Eq || element.kind == Rv) {
    std::snprintf(text, sizeof text, "%s over what lies below it", Kinds[element.kind].name);
    // For Rv the line just made is written over with one that adds the tail, which is the
    // element's length.
    if (element.kind == Rv)
      std::snprintf(text, sizeof text, "%s over what lies below it, tail %.0f ms", Kinds[element.kind].name,
                    MillisecondsOf(element.length));
  } else {
    // The element stores a start and a length, so the end shown is their sum.
    std::snprintf(text, sizeof text, "%s, %.0f ms - %.0f ms", Kinds[element.kind].name,
                  MillisecondsOf(element.start), MillisecondsOf(element.start + element.length));
  }
  return text;
}

// The report for a reader: the files, the distances, then each element with its visible
// parameters. The seconds are the measured time of the search, not the counted work that the
// budget limits.
void PrintText(const MatchArguments& arguments, const std::string& wav, const MatchResult& result,
               const SoundDocument& document, double seconds) {
  std::printf("%s -> %s, %s\n", arguments.recording.c_str(), arguments.output.c_str(), wav.c_str());
  std::printf("distance %.3f (the nearest preset, %s, lies at %.3f); %d renders in %.1f s\n", result.distance,
              result.nearestPreset.c_str(), result.nearestPresetDistance, result.evaluations, seconds);
  for (int position = 0; position < document.count; ++position) {
    // The order array holds slots, so the elements are listed in the document's order, whatever
    // slots they occupy. PrintJson walks them the same way.
    const int slot = document.order[static_cast<std::size_t>(position)];
    const SoundElement& element = document.elements[static_cast<std::size_t>(slot)];
    std::printf("%d. %s\n", position + 1, Placement(document, slot).c_str());
    // The column indexes both the kind's roles and the element's params, and only the visible ones
    // are shown.
    for (int column = 0; column < VisibleParameterCount(element.kind); ++column) {
      const ParameterRole& role = Kinds[element.kind].roles[static_cast<std::size_t>(column)];
      // Parameters are stored as whole thousandths: 250 is printed here as 0.250, while PrintJson
      // gives the stored 250.
      std::printf("     %-22s %7.3f  %s\n", role.name,
                  element.params[static_cast<std::size_t>(column)] / 1000.0,
                  DescribeParameterValue(element, column).c_str());
    }
  }
}

// The same result as one object on one line, put together by several printf calls, so each brace
// opened in one call must be closed in a later one.
void PrintJson(const MatchArguments& arguments, const std::string& wav, const MatchResult& result,
               const SoundDocument& document, double seconds) {
  // Paths can hold quotes, backslashes or stray bytes, so they pass through JsonString, which also
  // supplies the surrounding quotes. The machine names further down are printed as they are and
  // must need no escaping.
  std::printf("{\"recording\": %s, \"krva\": %s, \"wav\": %s, \"distance\": %.6f, ",
              JsonString(arguments.recording).c_str(), JsonString(arguments.output).c_str(),
              JsonString(wav).c_str(), result.distance);
  // Here work_seconds is the work counted by the search and seconds is the time measured by the
  // clock; the two may differ.
  std::printf(
      "\"nearest_preset\": {\"name\": %s, \"distance\": %.6f}, \"renders\": %d, "
      "\"work_seconds\": %.1f, \"seconds\": %.3f, ",
      JsonString(result.nearestPreset).c_str(), result.nearestPresetDistance, result.evaluations, result.work,
      seconds);
  std::printf("\"seed\": %llu, \"elements\": [", static_cast<unsigned long long>(arguments.options.seed));
  for (int position = 0; position < document.count; ++position) {
    const int slot = document.order[static_cast<std::size_t>(position)];
    const SoundElement& element = document.elements[static_cast<std::size_t>(slot)];
    // The separator is printed before every element but the first, so no comma is left hanging
    // before the closing bracket; the parameters below do the same.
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
    // Closes the parameters and then the element.
    std::printf("}}");
  }
  std::printf("]}\n");
}

// A bar on the terminal, redrawn in place; nothing when standard error is no terminal.
class ProgressBar {
 public:
  // The terminal is asked about once, here; Show and Clear then do nothing when the errors go to a
  // file or a pipe.
  ProgressBar() : shown_(isatty(STDERR_FILENO) == 1) {}
  void Show(const MatchProgress& progress) {
    if (!shown_)
      return;
    constexpr int Width = 30;
    // The progress is a share from 0 to 1. At 0.5 the bar gets 15 hashes, and resize fills it with
    // 15 dots to its width of 30.
    const int filled = static_cast<int>(progress.done * Width);
    std::string bar(static_cast<std::size_t>(filled), '#');
    bar.resize(Width, '.');
    // "\033[K" clears what a longer line before left at its end.
    std::fprintf(stderr, "\rmatching [%s] %3d%%  distance %.3f\033[K", bar.c_str(),
                 static_cast<int>(progress.done * 100), progress.bestDistance);
    std::fflush(stderr);
  }
  // Wipes the bar and leaves the cursor at the start of the line, so that the message or result
  // that follows does not run on from it.
  void Clear() {
    if (shown_)
      std::fprintf(stderr, "\r\033[K");
  }

 private:
  bool shown_;
};

}  // namespace

const CommandLine& MatchCommandLine() {
  return MatchCommandTable;
}

// Runs the steps in order of cost: arguments, path checks, library, recording, and only then the
// search. Every reason to refuse the result is tested before the first file is written.
int RunMatchCommand(int argc, char** argv) {
  MatchArguments arguments;
  ParsedArguments parsed;
  // A value here means that the command is already over, after --help as well as after a usage
  // error, and it is the exit status to return.
  if (const auto stop = ReadArguments(MatchCommandTable, argc, argv, parsed,
                                      [&](const GivenOption& given, std::string& problem) {
                                        return TakeMatchOption(given, arguments, problem);
                                      }))
    return *stop;
  arguments.recording = parsed.operands.front();
  const std::string wav = WavBeside(arguments.output);
  const std::vector<std::string> inputs{arguments.recording};
  // Checked before the search, so that a long run is not spent on a name that cannot be used. With
  // the recording hit.wav and -o hit.krva, the render would go to hit.wav and replace the
  // recording.
  for (const std::string& path : {arguments.output, wav}) {
    if (IsOneOf(path, inputs))
      return FileError(path, "is the recording itself; nothing written");
  }
  // Has to come before the first use of Match(), which aborts in the korvane executable when the
  // library is not loaded. RequireMatch prints its own error line, so only the status is returned.
  if (!RequireMatch())
    return ExitBadInput;

  std::vector<double> recording;
  if (std::string problem; !Match().readRecording(arguments.recording, recording, problem))
    return FileError(arguments.recording, problem);

  ProgressBar bar;
  // The callback holds a reference to the bar, so the bar must live at least as long as the search
  // that calls it.
  arguments.options.progress = [&](const MatchProgress& progress) { bar.Show(progress); };
  // A steady clock, so that setting the system time during the search does not change the figure.
  // Reading the recording and writing the files are not included.
  const auto began = std::chrono::steady_clock::now();
  MatchResult result;
  const MatchStatus status = Match().matchRecording(recording, arguments.options, result);
  // Comes before the status is looked at, because each outcome below prints something.
  bar.Clear();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  // Reported as a usage error with the synopsis, since the choice of kinds is at fault and not the
  // recording.
  if (status == MatchStatus::NothingAllowed)
    return ReportUsageError(MatchCommandTable, "--kinds leaves no generator to make a sound with");
  if (status != MatchStatus::Matched)
    return FileError(arguments.recording, "the match was interrupted; nothing written");

  // The document is built with the output path less its extension, directory kept: out/hit.krva
  // gives out/hit.
  std::filesystem::path stem(arguments.output);
  stem.replace_extension();
  SoundDocument document;
  if (!Match().matchedDocument(result.composition, stem.string(), document))
    return FileError(arguments.output, "not enough memory for the composition");
  int first = 0, last = 0;
  // Only the yes or no matters here, as the WAV is written from the whole output. The test stands
  // before both writes so that a silent result leaves no files.
  if (!FindTrimmedRange(result.output.data(), first, last))
    return FileError(arguments.recording, "the nearest composition found is silent; nothing written",
                     ExitSilent);
  const OutputOptions options{inputs};
  WriteResult written;
  // The parameter file goes first. If the WAV then fails, the error names the WAV, and the
  // parameter file already written stays.
  if (WriteParameterFile(document, arguments.output, options, written) != SaveResult::Written)
    return FileError(arguments.output, DescribeWriteFailure(written));
  if (WriteWav(wav, BuildWavHeader(), result.output.data(), options, written) != ExportResult::Written)
    return FileError(wav, DescribeWriteFailure(written));
  // Standard output gets the result only after both files are written, and errors go to standard
  // error, so a script reading --json finds one whole object or nothing.
  if (arguments.json)
    PrintJson(arguments, wav, result, document, seconds);
  else
    PrintText(arguments, wav, result, document, seconds);
  return ExitSuccess;
}

}  // namespace korvane
