// korvane match RECORDING -o OUT.krva [--kinds K,...] [--elements N] [--seconds S] [--seed N] [--json]
#pragma once

#include "cli/option_table.h"

namespace korvane {

const CommandLine& MatchCommandLine();

// argv[0] is "match"; returns the exit status.
int RunMatchCommand(int argc, char** argv);

}  // namespace korvane
