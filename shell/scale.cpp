/*
 * Reads the editor's arguments and settles the whole-number scale of its window.
 * ParseEditorArguments leaves the scale at 0 when none is given, which ChooseScale takes as leave
 * to try the environment's text and then AutomaticScale. Both texts go through ParseScale, but a
 * bad argument stops the start while a bad environment value only sets a warning.
 */
#include "shell/scale.h"

namespace korvane {

bool ParseScale(const std::string& text, int& scale) {
  // The length test refuses "04", "+2" and "2 " as well as the empty text.
  if (text.size() != 1 || text[0] < '0' + SmallestScale || text[0] > '0' + LargestScale)
    return false;
  scale = text[0] - '0';
  return true;
}

Layout ScaledLayout(const WorkArea& area, int scale) {
  return ComputeLayout(area.width / scale, area.height / scale);
}

int AutomaticScale(float dpi, const WorkArea& area) {
  constexpr int Doubled = 2;
  if (dpi < HighDensityDpi)
    return SmallestScale;
  // On a work area of 1920 × 1080 the layout is computed for 960 × 540, and its client size times
  // 2 must still be within 1920 × 1080.
  const Layout layout = ScaledLayout(area, Doubled);
  const bool fits =
      layout.clientWidth * Doubled <= area.width && layout.clientHeight * Doubled <= area.height;
  return fits ? Doubled : SmallestScale;
}

bool ParseEditorArguments(int argc, char** argv, EditorArguments& arguments, std::string& problem) {
  const std::string ScaleOption = "--scale";
  const std::string scaleRange = "a whole number from 1 to 4";
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    std::string value;
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
      continue;
    }
    if (!optionsEnded && argument == "--recover") {
      arguments.recover = true;
      continue;
    }
    if (!optionsEnded && argument == ScaleOption) {
      if (i + 1 >= argc) {
        problem = "--scale needs " + scaleRange;
        return false;
      }
      value = argv[++i];
    } else if (!optionsEnded && argument.rfind(ScaleOption + "=", 0) == 0) {
      // "--scale=" leaves an empty value, which ParseScale refuses below.
      value = argument.substr(ScaleOption.size() + 1);
    } else if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
      // A lone "-" is too short to be an option and is taken as a file name, as is anything after
      // "--".
      problem = "the editor does not know the option " + argument;
      return false;
    } else {
      if (!arguments.file.empty()) {
        problem = "the editor opens one file at a time";
        return false;
      }
      arguments.file = argument;
      continue;
    }
    if (!ParseScale(value, arguments.scale)) {
      problem = "--scale takes " + scaleRange + ", not \"" + value + "\"";
      return false;
    }
  }
  if (arguments.recover && !arguments.file.empty()) {
    problem = "--recover opens the unsaved work, not a file";
    return false;
  }
  return true;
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
