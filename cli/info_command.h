// korvane info FILE.krva|AUDIO… [--json]: duration, peaks, loudness and spectral centroid of each.
#pragma once

#include "cli/option_table.h"

namespace korvane {

const CommandLine& InfoCommandLine();

// argv[0] is "info"; returns the exit status.
int RunInfoCommand(int argc, char** argv);

}  // namespace korvane
