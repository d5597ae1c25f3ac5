// A slider's value as the sound takes it, worked out by the plans the generators and effects
// themselves work from.
#include "descriptions/parameter_values.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "engine/equaliser.h"
#include "engine/render.h"
#include "engine/tables.h"
#include "engine/volume_reverb.h"
#include "generators/electric.h"
#include "generators/explosion.h"
#include "generators/fire.h"
#include "generators/magic.h"
#include "generators/metal.h"
#include "generators/swing.h"
#include "generators/wood.h"

namespace korvane {

namespace {

constexpr double SampleRate = 44100;  // of every sound
// 44.1 samples make one millisecond; MillisecondsOf divides by this, as the plans give times in
// samples.
constexpr double SamplesPerMillisecond = SampleRate / 1000.0;

// The text is cut to 159 characters and a terminator if it would be longer. Arguments pass through
// C varargs, so a std::string has to be handed over as c_str(), and each value must have the type
// its conversion names.
std::string Format(const char* format, ...) {
  char text[160];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  return text;
}

// Three figures or so, as a sound designer reads a frequency: 52.0 Hz, 335 Hz, 2.07 kHz, 14.1 kHz.
std::string Hertz(double hertz) {
  if (hertz < 100)
    return Format("%.1f Hz", hertz);
  // Frequencies pick their unit here before rounding: 335 stays in hertz with no decimals, while
  // 2069 goes on to the next test and reads 2.07 kHz.
  if (hertz < 1000)
    return Format("%.0f Hz", hertz);
  if (hertz < 10000)
    return Format("%.2f kHz", hertz / 1000);
  return Format("%.1f kHz", hertz / 1000);
}

// A gain as a level: 1 is 0.0 dB; no gain at all is silence.
std::string Decibels(double gain) {
  // Written as a negated test so that a NaN, like zero or a negative gain, ends here and never
  // reaches the logarithm.
  if (!(gain > 0))
    return "silent";
  const double level = 20 * std::log10(gain);
  // A gain of 0.5 gives -6.0 dB. Levels that would round to zero get a fixed text, because the
  // signed format would print them as +0.0 or -0.0.
  return std::fabs(level) < 0.05 ? "0.0 dB" : Format("%+.1f dB", level);
}

// Takes a length in samples: 542 samples read 12.3 ms, and 4410 samples read 100 ms without a
// decimal.
std::string MillisecondsOf(double samples) {
  const double ms = samples / SamplesPerMillisecond;
  return ms < 100 ? Format("%.1f ms", ms) : Format("%.0f ms", ms);
}

// Shortened looks for this exact wording to turn it into a caret, so the two must change together.
std::string Exponent(double exponent) {
  return Format("exponent %.2f", exponent);
}

// Things a render makes so many of, per second of the element.
std::string PerSecond(double count, int renderLength, const char* what) {
  // The render length is in samples: 500 grains in 22050 samples are 1000 per second. An empty
  // render gives a rate of 0 instead of a division by zero.
  const double rate = renderLength > 0 ? count * SampleRate / renderLength : 0;
  return Format("%.0f %s per second", rate, what);
}

// Callers pass a place that begins with "at " or "near "; WithoutLead strips exactly those two
// openings for the short form.
std::string Loudest(const std::string& where) {
  return "loudest " + where;
}

// The frequency of a pitch index (thousandths of an octave), read from the table the generators read.
double PitchHertz(double pitchIndex) {
  // The fraction of the index is dropped, then the entry is held inside the table, so an index
  // below or past the table reads its first or last pitch.
  const int entry = std::clamp(static_cast<int>(pitchIndex), 0, PitchTableSize - 1);
  return SharedTables().pitch[entry];
}

// A curve split s of 0 … 255 over a span: the part of the span where the curve peaks.
double AtSplit(int split, double span) {
  // Split 128 lies at half the span. The divisor is 256, so even split 255 stays just short of the
  // span's end.
  return split / 256.0 * span;
}

std::string Volume(int32_t volume) {
  return Decibels(MixGain(volume));
}

std::string Seed(int32_t seed) {
  return Format("%d", seed);
}

std::string SampleValue(const ElementParams& p, int column) {
  if (column == 0)
    return Volume(p[0]);
  return Format("%.3g times the recorded speed", SamplePlaybackRate(p[1]));
}

// Columns 2 to 6 belong to layer A and 7 to 11 to layer B, with the same five meanings in the same
// order. Column 12 is the level of B against A.
std::string SwingValue(const ElementParams& p, int column, int renderLength) {
  if (column == 12)
    return p[12] == 0 ? "layer B off" : Decibels(ParamFraction(2, p[12])) + " against layer A";
  const SwingLayer layer = column < 7 ? SwingLayer::A : SwingLayer::B;
  const SwingLayerPlan plan = PlanSwingLayer(p, layer, renderLength);
  // The highest grain pitch is itself excluded: a base that reaches it, once its fraction is
  // dropped, already counts as silent.
  const bool silent = static_cast<int>(plan.base) >= SwingHighestGrainPitch;
  std::string value;
  // Folds both layers onto one set of cases: column 4 and column 9 both give 2, the spectral
  // split, and the plan above already belongs to the right layer.
  switch ((column - 2) % 5) {
    case 0:
      // Grains are drawn from the base up; a base above the highest grain pitch leaves none.
      value = silent ? "above " + Hertz(PitchHertz(SwingHighestGrainPitch)) + ": every grain skipped"
                     : "from " + Hertz(PitchHertz(plan.base));
      break;
    case 1: {
      // The upper end stops one index below the excluded pitch, so the range shown never names a
      // pitch that the test for silence rules out.
      const double top = std::min(plan.base + plan.spread, SwingHighestGrainPitch - 1.0);
      value = silent ? "above " + Hertz(PitchHertz(SwingHighestGrainPitch)) + ": every grain skipped"
                     : Hertz(PitchHertz(plan.base)) + " – " + Hertz(PitchHertz(top)) + ", " +
                           PerSecond(plan.grainCount, renderLength, "grains");
      break;
    }
    case 2: {
      // The pitch curve is read at (k − base) · 256 / (base + spread): its peak may lie above the band.
      const double peak = plan.base + AtSplit(plan.spectralSplit, plan.base + plan.spread);
      value = peak > plan.base + plan.spread ? "peak above the band: its top is loudest"
                                             : Loudest("near " + Hertz(PitchHertz(peak)));
      break;
    }
    case 3:
      value = Exponent(plan.spectralExponent);
      break;
    default:
      // The split is taken over the plan's start window, not over the whole render length.
      value = Loudest("at " + MillisecondsOf(AtSplit(plan.timeSplit, plan.startWindow)));
      break;
  }
  // A layer that is off still gets its value worked out, with a note added. Shortened cuts the
  // text at " (", so the note is absent from the short form.
  return plan.enabled ? value : value + " (layer B off)";
}

// This plan's base and spread are in hertz already, so they go straight to Hertz without the pitch
// table that SwingValue needs.
std::string ExplosionValue(const ElementParams& p, int column, int renderLength) {
  const ExplosionPlan plan = PlanExplosion(p, renderLength);
  switch (column) {
    case 2:
      return "from " + Hertz(plan.baseFrequency);
    case 3:
      // The braces make the limit a double, since std::min takes two arguments of one type.
      return Hertz(plan.baseFrequency) + " – " +
             Hertz(std::min(plan.baseFrequency + plan.spread, double{ExplosionHighestGrainFrequency}));
    case 4:
      // The peak is a share of the spread alone, added to the base: base 100, spread 800 and split
      // 64 give 300 Hz.
      return Loudest("near " + Hertz(plan.baseFrequency + AtSplit(plan.spectralSplit, plan.spread)));
    case 5:
      return Exponent(plan.spectralExponent);
    case 6:
      return Loudest("at " + MillisecondsOf(AtSplit(plan.timeSplit, renderLength)));
    case 7:
      return Exponent(plan.timeExponent);
    case 8:
      return PerSecond(plan.grainCount, renderLength, "grains");
    case 9:
      // Away from the bumps the spectrum is weighted by 1 − h.
      return plan.combOn ? "between the bumps " + Decibels(1 - plan.bumpMix) : "off";
    default:
      return Format("%d bumps", plan.bumpCount) + (plan.combOn ? "" : " (bump mix off)");
  }
}

// Where a text names both orb and sparkles, the orb comes first, because Shortened keeps what
// stands before the first comma.
std::string MagicValue(const ElementParams& p, int column, int renderLength) {
  const MagicPlan plan = PlanMagic(p, renderLength);
  switch (column) {
    case 2:
      return "orb " + Hertz(plan.orbBase) + ", sparkles " + Hertz(plan.sparkleBase);
    case 3:
      // The floor is a stiffness: the square of the angular step per sample.
      return "glides to " + Hertz(std::sqrt(plan.orbFloor) / RadiansPerSampleOfOneHertz) +
             ", sparkles over " + Hertz(plan.sparkleSpread);
    case 4:
      return plan.driveOn ? Exponent(plan.driveExponent) : "off";
    default:
      // Dividing by the orb's own level makes the orb the 0 dB reference.
      return plan.sparklesOn ? Decibels(plan.sparkleGain / MagicOrbLevel) + " against the orb" : "off";
  }
}

std::string WoodValue(const ElementParams& p, int column, int renderLength) {
  const WoodPlan plan = PlanWood(p, renderLength);
  // One factor is made a double before the multiplication, so a long series of hits cannot
  // overflow an int.
  const double seriesLength = static_cast<double>(plan.hitCount) * plan.hitSpacing;
  // Modes count from 0, so the top one is the count less one; with no audible mode it falls back
  // to mode 0.
  const int topMode = std::max(0, plan.audibleModes - 1);
  switch (column) {
    case 2:
      return Loudest("at " + MillisecondsOf(AtSplit(plan.timeSplit, seriesLength)));
    case 3:
      return "lowest mode " + Hertz(PitchHertz(plan.basePitch));
    case 4:
      // A pitch-index step is a thousandth of an octave: 1.2 cents.
      return Format("%.1f cents apart, up to ", plan.modeStep * 1.2) +
             Hertz(PitchHertz(WoodModePitch(plan, topMode)));
    case 5:
      // This split is compared with the number of modes and used as a mode number, not as a share
      // of 256. One at or past the audible count has no mode to name.
      return plan.spectralSplit < plan.audibleModes
                 ? Loudest("near " + Hertz(PitchHertz(WoodModePitch(plan, plan.spectralSplit))))
                 : "peak above the highest mode";
    case 6:
      return Exponent(plan.spectralExponent);
    default:
      return Format("%.0f hits per second", SampleRate / plan.hitSpacing);
  }
}

// Base and spread are in hertz here, not pitch indices. Columns 2 and 3 change their meaning when
// the plan has a single partial.
std::string MetalValue(const ElementParams& p, int column, int renderLength) {
  const MetalPlan plan = PlanMetal(p, renderLength);
  const bool single = plan.partialCount == 1;
  // The excitation follows the time curve over all but the last 256 samples.
  const double excited = std::max(0, renderLength - 256);
  switch (column) {
    case 2:
      // A single partial has its base raised to at least 55 Hz and then multiplied by the pitch
      // factor; with several partials the base is shown as it is.
      return single ? Hertz(std::max(plan.basePitch, 55.0) * plan.singlePitchFactor) + ", one partial"
                    : Hertz(plan.basePitch);
    case 3:
      return single ? Format("pitch times %.3f", plan.singlePitchFactor)
                    : "partials over " + Hertz(plan.spread) + " above the base";
    case 4:
      // Divided by 255, unlike AtSplit, so the highest split reaches the very top of the spread.
      return Loudest("near " + Hertz(plan.basePitch + plan.spectralSplit / 255.0 * plan.spread));
    case 5:
      return Exponent(plan.spectralExponent);
    case 6:
      return Loudest("at " + MillisecondsOf(AtSplit(plan.timeSplit, excited)));
    case 7:
      return Exponent(plan.timeExponent);
    case 8:
      return Format(single ? "%d partial" : "%d partials", plan.partialCount);
    case 9:
      return plan.accents ? Format("seed %d; accents on one partial in %d, times %.1f", p[9], plan.accentOdds,
                                   plan.accentBase)
                          : Format("seed %d, no accents", p[9]);
    case 10:
      return plan.rattle ? Decibels(plan.rattleGain) + " against the partials" : "off";
    case 11:
      return Format("%d pings per partial", plan.rattleGrainsPerPartial) +
             (plan.rattle ? "" : " (rattle off)");
    case 12:
      return Format("%.2f times the partials' pitch", plan.rattlePitchFactor);
    default:
      return plan.sparsityOdds == 0 ? "fed at every sample"
                                    : Format("fed one sample in %d", plan.sparsityOdds);
  }
}

// Electric and Fire share the bank's parameters p2 … p11.
std::string BankValue(const ModeBank& bank, int column, int hitCount, int hitSpacing) {
  const double seriesLength = static_cast<double>(hitCount) * hitSpacing;
  switch (column) {
    case 2:
      return Loudest("at " + MillisecondsOf(AtSplit(bank.timeSplit, seriesLength)));
    case 3:
      return Exponent(bank.timeExponent);
    case 4:
      return "lowest mode " + Hertz(bank.lowestStart);
    case 5:
      return Hertz(bank.spacingStart) + " between modes";
    case 6:
      // The peak is cut down to a whole mode number, counted from 0 at the lowest mode: lowest 200
      // Hz, spacing 50 Hz and peak 3.7 give mode 3, at 350 Hz.
      return Loudest("near " +
                     Hertz(bank.lowestStart + static_cast<int>(bank.peakStart) * bank.spacingStart));
    case 7:
      return "lowest mode " + Hertz(bank.lowestEnd);
    case 8:
      return Hertz(bank.spacingEnd) + " between modes";
    case 9:
      return Loudest("near " + Hertz(bank.lowestEnd + static_cast<int>(bank.peakEnd) * bank.spacingEnd));
    case 10:
      return Exponent(bank.spectralExponent);
    default:
      return Format("%.0f hits per second", SampleRate / hitSpacing);
  }
}

std::string ElectricValue(const ElementParams& p, int column, int renderLength) {
  const ElectricPlan plan = PlanElectric(SharedTables(), p, renderLength);
  switch (column) {
    case 12:
      // The plus signs bind tighter than the conditional, so the notch exponent is added only when
      // there are boosts. A boost size of 3 reads "up to 4 times", since the boost comes on top of
      // the mode's own level.
      return plan.boostSparsity == 0
                 ? "no boosts"
                 : (plan.boostSparsity == 1 ? Format("every mode raised up to %.0f times", 1 + plan.boostSize)
                                            : Format("one mode in %d raised up to %.0f times",
                                                     plan.boostSparsity, 1 + plan.boostSize)) +
                       (plan.notchMix > 0 ? Format(", notches %s", Exponent(plan.notchExponent).c_str())
                                          : "");
    case 13:
      return plan.notchMix > 0 ? Format("%.0f %%", 100 * plan.notchMix) : "off";
    default:
      return BankValue(plan.bank, column, plan.hitCount, plan.hitSpacing);
  }
}

std::string FireValue(const ElementParams& p, int column, int renderLength) {
  const FirePlan plan = PlanFire(SharedTables(), p, renderLength);
  if (column == 12)
    return plan.crackles ? Decibels(plan.crackleGain) + " against the first stage" : "off";
  std::string value = BankValue(plan.bank, column, plan.hitCount, plan.hitSpacing);
  // Column 11 sets two rates once crackles are on. The second follows a comma, so the short form
  // shows the first stage's rate alone.
  if (column == 11 && plan.crackles)
    value += Format(", crackle %.0f", SampleRate / plan.crackleHitSpacing);
  return value;
}

std::string VolValue(const SoundElement& element, int column) {
  const VolPlan plan = PlanVol(element.params);
  switch (column) {
    case 0:
      return Decibels(plan.gain);
    case 1:
      // The element's length is turned from time units into samples first, as MillisecondsOf
      // expects samples.
      return "peak " + MillisecondsOf(AtSplit(plan.envelopeSplit, element.length * TimeUnit)) +
             " into the stretch";
    case 2:
      // Raising the curve to the power 0 gives 1 everywhere, hence a level envelope.
      return plan.envelopeExponent == 0 ? "flat" : Exponent(plan.envelopeExponent);
    default:
      return plan.saturates ? Exponent(plan.saturationExponent) : "off";
  }
}

std::string ReverbValue(const SoundElement& element, int column) {
  const ReverbPlan plan = PlanReverb(element);
  switch (column) {
    case 0:
      return Decibels(plan.level);
    case 1:
      return Format("seed %d, pre-delay ", element.params[1]) + MillisecondsOf(plan.preDelay);
    default:
      return Format("%d early and %d late echoes", plan.earlyTaps, plan.lateTaps);
  }
}

// The column is the band number itself, so gain and frequency are looked up with the same index.
std::string EqValue(const ElementParams& p, int column) {
  return Decibels(EqBandGain(p[column])) + " at " + Hertz(EqBandFrequency(column));
}

std::string ValueText(const SoundElement& element, int column) {
  const ElementParams& p = element.params;
  const int renderLength = RenderLengthOf(element.length);
  // Volume and seed mean the same for every generator kind and are answered here, which is why the
  // functions for those kinds start at column 2.
  if (IsGeneratorKind(element.kind) && column == 0)
    return Volume(p[0]);
  if (IsGeneratorKind(element.kind) && column == 1)
    return Seed(p[1]);
  switch (element.kind) {
    case Sample:
      return SampleValue(p, column);
    case Swing:
      return SwingValue(p, column, renderLength);
    case Explosion:
      return ExplosionValue(p, column, renderLength);
    case Magic:
      return MagicValue(p, column, renderLength);
    case Wood:
      return WoodValue(p, column, renderLength);
    case Metal:
      return MetalValue(p, column, renderLength);
    case Electric:
      return ElectricValue(p, column, renderLength);
    case Fire:
      return FireValue(p, column, renderLength);
    case Vol:
      return VolValue(element, column);
    case Rv:
      return ReverbValue(element, column);
    case Eq:
      return EqValue(p, column);
    // A kind without a case has no description; the empty text passes through Shortened unchanged.
    default:
      return "";
  }
}

// Drops the words that lead a description up to its quantity.
std::string WithoutLead(std::string text) {
  // At most one lead is removed, and the order of the list does not matter because no entry is the
  // beginning of another.
  for (const char* lead : {"loudest at ", "loudest near ", "lowest mode ", "glides to ", "from ", "orb ",
                           "peak ", "between the bumps ", "seed "}) {
    const std::string prefix = lead;
    // Searching backwards from position 0 can match only at the very start, so the same words
    // later in the text are left alone.
    if (text.rfind(prefix, 0) == 0)
      return text.substr(prefix.size());
  }
  return text;
}

// The description's first quantity, in few characters.
std::string Shortened(const std::string& description) {
  // The lead goes first, as otherwise a cut could leave only the lead-in: "between the bumps -2.5
  // dB" has to become "-2.5 dB".
  std::string text = WithoutLead(description);
  // Each cut works on what the earlier ones left, so the text ends before the earliest of these
  // marks. "203 Hz – 8.78 kHz, 76000 grains per second" loses everything from the comma. A mark at
  // position 0 is ignored, so a cut never empties the text.
  for (const char* end : {",", ":", " (", " against", " between", " into", " times the", " at ", ";"}) {
    const std::size_t at = text.find(end);
    if (at != std::string::npos && at > 0)
      text.erase(at);
  }
  // Changes the first occurrence in the text being shortened and does nothing when the words are
  // absent, so the calls below can run for every kind of element.
  const auto replace = [&text](const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos)
      text.replace(at, from.size(), to);
  };
  // These phrases repeat the wording of the value functions above letter for letter; a description
  // reworded there silently loses its short form here.
  replace("exponent ", "^");
  replace(" – ", "–");
  replace(" grains per second", "/s");
  replace(" hits per second", "/s");
  replace(" cents apart", " ct");
  replace(" pings per partial", " pings");
  replace("one partial", "1 partial");
  replace("fed at every sample", "every sample");
  replace("fed one sample in ", "1 in ");
  replace("pitch times ", "×");
  replace("layer B off", "B off");
  replace("every grain skipped", "silent");
  return text;
}

}  // namespace

std::string ShortParameterValue(const SoundElement& element, int column) {
  return Shortened(DescribeParameterValue(element, column));
}

std::string ParameterHeading(const SoundElement& element, int column) {
  // The column is checked before it is used as a band number; every kind but Eq leaves here with
  // an empty heading.
  if (element.kind != Eq || column < 0 || column >= VisibleParameterCount(Eq))
    return {};
  const double hertz = EqBandFrequency(column);
  // The g conversion drops trailing zeros, so a band at 4000 Hz reads "4k".
  return hertz < 1000 ? Format("%.0f", hertz) : Format(hertz < 10000 ? "%.2gk" : "%.3gk", hertz / 1000);
}

std::string DescribeParameterValue(const SoundElement& element, int column) {
  // Checked before anything else because EqValue indexes the parameters with the column directly.
  // ShortParameterValue relies on this check too.
  if (column < 0 || column >= ParameterSlots)
    return {};
  return ValueText(element, column);
}

}  // namespace korvane
