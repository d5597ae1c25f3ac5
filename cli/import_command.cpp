#include "cli/import_command.h"

#include <cstdio>

#include "cli/command_line.h"

namespace korvane {

int RunImportCommand(int, char**) {
  std::fprintf(stderr, "korvane import: not available in this build\n");
  return ExitUsage;
}

}  // namespace korvane
