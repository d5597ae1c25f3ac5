// Keys held down while a file is dragged onto the window from another program. That program holds
// the keyboard during the drag, so its keys never reach this window as events: the display is asked
// which keys are down at the drop.
#pragma once

struct SDL_Window;

namespace korvane {

// Whether Tab is held down now, on any window's keyboard.
bool TabHeldDown(SDL_Window* window);

}  // namespace korvane
