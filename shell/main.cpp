// Korvane: the headless commands, or the editor when no command is named.
#include "cli/command_line.h"
#include "shell/editor_app.h"

int main(int argc, char** argv) {
  int exitStatus = korvane::ExitSuccess;
  if (korvane::RunHeadlessCommand(argc, argv, exitStatus))
    return exitStatus;
  return korvane::RunEditor(argc, argv);
}
