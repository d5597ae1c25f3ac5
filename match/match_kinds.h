// The kinds a match may use, as a list of their machine names: "swing,rv".
#pragma once

#include <array>
#include <string>

#include "document/sound_document.h"

namespace korvane {

// Sets allowed to exactly the kinds the comma-separated list names (generators and effects, by their
// machine names). False, with allowed unchanged, for an unknown or empty name.
bool ReadMatchKinds(const std::string& list, std::array<bool, KindCount>& allowed);

}  // namespace korvane
