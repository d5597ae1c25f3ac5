#include "editor/parameter_text.h"

#include <cstdio>

namespace korvane {

ParameterText DescribeParameter(const SoundElement& element, int column) {
  return {"parameter " + std::to_string(column), std::to_string(element.params[column])};
}

std::string KindName(int kind) {
  return "kind " + std::to_string(kind);
}

std::string FormatMilliseconds(int32_t timelinePixels) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f ms", timelinePixels * 2.5);
  return text;
}

}  // namespace korvane
