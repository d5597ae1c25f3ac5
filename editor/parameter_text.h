// What the tooltips say about a parameter, a kind and a length: the role the kind table gives a
// slider, and its value in the sound's units from the function the shell hands the editor.
#pragma once

#include <cstdint>
#include <string>

#include "document/sound_document.h"

namespace korvane {

// A slider's value in the units the sound uses. The editor does not see the generators, whose plans
// tell it; whoever starts the editor hands it one (the descriptions' DescribeParameterValue).
using ParameterValueFunction = std::string (*)(const SoundElement& element, int column);

struct ParameterText {
  std::string role;   // "pitch spread A"
  std::string value;  // "203 Hz – 8.78 kHz, 76000 grains per second"; empty without a value function
};

// Slider `column` of the element; both empty for a column its kind shows no slider for.
ParameterText DescribeParameter(const SoundElement& element, int column, ParameterValueFunction value);

// The kind's name as the palette and the timeline call it: "Swing".
std::string KindName(int kind);

// Timeline pixels as milliseconds: 2.5 ms each.
std::string FormatMilliseconds(int32_t timelinePixels);

}  // namespace korvane
