// korvane plot FILE.krva|AUDIO… [-o OUT.png] [--no-trim]: the waveform above the spectrogram, as a PNG.
#pragma once

#include "cli/option_table.h"

namespace korvane {

const CommandLine& PlotCommandLine();

// argv[0] is "plot"; returns the exit status.
int RunPlotCommand(int argc, char** argv);

}  // namespace korvane
