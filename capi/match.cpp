// korvane_match: the match of `korvane match`, on samples the caller holds, into the context's document.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "capi/context.h"
#include "match/match.h"
#include "match/match_kinds.h"

namespace korvane::capi {

namespace {

// The fields of the first layout; a caller built on it gives this size.
constexpr size_t FirstConfigSize = sizeof(korvane_match_config);

// Reads the caller's config, whatever its size within the layouts this library knows.
bool ReadConfig(const korvane_match_config* given, korvane_match_config& config) {
  // The defaults go in first, so a null config means a match with all of them, and the copy below
  // overlays whatever the caller gave.
  config = korvane_match_config_init();
  if (!given)
    return true;
  // A smaller size is refused, because the copy would read past the caller's struct. A larger one
  // passes, but only the first FirstConfigSize bytes are read and the rest is ignored.
  if (given->struct_size < FirstConfigSize)
    return false;
  std::memcpy(&config, given, FirstConfigSize);
  return true;
}

bool ToOptions(const korvane_match_config& config, MatchOptions& options, const char*& problem) {
  if (config.kinds && !ReadMatchKinds(config.kinds, options.allowedKinds)) {
    problem = "unknown kind in the list";
    return false;
  }
  if (config.most_elements < 1 || config.most_elements > MaxElements) {
    problem = "most_elements must be 1, 2 or 3";
    return false;
  }
  // Written as negated comparisons so that NaN is refused too: NaN >= 0.1 is false, which the `!`
  // turns into a refusal, whereas `seconds < 0.1` would let it through.
  if (!(config.seconds >= 0.1) || !(config.seconds <= LongestMatchSeconds)) {
    problem = "seconds must lie in 0.1 ... 3600";
    return false;
  }
  if (config.thread_count < 0) {
    problem = "a negative thread count";
    return false;
  }
  options.mostElements = config.most_elements;
  options.seconds = config.seconds;
  options.seed = config.seed;
  options.threads = config.thread_count;
  return true;
}

}  // namespace

}  // namespace korvane::capi

using namespace korvane;

korvane_match_config korvane_match_config_init(void) {
  korvane_match_config config;
  // Zeroing leaves the pointers null, so there is no kinds list, progress callback or cancel flag
  // unless the caller sets one; seed and thread_count start at 0.
  std::memset(&config, 0, sizeof config);
  config.struct_size = sizeof config;
  config.most_elements = MaxElements;
  config.seconds = DefaultMatchSeconds;
  return config;
}

korvane_result korvane_match(korvane_context* context, const float* samples, size_t frames,
                             const korvane_match_config* config, korvane_match_report* report) {
  return capi::Guarded(context, [&]() -> korvane_result {
    korvane_match_config settings;
    if (!capi::ReadConfig(config, settings))
      return capi::Fail(context, KORVANE_INVALID_ARGUMENT, "a match config of an unknown size");
    MatchOptions options;
    const char* problem = nullptr;
    if (!capi::ToOptions(settings, options, problem))
      return capi::Fail(context, KORVANE_INVALID_ARGUMENT, problem);
    // A null pointer with zero frames passes and becomes an empty recording, left for
    // CheckRecording to judge.
    if (!samples && frames > 0)
      return capi::Fail(context, KORVANE_INVALID_ARGUMENT, "no samples");
    const std::vector<double> recording(samples, samples + frames);
    double soundSeconds = 0;
    if (CheckRecording(recording, soundSeconds) != RecordingCheck::Usable)
      return capi::Fail(
          context, KORVANE_RECORDING_REFUSED,
          soundSeconds > 0 ? "the recording's sound lasts more than two seconds" : "the recording is silent");
    // The caller's flag, watched for the search.
    std::atomic<bool> cancelled{false};
    options.cancel = &cancelled;
    // The caller's flag is read only when the search reports progress, so a cancel takes effect no
    // sooner than the next report. It is read after the callback, so a flag raised inside the
    // callback counts at once.
    options.progress = [&](const MatchProgress& progress) {
      if (settings.progress)
        settings.progress(progress.done, progress.bestDistance, settings.user_data);
      if (settings.cancel && *settings.cancel)
        cancelled = true;
    };
    MatchResult result;
    switch (MatchRecording(recording, options, result)) {
      case MatchStatus::Cancelled:
        return capi::Fail(context, KORVANE_CANCELLED, "the match was cancelled");
      case MatchStatus::NothingAllowed:
        return capi::Fail(context, KORVANE_INVALID_ARGUMENT, "the kinds leave no generator to use");
      case MatchStatus::Matched:
        break;
    }
    // Built apart from the context, so a failure here, like every earlier one, leaves the caller's
    // document as it was.
    SoundDocument document;
    if (!MatchedDocument(result.composition, context->document.stem, document))
      return capi::Fail(context, KORVANE_OUT_OF_MEMORY, "not enough memory");
    // The previous document moves into the local and is destroyed on return; DocumentChanged
    // follows the swap so that it sees the new one.
    std::swap(context->document, document);
    capi::DocumentChanged(*context);
    if (report) {
      report->distance = result.distance;
      report->nearest_preset_distance = result.nearestPresetDistance;
      // Zeroed first and filled to one byte short of its size, so a long name is cut but still
      // ends in a null.
      std::memset(report->nearest_preset, 0, sizeof report->nearest_preset);
      std::strncpy(report->nearest_preset, result.nearestPreset.c_str(), sizeof report->nearest_preset - 1);
      report->renders = result.evaluations;
    }
    return KORVANE_SUCCESS;
  });
}
