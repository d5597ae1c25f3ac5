// What the tables (cli/option_table.h) say to a reader: the synopsis of each command, `korvane NAME
// --help` and the program's `korvane --help`.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "cli/option_table.h"

namespace korvane {

// One word of a synopsis, kept apart so that the help and the manual page can each set it in their own
// way: a name the user types, a value the user chooses, or one of [ ] | ...
struct SynopsisWord {
  enum class Kind { Name, Value, Symbol };
  Kind kind;
  std::string text;
};

// The forms of a command: "korvane render FILE.krva... [-o OUT] [OPTIONS]", and for each option that
// stands instead of the operands a form of its own ("korvane [--scale N] --recover"). For the program
// itself, also "korvane COMMAND --help" and "korvane --help | --version".
std::vector<std::vector<SynopsisWord>> Synopses(const CommandLine& table);

// A form as one line of text.
std::string SynopsisText(const std::vector<SynopsisWord>& words);
// The command's first form.
std::string SynopsisText(const CommandLine& table);

// `korvane NAME --help`: "usage:" and every form, what the command does, its options by group, and
// the notes.
std::string CommandHelp(const CommandLine& table);

// `korvane --help`: the program's forms and every command's, each with its summary; the program's
// options; then the groups of `detailed` (the command whose options most users look for) and the
// program's notes.
std::string ProgramHelp(const CommandLine& program, std::span<const CommandLine* const> commands,
                        const CommandLine& detailed);

}  // namespace korvane
