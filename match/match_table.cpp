/*
 * Hands the three match functions out as one shared, constant table.
 */
#include "match/match_table.h"

namespace korvane {

const MatchTable& LinkedMatch() {
  static const MatchTable table{ReadMatchRecording, MatchRecording, MatchedDocument};
  return table;
}

}  // namespace korvane
