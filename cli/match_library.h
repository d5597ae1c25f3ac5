// The match's work for `korvane match` (match/match_table.h). The executable loads it from
// korvane-match.so when the command runs (cli/match_loaded.cpp); the tests have it linked in
// (cli/match_linked.cpp).
#pragma once

#include "match/match_table.h"

namespace korvane {

// Makes the table ready; false, with one line on standard error, when it cannot be loaded.
bool RequireMatch();

// The table, once RequireMatch() has said yes.
const MatchTable& Match();

}  // namespace korvane
