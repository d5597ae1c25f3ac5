// The X server's errors that a quitting editor must not die of.
#pragma once

namespace korvane {

// SDL wakes its waiting event loop by sending an event to the window over a second connection to
// the X server. A wakeup sent as the window closes can reach the server after the window is gone, and
// the error comes back while SDL closes that connection; Xlib's own handler would then end the
// program with status 1 after a clean quit. From here on that one error (a sent event to a window
// that no longer exists) is let pass; every other X error goes to the handler there was before.
// Called before SDL starts: SDL puts back, as it closes its connections, the handler it found.
void LetWakeupsToClosedWindowsPass();

}  // namespace korvane
