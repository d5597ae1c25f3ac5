// Where a new composition is saved and exported before it has a name.
#pragma once

#include <string>

namespace korvane {

// The working directory followed by "new" (started from the desktop, the user's home). Never the
// executable's directory: an installed copy's folder may be writable, and work must not land among the
// programs.
std::string DefaultStem();

}  // namespace korvane
