// How densely the display shows its pixels.
#pragma once

namespace korvane {

// The density the primary display reports, in dots per inch; 0 when it reports none. SDL asks the
// display's outputs; where they tell no physical size (a virtual display), an X server's own screen
// size is asked instead.
float ReadDisplayDpi();

}  // namespace korvane
