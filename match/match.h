// From a recording to a procedural sound: searches the compositions the generators and effects can make
// for the one whose render sounds nearest the recording (match/sound_features.h says how "near" is
// measured), starting from the presets and the kinds that come nearest, and refining them with a
// local optimiser. The search is a function of the recording, the options and the seed alone: the
// same on one thread and on many, and on a slow machine and a fast one (the budget is an amount of
// work, not a time).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/sound_document.h"
#include "match/composition.h"

namespace korvane {

constexpr int MatchRate = 44100;
// The sound of a recording (from its first to its last moment within 50 dB of its loudest) must fit
// the two seconds of a composition.
constexpr double LongestMatchedSeconds = 2.0;
constexpr double DefaultMatchSeconds = 30;
constexpr double LongestMatchSeconds = 3600;

enum class RecordingCheck { Usable, Silent, TooLong };

// Whether a mono recording at MatchRate can be matched; `soundSeconds` is how long its sound lasts.
RecordingCheck CheckRecording(const std::vector<double>& recording, double& soundSeconds);

struct MatchProgress {
  double done = 0;  // 0 … 1 of the budget
  double bestDistance = SilentDistance;
};

struct MatchOptions {
  // The kinds the match may use: generators (Swing … Fire) and effects (Vol, Rv, Eq). Samples never.
  std::array<bool, KindCount> allowedKinds = [] {
    std::array<bool, KindCount> all{};
    for (int kind = Swing; kind <= Eq; ++kind)
      all[static_cast<std::size_t>(kind)] = true;
    return all;
  }();
  int mostElements = MaxElements;
  // The budget: the work of about this many seconds on four processors of a machine like ours.
  double seconds = DefaultMatchSeconds;
  uint64_t seed = 0;  // the search's own draws; the same seed gives the same match
  int threads = 0;    // 0: as many as the machine gives (MachineThreadCount)
  // Called on the calling thread about ten times a second while the search runs.
  std::function<void(const MatchProgress&)> progress;
  // Set from any thread to stop the search soon; the match then reports Cancelled.
  const std::atomic<bool>* cancel = nullptr;
};

enum class MatchStatus { Matched, Cancelled, NothingAllowed };

struct MatchResult {
  Composition composition;
  double distance = SilentDistance;
  std::vector<int16_t> output;  // OutputCapacity samples: the match as `korvane render` plays it
  std::string nearestPreset;    // the built-in preset nearest the recording as it stands
  double nearestPresetDistance = SilentDistance;
  int evaluations = 0;  // compositions rendered
  double work = 0;      // their work, in seconds of one processor
};

// Runs the whole search on a recording that CheckRecording found usable.
MatchStatus MatchRecording(const std::vector<double>& recording, const MatchOptions& options,
                           MatchResult& result);

// The evaluations a budget of `seconds` buys: the work of four processors for that long.
double MatchWorkBudget(double seconds);

// The composition as a document: its elements, the first selected, named by `stem`.
bool MatchedDocument(const Composition& composition, const std::string& stem, SoundDocument& document);

}  // namespace korvane
