// The match linked into the program that uses the commands (the tests).
#include "cli/match_library.h"

namespace korvane {

bool RequireMatch() {
  return true;
}

const MatchTable& Match() {
  return LinkedMatch();
}

}  // namespace korvane
