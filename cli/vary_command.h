// korvane vary FILE.krva -n N [--mutate PERCENT] [--seed S] [-o DIR]
#pragma once

#include "cli/option_table.h"

namespace korvane {

const CommandLine& VaryCommandLine();

// argv[0] is "vary"; returns the exit status.
int RunVaryCommand(int argc, char** argv);

}  // namespace korvane
