// korvane info FILE.krva|AUDIO… [--json]: duration, peaks, loudness and spectral centroid of each.
#pragma once

namespace korvane {

// argv[0] is "info"; returns the exit status.
int RunInfoCommand(int argc, char** argv);

}  // namespace korvane
