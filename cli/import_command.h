// korvane import SAMPLE -o OUT.krva [--into BASE.krva] [--convert [--from SECONDS]]
#pragma once

namespace korvane {

// argv[0] is "import"; returns the exit status.
int RunImportCommand(int argc, char** argv);

}  // namespace korvane
