// Where a new composition is saved and exported before it has a name.
#pragma once

#include <string>

namespace korvane {

// The executable's directory followed by "new"; the working directory followed by "new" when the
// executable's directory cannot be written (an installed copy).
std::string DefaultStem();

}  // namespace korvane
