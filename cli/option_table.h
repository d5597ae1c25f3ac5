// One table for each command's arguments: what it takes, in which form, what the completion offers for
// each, and what its help says. The parser, `--help`, the bash completion and the manual page's synopsis
// are all made from it (cli/option_parser.h, cli/command_help.h, cli/command_pages.h), so adding an
// option is one entry here and one case where the command takes its value.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace korvane {

// What the completion offers for an option's value or for the operands.
enum class Completion {
  Nothing,         // a number or a name of the user's own
  Words,           // one of `words`
  WordPrefixes,    // one of `words`, which the user goes on typing (lufs:…)
  ParameterFiles,  // *.krva and directories
  AudioFiles,      // the audio files the formats read, and directories
  SoundFiles,      // parameter files and audio files
  Pictures,        // *.png
  Directories,
  Presets,                   // the built-in presets' names
  ParameterFilesAndPresets,  // what the editor opens
};

// Where an option stands in the synopsis.
enum class Place {
  Synopsis,           // on its own, in brackets unless required
  AmongOptions,       // folded into [OPTIONS]
  InsteadOfOperands,  // a form of its own, in place of the operands
  Apart,              // not in the command's synopsis (the program's --help and --version)
};

// What is done when an option comes again.
enum class Repeats {
  LastCounts,  // the last value holds
  Refused,     // a usage error
};

struct Option {
  int id{};                     // the command's own number for it, where it takes the value
  std::string_view longName{};  // "--format"; empty when it has a short name only
  char shortName = 0;           // 'o' for -o; 0 when it has none
  std::string_view value{};     // what the value is called ("HZ", "wav|flac"); empty for a flag
  std::string_view help{};      // what it does, one paragraph
  Completion completes = Completion::Nothing;
  std::string_view words{};  // for Words and WordPrefixes: the choices, space-separated
  Place place = Place::Synopsis;
  Repeats repeats = Repeats::LastCounts;
  std::string_view whenMissing{};  // not empty: the option is required, and this says so
  std::string_view within{};       // the long name of the option it goes with ("--convert")
};

// A titled group of a command's options, as its help lists them.
struct OptionGroup {
  std::string_view title{};  // empty: the command's own options
  std::span<const Option> options{};
};

// The words that are not options: files, a name.
struct Operands {
  std::string_view name{};  // "FILE.krva"; empty: the command takes none
  int least = 0;
  int most = 0;  // -1: any number
  Completion completes = Completion::Nothing;
  std::string_view whenMissing{};  // fewer than `least`
  std::string_view whenTooMany{};  // more than `most`
};

struct CommandLine {
  std::string_view name{};     // "render"; empty for the program itself (the editor)
  std::string_view summary{};  // the line `korvane --help` gives it
  Operands operands{};
  std::span<const OptionGroup> groups{};
  std::string_view description{};  // what `korvane NAME --help` says before the options
  std::string_view notes{};        // and after them
  bool optionsFirst = false;       // the synopsis names the options before the operands
};

// The name an option is shown by: its long name, or "-o" when it has only a short one. Where it has
// both, the help and the completion give the long name; the short one is the manual page's to tell.
std::string OptionName(const Option& option);

// The option with this long name among the table's groups, or null.
const Option* FindOption(const CommandLine& table, std::string_view longName);

}  // namespace korvane
