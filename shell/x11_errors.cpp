#include "shell/x11_errors.h"

#if KORVANE_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#endif

namespace korvane {

#if KORVANE_HAVE_X11

namespace {

// Xlib takes a plain function, so the handler it replaces is kept here, once for the process.
XErrorHandler handlerBefore = nullptr;

int HandleXError(Display* display, XErrorEvent* error) {
  if (error->error_code == BadWindow && error->request_code == X_SendEvent)
    return 0;
  return handlerBefore != nullptr ? handlerBefore(display, error) : 0;
}

}  // namespace

void LetWakeupsToClosedWindowsPass() {
  const XErrorHandler before = XSetErrorHandler(HandleXError);
  if (before != HandleXError)
    handlerBefore = before;
}

#else

void LetWakeupsToClosedWindowsPass() {}

#endif

}  // namespace korvane
