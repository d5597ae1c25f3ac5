// korvane presets, and korvane new NAME [-o FILE.krva]: the built-in preset library.
#pragma once

#include "cli/option_table.h"

namespace korvane {

const CommandLine& PresetsCommandLine();
const CommandLine& NewCommandLine();

// argv[0] is "presets"; returns the exit status.
int RunPresetsCommand(int argc, char** argv);
// argv[0] is "new"; returns the exit status.
int RunNewCommand(int argc, char** argv);

}  // namespace korvane
