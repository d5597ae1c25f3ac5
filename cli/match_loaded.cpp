// The match of the korvane executable: korvane-match.so, loaded when `korvane match` runs.
#include <cstdlib>

#include "cli/match_library.h"
#include "cli/program_library.h"

namespace korvane {

namespace {

const MatchTable* loaded = nullptr;

}  // namespace

bool RequireMatch() {
  if (!loaded)
    loaded = LoadProgramTable<MatchTable>(KORVANE_MATCH_LIBRARY_NAME, KORVANE_MATCH_LIBRARY_FROM_BINARY,
                                          KORVANE_MATCH_ENTRY, "the match");
  return loaded != nullptr;
}

const MatchTable& Match() {
  if (!loaded)
    std::abort();  // the command went on without asking RequireMatch()
  return *loaded;
}

}  // namespace korvane
