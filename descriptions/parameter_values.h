// What a parameter's value means in the sound, in the units the sound uses: worked out by the same
// plan functions the generators and effects render from, so a description is always the truth.
#pragma once

#include <string>

#include "document/sound_document.h"

namespace korvane {

// Parameter `column` of the element: "203 Hz – 8.78 kHz, 76000 grains per second", "-6.0 dB at
// 1.21 kHz", the seed as a plain number. Empty for a column outside the parameters.
std::string DescribeParameterValue(const SoundElement& element, int column);

// The same value in a few characters, for the panel's units view: the leading quantity of the
// description ("-6.0 dB", "203 Hz–8.78 kHz", "12.3 ms", "^0.52", "76000/s", the seed). Empty as above.
std::string ShortParameterValue(const SoundElement& element, int column);

// What the units view shows above a slider in place of its glyph: an Eq band's centre frequency
// ("1.21k"); empty for every other slider.
std::string ParameterHeading(const SoundElement& element, int column);

}  // namespace korvane
