// The files made from the option tables at build time: the bash completion, and the synopsis of the
// manual page (the rest of the page is written by hand). The committed copies are held to them by a
// test; `cmake --build build --target korvane_update_command_line_pages` writes them anew.
#pragma once

#include <span>
#include <string>

#include "cli/option_table.h"

namespace korvane {

// The completion script for bash (packaging/korvane.bash-completion).
std::string BashCompletion(const CommandLine& program, std::span<const CommandLine* const> commands);

// The SYNOPSIS section of the manual page in man(7) macros, from its ".SH SYNOPSIS" line on.
std::string ManualSynopsis(const CommandLine& program, std::span<const CommandLine* const> commands);

// The page with its SYNOPSIS section (up to the next ".SH") replaced by `synopsis`; false when the page
// has no such section.
bool WithSynopsis(const std::string& page, const std::string& synopsis, std::string& made);

}  // namespace korvane
