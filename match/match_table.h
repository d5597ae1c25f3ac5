// The match as one table of functions. A program that links this library takes LinkedMatch(); the
// korvane executable takes the same table from korvane-match.so (cli/match_library.h), which it loads
// only for `korvane match`, so no other command maps the optimiser or FFTW.
#pragma once

#include "match/match.h"
#include "match/recording.h"

// The one name korvane-match.so exports: a function with C linkage returning its table.
#define KORVANE_MATCH_ENTRY "KorvaneMatchTable"

namespace korvane {

struct MatchTable {
  decltype(&ReadMatchRecording) readRecording;
  decltype(&MatchRecording) matchRecording;
  decltype(&MatchedDocument) matchedDocument;
};

const MatchTable& LinkedMatch();

}  // namespace korvane
