// Korvane: the headless commands, or the editor when no command is named. The editor and SDL are
// loaded only in the second case (shell/editor_library.h).
#include "cli/command_line.h"
#include "shell/editor_library.h"

int main(int argc, char** argv) {
  int exitStatus = korvane::ExitSuccess;
  if (korvane::RunHeadlessCommand(argc, argv, exitStatus))
    return exitStatus;
  return korvane::RunEditorFromLibrary(argc, argv);
}
