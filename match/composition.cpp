/*
 * Turns elements into compositions and back, and scores a composition by rendering it and
 * measuring how far it lies from a target sound. The renderer keeps one document between
 * evaluations, and its record of the last composition decides which elements keep their samples
 * and which render again. Each evaluation then rebuilds the mix, copies the engine's output,
 * measures it and adds up a modelled cost. That cost comes from counted steps and fixed shares,
 * not from a clock, so machine speed does not change it.
 */
#include "match/composition.h"

#include <algorithm>
#include <cstring>

#include "document/kinds.h"
#include "engine/render.h"
#include "engine/render_path.h"
#include "generators/generators.h"

namespace korvane {

namespace {

// The work model, from the render benchmark on one processor: a resonator step of the grain
// generators takes about a nanosecond, one of Magic's orb and sparkles several; every render has a
// fixed share (the mix, the knee and the measures), and the equaliser and reverb a large one.
constexpr double SecondsPerStep = 0.9e-9;
constexpr double SecondsPerMagicStep = 7e-9;
constexpr double SecondsPerEvaluation = 1.2e-3;
constexpr double SecondsPerRenderedElement = 0.4e-3;
constexpr double SecondsPerEqualiser = 17e-3;
constexpr double SecondsPerReverb = 2e-3;

// Start, row and mute state are left out because they affect only how the samples are mixed. The
// parameters are compared whole, so a change of volume in slot 0 also counts as a different
// render.
bool SameRender(const ElementFields& a, const ElementFields& b) {
  return a.kind == b.kind && a.length == b.length && a.params == b.params;
}

}  // namespace

bool Composition::operator==(const Composition& other) const {
  if (count != other.count)
    return false;
  // Entries past the count are not compared, so leftovers there cannot make two compositions
  // differ.
  for (int i = 0; i < count; ++i) {
    const ElementFields &a = elements[static_cast<std::size_t>(i)],
                        &b = other.elements[static_cast<std::size_t>(i)];
    if (a.kind != b.kind || a.muted != b.muted || a.start != b.start || a.row != b.row ||
        a.length != b.length || a.params != b.params)
      return false;
  }
  return true;
}

ElementFields ElementAtDefaults(int kind, int32_t length, uint16_t row) {
  constexpr int32_t NewVolume = 170000;
  ElementFields element;
  element.kind = static_cast<uint8_t>(kind);
  element.length = length;
  element.row = row;
  for (int slot = 0; slot < ParameterSlots; ++slot) {
    const int32_t value = Kinds[static_cast<std::size_t>(kind)].defaults[static_cast<std::size_t>(slot)];
    // A slot marked KeptByDefaults has no default to copy: slot 0 then gets the new volume and
    // other slots get 0.
    element.params[static_cast<std::size_t>(slot)] = value != KeptByDefaults ? value
                                                     : slot == 0             ? NewVolume
                                                                             : 0;
  }
  return element;
}

Composition CompositionOf(const SoundDocument& document) {
  Composition composition;
  composition.count = document.count;
  for (int i = 0; i < document.count; ++i)
    composition.elements[static_cast<std::size_t>(i)] =
        document.elements[static_cast<std::size_t>(i)].fields();
  return composition;
}

bool LoadComposition(SoundDocument& document, const Composition& composition) {
  document.count = composition.count;
  for (int i = 0; i < composition.count; ++i) {
    // On failure the document already has the new count and the elements before this one.
    if (!EnsureSampleBuffer(document, i))
      return false;
    SoundElement& element = document.elements[static_cast<std::size_t>(i)];
    element.fields() = composition.elements[static_cast<std::size_t>(i)];
    element.needsRender = true;
    element.selected = false;
  }
  document.soloMode = false;
  document.mixStale = true;
  RebuildOrder(document);
  return true;
}

CompositionRenderer::CompositionRenderer()
    : engine_(std::make_unique<Engine>(KindGenerators())),
      analyser_(std::make_unique<SpectrumAnalyser>(SpectrumFrameLength, SpectrumFrameLength)),
      output_(OutputCapacity),
      samples_(OutputCapacity) {
  // The processors are shared among the candidates: each renders on its own thread.
  UseFastPath(*engine_, {.threads = 1});
}

SoundFeatures CompositionRenderer::Measure(const double* samples, int count) {
  return MeasureSound(samples, count, *analyser_);
}

Evaluation CompositionRenderer::Evaluate(const Composition& composition, const SoundFeatures& target) {
  Evaluation evaluation;
  evaluation.work = SecondsPerEvaluation;
  document_.count = composition.count;
  for (int i = 0; i < composition.count; ++i) {
    const ElementFields& wanted = composition.elements[static_cast<std::size_t>(i)];
    if (!EnsureSampleBuffer(document_, i))
      return evaluation;
    SoundElement& element = document_.elements[static_cast<std::size_t>(i)];
    // Elements are matched by position, so swapping two different ones renders both again.
    const bool kept =
        anyLoaded_ && i < loaded_.count && SameRender(loaded_.elements[static_cast<std::size_t>(i)], wanted);
    element.fields() = wanted;
    element.selected = false;
    element.needsRender = !kept;
    if (!kept && IsGeneratorKind(wanted.kind))
      evaluation.work += SecondsPerRenderedElement;
    // Effects are charged at every evaluation, even when unchanged, because the mix they work on
    // is always rebuilt.
    if (!wanted.muted && wanted.kind == Eq)
      evaluation.work += SecondsPerEqualiser;
    if (!wanted.muted && wanted.kind == Rv)
      evaluation.work += SecondsPerReverb;
  }
  // Recorded only after the loop, since the comparisons above need the previous composition; set
  // earlier, every element would look kept.
  loaded_ = composition;
  anyLoaded_ = true;
  document_.soloMode = false;
  document_.mixStale = true;
  RebuildOrder(document_);

  // The engine's counter runs on across renders, so the difference gives this render's steps.
  const uint64_t stepsBefore = engine_->resonatorSteps;
  bool anyMagic = false;
  for (int i = 0; i < composition.count; ++i)
    anyMagic = anyMagic || (document_.elements[static_cast<std::size_t>(i)].needsRender &&
                            composition.elements[static_cast<std::size_t>(i)].kind == Magic);
  RenderAndMix(document_, *engine_);
  const double steps = static_cast<double>(engine_->resonatorSteps - stepsBefore);
  // One Magic element due to render puts all steps at its rate: a million steps cost 0.9 ms
  // without it and 7 ms with it.
  evaluation.work += steps * (anyMagic ? SecondsPerMagicStep : SecondsPerStep);

  std::copy(engine_->pcmBuffer.begin(), engine_->pcmBuffer.begin() + OutputCapacity, output_.begin());
  for (int i = 0; i < OutputCapacity; ++i)
    samples_[static_cast<std::size_t>(i)] = output_[static_cast<std::size_t>(i)];
  const SoundFeatures features = MeasureSound(samples_.data(), OutputCapacity, *analyser_);
  evaluation.distance = SoundDistance(target, features);
  evaluation.durationMs = features.durationMs;
  return evaluation;
}

}  // namespace korvane
