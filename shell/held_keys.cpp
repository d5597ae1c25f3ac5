#include "shell/held_keys.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#if KORVANE_HAVE_X11 && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/keysym.h>
#endif

namespace korvane {

namespace {

#if KORVANE_HAVE_X11 && defined(SDL_VIDEO_DRIVER_X11)
// The X server's own record of the keyboard, which follows the keys whichever window has the focus.
bool HeldOnX11Display(Display* display, KeySym symbol) {
  char keys[32] = {};
  XQueryKeymap(display, keys);
  const KeyCode code = XKeysymToKeycode(display, symbol);
  return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
}
#endif

}  // namespace

bool TabHeldDown(SDL_Window* window) {
#if KORVANE_HAVE_X11 && defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window != nullptr && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
    return HeldOnX11Display(info.info.x11.display, XK_Tab);
#else
  static_cast<void>(window);
#endif
  // Elsewhere only the keys this window was told of.
  return SDL_GetKeyboardState(nullptr)[SDL_SCANCODE_TAB] != 0;
}

}  // namespace korvane
