/*
 * Turns kind table entries and timeline lengths into display text, checking the kind before it
 * indexes the table.
 */
#include "editor/parameter_text.h"

#include <cstdio>

#include "document/kinds.h"

namespace korvane {

namespace {

constexpr double SamplesPerMillisecond = 44.1;

}  // namespace

ParameterText DescribeParameter(const SoundElement& element, int column, ParameterValueFunction value) {
  if (!IsKnownKind(element.kind) || column < 0 || column >= Kinds[element.kind].sliderCount)
    return {};
  const char* role = Kinds[element.kind].roles[column].name;
  // A null role name or value function gives an empty string.
  return {role != nullptr ? role : "", value != nullptr ? value(element, column) : ""};
}

std::string KindName(int kind) {
  return IsKnownKind(kind) ? Kinds[kind].name : "kind " + std::to_string(kind);
}

std::string FormatMilliseconds(int32_t timelinePixels) {
  char text[32];
  // TimeUnit is samples per pixel, so 4 pixels are 441 samples, shown as "10.0 ms".
  std::snprintf(text, sizeof text, "%.1f ms", timelinePixels * TimeUnit / SamplesPerMillisecond);
  return text;
}

}  // namespace korvane
