// What the mouse does on the timeline canvas: pick, select by click and band, mute, move, resize.
#include "editor/editor.h"

namespace korvane {}  // namespace korvane
