/*
 * Picks the window's whole-number scale from the command line, the environment or the display's
 * density. Whether a scale fits is judged by dividing the work area by it, computing a layout for
 * that smaller area and checking that the layout's size times the scale stays within the screen.
 */
#include "shell/scale.h"

namespace korvane {

Layout ScaledLayout(const WorkArea& area, int scale) {
  // Integer division drops the remainder: a width of 1367 at scale 2 is laid out as 683.
  return ComputeLayout(area.width / scale, area.height / scale);
}

int AutomaticScale(float dpi, const WorkArea& area) {
  constexpr int Doubled = 2;
  // A density of exactly 192 goes on to the size check.
  if (dpi < HighDensityDpi)
    return SmallestScale;
  const Layout layout = ScaledLayout(area, Doubled);
  const bool fits =
      layout.clientWidth * Doubled <= area.width && layout.clientHeight * Doubled <= area.height;
  return fits ? Doubled : SmallestScale;
}

bool ScaleFits(const WorkArea& area, int scale) {
  const Layout layout = ScaledLayout(area, scale);
  return layout.clientWidth * scale <= area.width && layout.clientHeight * scale <= area.height;
}

namespace {

// A scale asked for that would put the window's edges off the screen gives way to the largest that fits.
int FittingScale(int asked, const char* source, const WorkArea& area, std::string& warning) {
  if (ScaleFits(area, asked))
    return asked;
  int scale = asked - 1;
  while (scale > SmallestScale && !ScaleFits(area, scale))
    --scale;
  warning = std::string(source) + " " + std::to_string(asked) + " does not fit the " +
            std::to_string(area.width) + " x " + std::to_string(area.height) + " screen; scale " +
            std::to_string(scale) + " instead";
  return scale;
}

}  // namespace

int ChooseScale(int argumentScale, const char* environmentScale, float dpi, const WorkArea& area,
                std::string& warning) {
  // 0 means no argument was given; any other value wins and KORVANE_SCALE is not read.
  if (argumentScale != 0)
    return FittingScale(argumentScale, "--scale", area, warning);
  if (environmentScale != nullptr && *environmentScale != '\0') {
    int scale = 0;
    if (ParseScale(environmentScale, scale))
      return FittingScale(scale, "KORVANE_SCALE", area, warning);
    // An unset or empty variable reaches the automatic choice without this warning.
    warning = std::string("KORVANE_SCALE is \"") + environmentScale +
              "\", not a whole number from 1 to 4; the scale is chosen for the display";
  }
  return AutomaticScale(dpi, area);
}

}  // namespace korvane
