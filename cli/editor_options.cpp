/*
 * Holds the option table for starting the editor and turns a command line into EditorArguments.
 * ParseEditorArguments lets the shared parser check argv against the table, then hands the options
 * it found to TakeProgramOption, which stores their values. The same table, through
 * ProgramCommandLine, also feeds the completion script and the manual's synopsis.
 */
#include "cli/editor_options.h"

#include "cli/option_parser.h"

namespace korvane {

namespace {

enum ProgramOption { Scale, Recover, Version };

// The words offered for --scale are written by hand and have to follow SmallestScale and
// LargestScale, as does the message in TakeProgramOption.
constexpr Option ProgramOptions[] = {
    {.id = Scale,
     .longName = "--scale",
     .value = "N",
     .help = "show the editor N times larger, 1 ... 4 (also KORVANE_SCALE=N; by default 2 on screens of "
             "192 dpi or more where the doubled window fits)",
     .completes = Completion::Words,
     .words = "1 2 3 4"},
    {.id = Recover,
     .longName = "--recover",
     .help = "open the editor on the newest work that an editor left unsaved when it ended",
     .place = Place::InsteadOfOperands},
    {.id = Version, .longName = "--version", .help = "the version and the licence", .place = Place::Apart},
};

constexpr OptionGroup ProgramGroups[] = {{"The editor's options", ProgramOptions}};

// It has no .name: the synopsis maker tells the program from its commands by the empty name.
constexpr CommandLine ProgramTable{
    .summary = "open the editor, on the file or preset",
    .operands = {.name = "FILE.krva | PRESET",
                 .least = 0,
                 .most = 1,
                 .completes = Completion::ParameterFilesAndPresets,
                 .whenTooMany = "the editor opens one file at a time"},
    .groups = ProgramGroups,
    .description =
        "A render plays every element that is not muted and trims the silence at both ends, as "
        "the editor's play and export do.",
    .notes =
        "A regular output file is replaced only once it is completely written, keeping its mode, "
        "owner and group; a link is followed and kept; a FIFO or device is written in place. No "
        "command writes over one of its own inputs.\n\n"
        "Exit status: 0 success, 1 usage, 2 unreadable, damaged or rejected input or unwritable "
        "output, 3 silent output (no file written). With several files every file is tried; the "
        "status is 2 if any failed, else 3 if any was silent.",
    .optionsFirst = true,
};

bool TakeProgramOption(const GivenOption& given, EditorArguments& arguments, std::string& problem) {
  switch (given.option->id) {
    case Scale:
      if (!ParseScale(given.value, arguments.scale)) {
        problem = "--scale takes a whole number from 1 to 4, not \"" + given.value + "\"";
        return false;
      }
      return true;
    case Recover:
      arguments.recover = true;
      return true;
    case Version:
      arguments.version = true;
      return true;
    default:
      return true;
  }
}

}  // namespace

bool ParseScale(const std::string& text, int& scale) {
  // The length is tested first, so text[0] exists and "", "12" and "2x" are refused, as are "0"
  // and "5". This works while the largest scale is a single digit.
  if (text.size() != 1 || text[0] < '0' + SmallestScale || text[0] > '0' + LargestScale)
    return false;
  // '3' - '0' is 3; a refused text leaves the scale untouched.
  scale = text[0] - '0';
  return true;
}

const CommandLine& ProgramCommandLine() {
  return ProgramTable;
}

// When this returns false the arguments may already be partly filled, so the caller should not use
// them.
bool ParseEditorArguments(int argc, char** argv, EditorArguments& arguments, std::string& problem) {
  ParsedArguments parsed;
  if (!ParseArguments(ProgramTable, argc, argv, parsed, problem))
    return false;
  arguments.help = parsed.help;
  for (const GivenOption& given : parsed.options) {
    if (!TakeProgramOption(given, arguments, problem))
      return false;
  }
  // The table allows one operand at most, so the first is the whole list; with none the file name
  // stays empty.
  if (!parsed.operands.empty())
    arguments.file = parsed.operands.front();
  return true;
}

}  // namespace korvane
