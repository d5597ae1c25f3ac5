// Entry point while the editor is not part of the build: only the headless commands run.
#include <cstdio>

#include "cli/command_line.h"

int main(int argc, char** argv) {
  int exitStatus = korvane::ExitSuccess;
  if (korvane::RunHeadlessCommand(argc, argv, exitStatus))
    return exitStatus;
  std::fprintf(stderr, "korvane: the editor is not part of this build; see korvane --help\n");
  return korvane::ExitUsage;
}
