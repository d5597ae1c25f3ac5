// What a parameter means in the sound, in words and in the units the sound uses: the role the kind
// table gives it and its value worked out by the same plan functions the generators and effects use.
#pragma once

#include <string>

#include "document/sound_document.h"

namespace korvane {

struct ParameterText {
  std::string role;   // "pitch spread A"
  std::string value;  // "203 Hz – 8.78 kHz, 76000 grains per second"
};

// Parameter `column` of the element, of those its kind shows as sliders.
ParameterText DescribeParameter(const SoundElement& element, int column);

// The kind's name as the palette and the timeline call it: "Swing".
std::string KindName(int kind);

// Timeline pixels as milliseconds: 2.5 ms each.
std::string FormatMilliseconds(int32_t timelinePixels);

}  // namespace korvane
