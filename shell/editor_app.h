// The editor as a program: start-up, the message loop and shut-down around the SDL window.
#pragma once

namespace korvane {

// Runs the editor until it is closed; argv[1], when present, is the parameter file to open.
// Returns the exit status: 0, or 1 when a resource cannot be created at start-up.
int RunEditor(int argc, char** argv);

}  // namespace korvane
