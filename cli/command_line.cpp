#include "cli/command_line.h"

namespace korvane {

bool RunHeadlessCommand(int, char**, int& exitStatus) {
  exitStatus = ExitUsage;
  return false;
}

}  // namespace korvane
