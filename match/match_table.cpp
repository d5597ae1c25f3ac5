#include "match/match_table.h"

namespace korvane {

const MatchTable& LinkedMatch() {
  static const MatchTable table{CheckRecording, MatchRecording, MatchedDocument};
  return table;
}

}  // namespace korvane
