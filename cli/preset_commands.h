// korvane presets, and korvane new NAME [-o FILE.krva]: the built-in preset library.
#pragma once

namespace korvane {

// argv[0] is "presets"; returns the exit status.
int RunPresetsCommand(int argc, char** argv);
// argv[0] is "new"; returns the exit status.
int RunNewCommand(int argc, char** argv);

}  // namespace korvane
