// korvane import SAMPLE -o OUT.krva [--into BASE.krva] [--convert [--from SECONDS]]
#pragma once

#include "cli/option_table.h"

namespace korvane {

const CommandLine& ImportCommandLine();

// argv[0] is "import"; returns the exit status.
int RunImportCommand(int argc, char** argv);

}  // namespace korvane
