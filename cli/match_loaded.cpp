// The match of the korvane executable: korvane-match.so, loaded when `korvane match` runs.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/match_library.h"
#include "cli/program_library.h"

namespace korvane {

namespace {

const MatchTable* loaded = nullptr;

}  // namespace

bool RequireMatch() {
  if (loaded)
    return true;
  using Entry = const MatchTable* (*)();
  std::string failure;
  const auto entry = reinterpret_cast<Entry>(LoadProgramLibraryEntry(
      KORVANE_MATCH_LIBRARY_NAME, KORVANE_MATCH_LIBRARY_FROM_BINARY, KORVANE_MATCH_ENTRY, failure));
  if (entry)
    loaded = entry();
  if (!loaded)
    std::fprintf(stderr, "korvane: the match cannot be loaded: %s\n", failure.c_str());
  return loaded != nullptr;
}

const MatchTable& Match() {
  if (!loaded)
    std::abort();  // the command went on without asking RequireMatch()
  return *loaded;
}

}  // namespace korvane
