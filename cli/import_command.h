// korvane import SAMPLE.wav -o OUT.krva [--into BASE.krva]
#pragma once

namespace korvane {

// argv[0] is "import"; returns the exit status.
int RunImportCommand(int argc, char** argv);

}  // namespace korvane
