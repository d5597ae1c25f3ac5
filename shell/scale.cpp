#include "shell/scale.h"

namespace korvane {

Layout ScaledLayout(const WorkArea& area, int scale) {
  return ComputeLayout(area.width / scale, area.height / scale);
}

int AutomaticScale(float dpi, const WorkArea& area) {
  constexpr int Doubled = 2;
  if (dpi < HighDensityDpi)
    return SmallestScale;
  const Layout layout = ScaledLayout(area, Doubled);
  const bool fits =
      layout.clientWidth * Doubled <= area.width && layout.clientHeight * Doubled <= area.height;
  return fits ? Doubled : SmallestScale;
}

int ChooseScale(int argumentScale, const char* environmentScale, float dpi, const WorkArea& area,
                std::string& warning) {
  if (argumentScale != 0)
    return argumentScale;
  if (environmentScale != nullptr && *environmentScale != '\0') {
    int scale = 0;
    if (ParseScale(environmentScale, scale))
      return scale;
    warning = std::string("KORVANE_SCALE is \"") + environmentScale +
              "\", not a whole number from 1 to 4; the scale is chosen for the display";
  }
  return AutomaticScale(dpi, area);
}

}  // namespace korvane
