// korvane render FILE.krva… [-o OUT] [OPTIONS]: each file played and exported as the editor would.
#pragma once

#include "cli/option_table.h"

namespace korvane {

const CommandLine& RenderCommandLine();

// argv[0] is "render"; returns the exit status.
int RunRenderCommand(int argc, char** argv);

}  // namespace korvane
