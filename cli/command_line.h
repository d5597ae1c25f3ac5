// The headless commands of the one executable: render, import, vary, presets, new, --help, --version.
#pragma once

namespace korvane {

// Exit statuses of every command.
constexpr int ExitSuccess = 0;
constexpr int ExitUsage = 1;
constexpr int ExitBadInput = 2;  // unreadable, damaged or rejected input, or unwritable output
constexpr int ExitSilent = 3;    // the output was silent: no file written

// Runs the command that argv names and sets exitStatus. Returns false when argv names no command (no
// arguments, a parameter file or the name of a preset to open): then the editor starts.
bool RunHeadlessCommand(int argc, char** argv, int& exitStatus);

}  // namespace korvane
