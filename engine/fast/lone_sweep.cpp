/*
 * Steps a flush's grains and adds them into the mix in ascending window order, either directly on
 * the calling thread or through a one-worker GrainSweep around the same function. Grains are
 * sorted into windows once; each window is then merged, run and carried over to the next, so the
 * loop's order matters.
 */
#include "engine/fast/lone_sweep.h"

namespace korvane {

uint64_t RunLoneSweep(WindowLists& lists, double* columns, const SweepInput& input) {
  const FastPathPolicy& policy = FastPolicy;
  static_assert(FastPolicy.loneWindowLength <= MaxGrainWindowLength &&
                    FastPolicy.loneRingRows >= 2 * FastPolicy.loneWindowLength &&
                    FastPolicy.loneRingRows <= MaxGrainRingRows,
                "the ring holds two windows");
  if (input.count == 0)
    return 0;
  const LaneKernels kernels = KernelsOf(input.kernel);
  const int windowLength = policy.loneWindowLength;
  lists.SortIntoWindows(input, windowLength);
  LaneFeed feed{};
  feed.grains = input.grains;
  feed.ringRows = policy.loneRingRows;
  feed.segmentGrains = kernels.lanes * policy.loneSegmentLanes;
  feed.columns = columns;
  int32_t* list = lists.lists[0].get();
  GrainRun* runs = lists.runs[0].get();
  for (int window = 0; window < lists.windowCount; ++window) {
    // Windows count from firstWindow: with length 512 and firstWindow 3, window 2 covers entries
    // 2560 to 3071.
    const int begin = (lists.firstWindow + window) * windowLength;
    const int length = lists.MergeWindow(window, list);
    if (length > 0)
      RunWindowAlone(kernels, feed, WindowAlone{list, runs, length, begin, begin + windowLength}, input.mix);
    // Called for an empty window too, and before the next merge overwrites list.
    lists.CarryOn(list, runs, length);
  }
  return feed.steps;
}

namespace {

class LoneSweep final : public GrainSweep {
 public:
  LoneSweep(WindowLists& lists, double* columns, const SweepInput& input)
      : GrainSweep(1), lists_(lists), columns_(columns), input_(input) {}

  void Work(int worker) override {
    steps_[static_cast<size_t>(worker)].count = RunLoneSweep(lists_, columns_, input_);
  }

 private:
  // Borrowed, like columns_ and the arrays input_ points to: they must outlive the sweep's work.
  WindowLists& lists_;
  double* const columns_;
  const SweepInput input_;
};

}  // namespace

std::unique_ptr<GrainSweep> MakeLoneSweep(WindowLists& lists, double* columns, const SweepInput& input) {
  return std::make_unique<LoneSweep>(lists, columns, input);
}

}  // namespace korvane
