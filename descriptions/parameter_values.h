// What a parameter's value means in the sound, in the units the sound uses: worked out by the same
// plan functions the generators and effects render from, so a description is always the truth.
#pragma once

#include <string>

#include "document/sound_document.h"

namespace korvane {

// Parameter `column` of the element: "203 Hz – 8.78 kHz, 76000 grains per second", "-6.0 dB at
// 1.21 kHz", the seed as a plain number. Empty for a column outside the parameters.
std::string DescribeParameterValue(const SoundElement& element, int column);

}  // namespace korvane
