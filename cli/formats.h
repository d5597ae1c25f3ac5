// The audio formats' work for the commands (formats/formats_table.h). The executable loads it from
// korvane-formats.so the first time a command asks for it (cli/formats_loaded.cpp); the tests have it
// linked in (cli/formats_linked.cpp).
#pragma once

#include "formats/formats_table.h"

namespace korvane {

// Makes the table ready; false, with one line on standard error, when it cannot be loaded. A command
// that encodes, resamples, measures, draws or reads audio other than its own WAV files asks first, on
// its own thread, before any work starts.
bool RequireFormats();

// The table, once RequireFormats() has said yes.
const FormatsTable& Formats();

}  // namespace korvane
