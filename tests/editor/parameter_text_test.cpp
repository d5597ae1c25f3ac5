// The tooltip of every slider of every kind: the role the kind table gives the parameter and its value
// in the units the sound uses, worked out by the plans the generators and effects render from. The
// first table holds a new element of each kind (length 144: 15876 samples); its figures are the worked
// values of the sound's own description (Swing's band of 7603.5 … 14753.5 pitch steps with 27624
// grains, Explosion's 383.19 Hz base and 65856 grains, Wood's 56-sample hits, Electric's 722 …).
#include <gtest/gtest.h>

#include <cmath>

#include "descriptions/parameter_values.h"
#include "document/kinds.h"
#include "editor/parameter_text.h"
#include "engine/equaliser.h"
#include "generators/generators.h"

namespace korvane {
namespace {

// Checks the tooltip texts of the parameter sliders against tables of cases, each giving a kind, a
// column, a raw slider value and the two strings expected. ElementWith builds a whole element
// around that one value, since some texts also read other parameters, and ExpectDescribed has it
// described and compares both strings. One test walks the kinds at their defaults and counts its
// rows against the kind table, one compares the equaliser's band names with the band frequencies,
// and the last covers range ends and changes of wording.
struct ParameterCase {
  int kind;
  // Index into the element's params. For Eq it is also the band number, since the roles of
  // Kinds[Eq] are looked up by band.
  int column;
  // The raw slider value, from 0 to 200000 in these cases. Its meaning depends on kind and column:
  // 100000 is 0.0 dB for Vol's gain but 1 times the recorded speed for a Sample.
  int32_t value;
  const char* role;
  // Compared in full, so digits, sign, unit and the dash between two frequencies must all match.
  const char* text;
};

// An element as the palette makes it (a sample as the import does, at its recorded speed), with one
// parameter set.
SoundElement ElementWith(const ParameterCase& c) {
  SoundDocument document;
  // The document is empty before this, so the new element is slot 0. A Sample is added as a Swing
  // and gets its real kind below.
  AddElement(document, c.kind == Sample ? Swing : c.kind, 100, 100);
  SoundElement& element = document.elements[0];
  element.kind = static_cast<uint8_t>(c.kind);
  if (c.kind == Sample) {
    // ApplyKindDefaults is not called for a Sample, so its length is set by hand to that of the
    // other kinds' new elements: 15876 samples, or 15876 / 44100 = 0.36 s.
    element.length = 144;
    // 100000 is the recorded speed. The playback rate cases overwrite it below; the volume cases
    // keep it.
    element.params[1] = 100000;
  } else {
    ApplyKindDefaults(document, 0);
  }
  // Comes after the defaults, which would otherwise overwrite the value under test. The other
  // columns keep their defaults, and some texts need them: Swing's pitch spread A starts at the
  // 194 Hz that pitch A gives.
  element.params[c.column] = c.value;
  // element is a reference into the local document, so a plain return would copy it. The result is
  // built before document is destroyed, and nothing reads the moved-from element afterwards.
  return std::move(element);
}

// Uses EXPECT and not ASSERT, so a wrong row is reported and the rows after it still run.
void ExpectDescribed(const ParameterCase& c) {
  const ParameterText text = DescribeParameter(ElementWith(c), c.column, DescribeParameterValue);
  EXPECT_EQ(text.role, c.role) << "kind " << c.kind << ", column " << c.column;
  // The message includes the value because the last table has several rows for the same kind and
  // column.
  EXPECT_EQ(text.value, c.text) << "kind " << c.kind << ", column " << c.column << " at " << c.value;
}

// A row writes its own value into the element, so a default changed in the kind table has to be
// changed here too. Columns a row only reads along come from ApplyKindDefaults: Explosion's bump
// count says the bump mix is off because column 9 is left at 0.
TEST(ParameterText, EverySliderOfEveryKindAtItsDefault) {
  // Grain rates are counts over the element's 0.36 s: Swing's 27624 / 0.36 = 76733 per second,
  // Explosion's 65856 / 0.36 = 182933. Hit rates come from the spacing in samples: Wood's 44100 /
  // 56 = 787.5 reads 788, Electric's 44100 / 722 = 61.08 reads 61. Exponents have no common scale:
  // Swing's 96000 gives 3.84, which fits value / 25000, while Explosion's 20000 gives 1.00, which
  // fits value / 20000.
  const ParameterCase cases[] = {
      {Sample, 0, 170000, "volume", "-1.9 dB"},
      {Sample, 1, 100000, "playback rate", "1 times the recorded speed"},
      {Swing, 0, 170000, "volume", "-1.9 dB"},
      {Swing, 1, 0, "seed", "0"},
      {Swing, 2, 47000, "pitch A", "from 194 Hz"},
      {Swing, 3, 110000, "pitch spread A", "194 Hz – 8.77 kHz, 76733 grains per second"},
      {Swing, 4, 24000, "spectral peak A", "loudest near 644 Hz"},
      {Swing, 5, 96000, "spectral sharpness A", "exponent 3.84"},
      {Swing, 6, 100000, "time peak A", "loudest at 161 ms"},
      {Swing, 7, 38000, "pitch B", "from 151 Hz"},
      {Swing, 8, 14000, "pitch spread B", "151 Hz – 284 Hz, 17461 grains per second"},
      {Swing, 9, 18000, "spectral peak B", "loudest near 245 Hz"},
      {Swing, 10, 45000, "spectral sharpness B", "exponent 1.80"},
      {Swing, 11, 100000, "time peak B", "loudest at 161 ms"},
      {Swing, 12, 100000, "layer B gain", "0.0 dB against layer A"},
      {Explosion, 0, 170000, "volume", "-1.9 dB"},
      {Explosion, 1, 0, "seed", "0"},
      {Explosion, 2, 12000, "pitch", "from 383 Hz"},
      {Explosion, 3, 190000, "frequency spread", "383 Hz – 13.7 kHz"},
      {Explosion, 4, 10000, "spectral peak", "loudest near 1.01 kHz"},
      {Explosion, 5, 20000, "spectral sharpness", "exponent 1.00"},
      {Explosion, 6, 0, "time peak", "loudest at 0.0 ms"},
      {Explosion, 7, 20000, "time sharpness", "exponent 1.00"},
      {Explosion, 8, 100000, "density", "182933 grains per second"},
      {Explosion, 9, 0, "bump mix", "off"},
      {Explosion, 10, 0, "bump count", "3 bumps (bump mix off)"},
      {Magic, 0, 50000, "volume", "-14.5 dB"},
      {Magic, 1, 0, "seed", "0"},
      {Magic, 2, 59000, "pitch", "orb 335 Hz, sparkles 84.2 Hz"},
      {Magic, 3, 7000, "glide floor and sparkle spread", "glides to 22.8 Hz, sparkles over 4.5 Hz"},
      {Magic, 4, 74000, "drive", "exponent 15.43"},
      {Magic, 5, 60000, "sparkle level", "-14.0 dB against the orb"},
      {Wood, 0, 170000, "volume", "-1.9 dB"},
      {Wood, 1, 0, "seed", "0"},
      {Wood, 2, 0, "time peak", "loudest at 0.0 ms"},
      {Wood, 3, 58000, "pitch", "lowest mode 184 Hz"},
      {Wood, 4, 120000, "mode spacing", "39.3 cents apart, up to 16.2 kHz"},
      {Wood, 5, 74000, "spectral peak", "loudest near 1.56 kHz"},
      {Wood, 6, 200000, "spectral sharpness", "exponent 10.00"},
      {Wood, 7, 160000, "hit density", "788 hits per second"},
      {Metal, 0, 170000, "element volume", "-1.9 dB"},
      {Metal, 1, 0, "random seed", "0"},
      {Metal, 2, 110000, "base pitch", "450 Hz"},
      {Metal, 3, 80000, "frequency spread", "partials over 4.81 kHz above the base"},
      {Metal, 4, 46000, "spectral curve split", "loudest near 1.54 kHz"},
      {Metal, 5, 19000, "spectral curve exponent", "exponent 0.95"},
      {Metal, 6, 0, "time curve split", "loudest at 0.0 ms"},
      {Metal, 7, 20000, "time curve exponent", "exponent 1.00"},
      {Metal, 8, 57000, "number of partials", "17 partials"},
      {Metal, 9, 130000, "amplitude seed and accents",
       "seed 130000; accents on one partial in 13, times 6.1"},
      {Metal, 10, 0, "rattle level", "off"},
      {Metal, 11, 190000, "rattle density", "279 pings per partial (rattle off)"},
      {Metal, 12, 0, "rattle pitch factor", "0.50 times the partials' pitch"},
      {Metal, 13, 4000, "excitation sparsity", "fed at every sample"},
      {Electric, 0, 170000, "volume", "-1.9 dB"},
      {Electric, 1, 0, "seed", "0"},
      {Electric, 2, 20000, "time peak", "loudest at 26.9 ms"},
      {Electric, 3, 45000, "time sharpness", "exponent 1.12"},
      {Electric, 4, 55000, "start pitch", "lowest mode 253 Hz"},
      {Electric, 5, 190000, "start spacing", "51.9 Hz between modes"},
      {Electric, 6, 46000, "start spectral peak", "loudest near 3.26 kHz"},
      {Electric, 7, 0, "end pitch", "lowest mode 52.0 Hz"},
      {Electric, 8, 14000, "end spacing", "3.8 Hz between modes"},
      {Electric, 9, 4000, "end spectral peak", "loudest near 71.1 Hz"},
      {Electric, 10, 7000, "spectral sharpness", "exponent 0.38"},
      {Electric, 11, 129000, "hit density", "61 hits per second"},
      {Electric, 12, 10000, "randomness", "no boosts"},
      {Electric, 13, 200000, "notch depth", "100 %"},
      {Fire, 0, 170000, "volume", "-1.9 dB"},
      {Fire, 1, 0, "seed", "0"},
      {Fire, 2, 0, "time peak", "loudest at 0.0 ms"},
      {Fire, 3, 45000, "time sharpness", "exponent 1.12"},
      {Fire, 4, 16000, "start pitch", "lowest mode 82.4 Hz"},
      {Fire, 5, 78000, "start spacing", "21.3 Hz between modes"},
      {Fire, 6, 22000, "start spectral peak", "loudest near 679 Hz"},
      {Fire, 7, 34000, "end pitch", "lowest mode 138 Hz"},
      {Fire, 8, 184000, "end spacing", "50.2 Hz between modes"},
      {Fire, 9, 38000, "end spectral peak", "loudest near 2.55 kHz"},
      {Fire, 10, 17000, "spectral sharpness", "exponent 0.77"},
      {Fire, 11, 170000, "hit density", "140 hits per second"},
      {Fire, 12, 0, "crackle level", "off"},
      {Vol, 0, 100000, "gain", "0.0 dB"},
      {Vol, 1, 0, "envelope split point", "peak 0.0 ms into the stretch"},
      {Vol, 2, 0, "envelope exponent", "flat"},
      {Vol, 3, 0, "saturation", "off"},
      {Rv, 0, 16000, "echo level", "-21.5 dB"},
      {Rv, 1, 12000, "random seed and pre-delay", "seed 12000, pre-delay 14.0 ms"},
      {Rv, 2, 100000, "density", "4 early and 69 late echoes"},
      {Eq, 0, 100000, "band gain 172 Hz", "0.0 dB at 172 Hz"},
      {Eq, 1, 100000, "band gain 345 Hz", "0.0 dB at 345 Hz"},
      {Eq, 2, 100000, "band gain 517 Hz", "0.0 dB at 517 Hz"},
      {Eq, 3, 100000, "band gain 689 Hz", "0.0 dB at 689 Hz"},
      {Eq, 4, 100000, "band gain 861 Hz", "0.0 dB at 861 Hz"},
      {Eq, 5, 100000, "band gain 1206 Hz", "0.0 dB at 1.21 kHz"},
      {Eq, 6, 100000, "band gain 1550 Hz", "0.0 dB at 1.55 kHz"},
      {Eq, 7, 100000, "band gain 2067 Hz", "0.0 dB at 2.07 kHz"},
      {Eq, 8, 100000, "band gain 2584 Hz", "0.0 dB at 2.58 kHz"},
      {Eq, 9, 100000, "band gain 3445 Hz", "0.0 dB at 3.45 kHz"},
      {Eq, 10, 100000, "band gain 5168 Hz", "0.0 dB at 5.17 kHz"},
      {Eq, 11, 100000, "band gain 7235 Hz", "0.0 dB at 7.24 kHz"},
      {Eq, 12, 100000, "band gain 10336 Hz", "0.0 dB at 10.3 kHz"},
      {Eq, 13, 100000, "band gain 14126 Hz", "0.0 dB at 14.1 kHz"},
  };
  // Adds up the sliders of all kinds. The rows above come to 102, among them 2 for Sample, 13 for
  // Swing and 14 for Eq.
  int shown = 0;
  for (int kind = 0; kind < KindCount; ++kind)
    shown += Kinds[kind].sliderCount;
  // Stops the test when a slider gets no row or a row has no slider. Only the number is compared,
  // so keep exactly one row for each kind and column.
  ASSERT_EQ(std::size(cases), static_cast<size_t>(shown));
  for (const ParameterCase& c : cases)
    ExpectDescribed(c);
}

// The table names each band by the frequency the equaliser gives it, in whole hertz.
TEST(ParameterText, EachEqualiserBandIsNamedByItsOwnFrequency) {
  for (int band = 0; band < Kinds[Eq].sliderCount; ++band) {
    // lround gives the nearest whole hertz rather than cutting the fraction off. The value text
    // beside it is coarser, with three digits: the band named 1206 Hz reads 1.21 kHz, and 10336 Hz
    // reads 10.3 kHz.
    const std::string expected = "band gain " + std::to_string(std::lround(EqBandFrequency(band))) + " Hz";
    EXPECT_EQ(Kinds[Eq].roles[band].name, expected) << "band " << band;
  }
}

// Switches, ends of ranges and the values where the words change.
TEST(ParameterText, SwitchesEndsAndTurningPoints) {
  // A gain of 0 has no finite decibel value, so it gets a word. Vol's gain is linear: 200000 /
  // 100000 = 2, which is +6.0 dB. Explosion's bump mix of 100000 leaves half the level between the
  // bumps, -6.0 dB. Eq goes by ratio: twice the middle gives +21.7 dB, half of it -21.7 dB.
  // Electric's notch exponent fits 1 + 7 * value / 200000, so 30000 gives 2.05. A Sample's rate at
  // 0 reads 1e-05, what a value of 1 would give, and not zero.
  const ParameterCase cases[] = {
      {Sample, 1, 200000, "playback rate", "2 times the recorded speed"},
      {Sample, 1, 0, "playback rate", "1e-05 times the recorded speed"},
      {Sample, 1, 150000, "playback rate", "1.5 times the recorded speed"},
      {Sample, 0, 0, "volume", "silent"},
      {Swing, 12, 0, "layer B gain", "layer B off"},
      {Swing, 7, 38000, "pitch B", "from 151 Hz"},
      {Swing, 2, 200000, "pitch A", "above 8.78 kHz: every grain skipped"},
      {Swing, 4, 200000, "spectral peak A", "peak above the band: its top is loudest"},
      {Explosion, 9, 100000, "bump mix", "between the bumps -6.0 dB"},
      {Explosion, 9, 200000, "bump mix", "between the bumps silent"},
      {Explosion, 10, 200000, "bump count", "20 bumps (bump mix off)"},
      {Magic, 4, 0, "drive", "off"},
      {Magic, 5, 0, "sparkle level", "off"},
      {Metal, 8, 0, "number of partials", "1 partial"},
      {Metal, 3, 200000, "frequency spread", "partials over 12.0 kHz above the base"},
      {Metal, 13, 200000, "excitation sparsity", "fed one sample in 30"},
      {Metal, 10, 100000, "rattle level", "+15.9 dB against the partials"},
      {Metal, 9, 0, "amplitude seed and accents", "seed 0, no accents"},
      {Electric, 12, 30000, "randomness", "every mode raised up to 2 times, notches exponent 2.05"},
      {Electric, 12, 200000, "randomness", "one mode in 8 raised up to 5 times, notches exponent 8.00"},
      {Electric, 13, 0, "notch depth", "off"},
      {Fire, 12, 100000, "crackle level", "+11.0 dB against the first stage"},
      {Fire, 11, 200000, "hit density", "2321 hits per second"},
      {Vol, 0, 200000, "gain", "+6.0 dB"},
      {Vol, 0, 0, "gain", "silent"},
      {Vol, 1, 127500, "envelope split point", "peak 228 ms into the stretch"},
      {Vol, 2, 200000, "envelope exponent", "exponent 10.00"},
      {Vol, 3, 100000, "saturation", "exponent 20.50"},
      {Rv, 0, 200000, "echo level", "0.0 dB"},
      {Rv, 2, 0, "density", "2 early and 12 late echoes"},
      {Eq, 0, 0, "band gain 172 Hz", "silent at 172 Hz"},
      {Eq, 13, 200000, "band gain 14126 Hz", "+21.7 dB at 14.1 kHz"},
      {Eq, 6, 50000, "band gain 1550 Hz", "-21.7 dB at 1.55 kHz"},
      {Wood, 7, 0, "hit density", "220 hits per second"},
      {Wood, 5, 200000, "spectral peak", "peak above the highest mode"},
      {Swing, 0, 200000, "volume", "0.0 dB"},
      {Swing, 1, 12345, "seed", "12345"},
  };
  // The rows are not counted here: this table is a choice of values, and a column may appear
  // several times or not at all.
  for (const ParameterCase& c : cases)
    ExpectDescribed(c);
}

}  // namespace
}  // namespace korvane
