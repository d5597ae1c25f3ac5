// korvane vary FILE.krva -n N [--mutate PERCENT] [--seed S] [-o DIR]
#pragma once

namespace korvane {

// argv[0] is "vary"; returns the exit status.
int RunVaryCommand(int argc, char** argv);

}  // namespace korvane
