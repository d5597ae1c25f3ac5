// A composition as the match tries it: up to three elements as a parameter file stores them, rendered
// as `korvane render` would render that file and measured against the recording.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "document/sound_document.h"
#include "engine/engine.h"
#include "match/sound_features.h"

namespace korvane {

struct Composition {
  int count = 0;
  std::array<ElementFields, MaxElements> elements{};
  bool operator==(const Composition& other) const;
};

// An element of the kind as a palette drop makes it (volume 170000, seed 0, the kind's defaults), at
// start 0 with the length and row given.
ElementFields ElementAtDefaults(int kind, int32_t length, uint16_t row);

// The composition of a loaded document (its muted elements as they are).
Composition CompositionOf(const SoundDocument& document);
// Makes the document hold the composition, as a load of its parameter file would.
bool LoadComposition(SoundDocument& document, const Composition& composition);

struct Evaluation {
  double distance = SilentDistance;
  // What the render cost, in seconds of one processor of a machine like ours: a measure of the
  // work that depends only on the composition, so a budget of it gives the same search everywhere.
  double work = 0;
  double durationMs = 0;  // how long the candidate's sound lasts
};

// One processor's means of trying compositions: an engine on one thread, a document whose rendered
// elements are kept while they stay the same (a change of an effect, a start or another element
// renders nothing again), and an analyser.
class CompositionRenderer {
 public:
  CompositionRenderer();
  CompositionRenderer(const CompositionRenderer&) = delete;
  CompositionRenderer& operator=(const CompositionRenderer&) = delete;

  Evaluation Evaluate(const Composition& composition, const SoundFeatures& target);
  // The last evaluated composition's output: OutputCapacity samples as `korvane render` plays them.
  const std::vector<int16_t>& Output() const { return output_; }
  SoundFeatures Measure(const double* samples, int count);
  // Renders every element again at the next evaluation, so that what an evaluation costs depends on
  // the task alone and not on what this renderer did before.
  void Forget() { anyLoaded_ = false; }

 private:
  std::unique_ptr<Engine> engine_;
  SoundDocument document_;
  Composition loaded_;
  bool anyLoaded_ = false;
  std::unique_ptr<SpectrumAnalyser> analyser_;
  std::vector<int16_t> output_;
  std::vector<double> samples_;
};

}  // namespace korvane
