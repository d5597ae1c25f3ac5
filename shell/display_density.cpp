#include "shell/display_density.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstring>

#if KORVANE_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace korvane {

namespace {

constexpr float MillimetresPerInch = 25.4f;

// The X server's screen: its width in pixels over its width in millimetres.
float XScreenDpi() {
#if KORVANE_HAVE_X11
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0)
    return 0;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr)
    return 0;
  const int screen = DefaultScreen(display);
  const int pixels = DisplayWidth(display, screen), millimetres = DisplayWidthMM(display, screen);
  XCloseDisplay(display);
  // Whole millimetres make the quotient a little off (2048 pixels in 271 mm: 191.95); the server
  // means the whole number nearest to it, as its own tools show it.
  return millimetres > 0
             ? std::round(static_cast<float>(pixels) * MillimetresPerInch / static_cast<float>(millimetres))
             : 0;
#else
  return 0;
#endif
}

}  // namespace

float ReadDisplayDpi() {
  float diagonal = 0;
  if (SDL_GetDisplayDPI(0, &diagonal, nullptr, nullptr) == 0 && diagonal > 0)
    return diagonal;
  return XScreenDpi();
}

}  // namespace korvane
