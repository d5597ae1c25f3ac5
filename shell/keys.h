// SDL key codes as the Windows virtual-key numbers that the editor's key table is indexed by.
#pragma once

#include <SDL2/SDL_keycode.h>

namespace korvane {

// 0 for keys that have no virtual-key number here; they are not passed on.
int VirtualKeyFromSdl(SDL_Keycode key);

}  // namespace korvane
