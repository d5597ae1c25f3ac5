// The entry of korvane-match.so (match/match_table.h).
#include "match/match_table.h"

extern "C" __attribute__((visibility("default"))) const korvane::MatchTable* KorvaneMatchTable() {
  return &korvane::LinkedMatch();
}
