/*
 * Reads a comma-separated list of kind names into flags, and leaves the caller's flags untouched
 * unless every name is known.
 */
#include "match/match_kinds.h"

#include "document/kinds.h"

namespace korvane {

bool ReadMatchKinds(const std::string& list, std::array<bool, KindCount>& allowed) {
  std::array<bool, KindCount> named{};
  std::size_t from = 0;
  while (from <= list.size()) {
    // Without a further comma the end is the list's size, so the next start lies past it and the
    // loop ends.
    const std::size_t comma = std::min(list.find(',', from), list.size());
    const std::string name = list.substr(from, comma - from);
    bool known = false;
    for (int kind = Swing; kind <= Eq; ++kind) {
      if (name == Kinds[static_cast<std::size_t>(kind)].machineName) {
        named[static_cast<std::size_t>(kind)] = true;
        known = true;
      }
    }
    if (!known)
      return false;
    from = comma + 1;
  }
  allowed = named;
  return true;
}

}  // namespace korvane
