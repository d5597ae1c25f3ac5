// The editor as a program: start-up, the message loop and shut-down around the SDL window.
#pragma once

namespace korvane {

// Runs the editor until it is closed. argv holds at most one parameter file to open and --scale N.
// Returns the exit status: 0, or 1 for arguments it does not take or when a resource cannot be created
// at start-up.
int RunEditor(int argc, char** argv);

}  // namespace korvane
