// The headless commands of the one executable (render, import, info, plot, vary, presets, new), and
// --help and --version.
#pragma once

#include <vector>

#include "cli/option_table.h"

namespace korvane {

// Exit statuses of every command.
constexpr int ExitSuccess = 0;
constexpr int ExitUsage = 1;
constexpr int ExitBadInput = 2;  // unreadable, damaged or rejected input, or unwritable output
constexpr int ExitSilent = 3;    // the output was silent: no file written

// Runs the command that argv names and sets exitStatus. Returns false when argv names no command (no
// arguments, a parameter file or the name of a preset to open): then the editor starts.
bool RunHeadlessCommand(int argc, char** argv, int& exitStatus);

// Every command's table, in the order `korvane --help` lists them.
std::vector<const CommandLine*> CommandTables();

}  // namespace korvane
