// The match: its measure of how near two sounds are, its checks of a recording, and the search, on
// renders of compositions of our own.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "match/composition.h"
#include "match/match.h"

namespace korvane {
namespace {

ElementFields Element(int kind, int32_t start, int32_t length, uint16_t row) {
  ElementFields element = ElementAtDefaults(kind, length, row);
  element.start = start;
  return element;
}

// Elements take the slots from 0 in the order given, so in OwnKnock the wood is elements[0], which
// the tests below change by index.
Composition Of(std::initializer_list<ElementFields> elements) {
  Composition composition;
  for (const ElementFields& element : elements)
    composition.elements[static_cast<std::size_t>(composition.count++)] = element;
  return composition;
}

// A knock that no preset is: a Wood element moved away from its defaults, with an echo over it.
Composition OwnKnock() {
  ElementFields wood = Element(Wood, 0, 70, 200);
  wood.params[1] = 7;
  wood.params[3] = 96000;   // higher
  wood.params[5] = 130000;  // brighter
  wood.params[7] = 60000;   // fewer hits
  // Starts with the knock but lasts 160 against its 70, so the echo goes on after the wood element
  // has ended.
  ElementFields echo = Element(Rv, 0, 160, 4);
  echo.params[0] = 60000;
  return Of({wood, echo});
}

// The features passed in are empty, so the distance Evaluate works out means nothing here; only
// the output counts. It is copied because the renderer ends with the call.
std::vector<double> Rendered(const Composition& composition) {
  CompositionRenderer renderer;
  SoundFeatures none;
  renderer.Evaluate(composition, none);
  return std::vector<double>(renderer.Output().begin(), renderer.Output().end());
}

double DistanceBetween(const std::vector<double>& a, const std::vector<double>& b) {
  CompositionRenderer renderer;
  const SoundFeatures first = renderer.Measure(a.data(), static_cast<int>(a.size()));
  const SoundFeatures second = renderer.Measure(b.data(), static_cast<int>(b.size()));
  return SoundDistance(first, second);
}

// A sound against itself must give exactly 0. The copy, 7000 samples later and at a quarter of the
// level, gets a small tolerance instead.
TEST(SoundDistanceTest, TheSameSoundLiesAtZeroWhereverItStartsAndHowLoudItIs) {
  const std::vector<double> knock = Rendered(OwnKnock());
  std::vector<double> later(7000, 0.0);
  for (double sample : knock)
    later.push_back(sample * 0.25);
  EXPECT_EQ(DistanceBetween(knock, knock), 0);
  EXPECT_LT(DistanceBetween(knock, later), 0.01);
}

// Pins the order of the distances rather than their values: lengthening the wood from 70 to 90
// must count for less than lengthening it to 300, and that for less than an explosion. Only
// silence has a fixed distance.
TEST(SoundDistanceTest, GrowsWithWhatADesignerHears) {
  const std::vector<double> knock = Rendered(OwnKnock());
  Composition longer = OwnKnock();
  longer.elements[0].length = 90;
  Composition muchLonger = OwnKnock();
  muchLonger.elements[0].length = 300;
  Composition darker = OwnKnock();
  darker.elements[0].params[5] = 20000;
  const double slightly = DistanceBetween(knock, Rendered(longer));
  const double much = DistanceBetween(knock, Rendered(muchLonger));
  const double otherKind = DistanceBetween(knock, Rendered(Of({Element(Explosion, 0, 400, 200)})));
  EXPECT_GT(slightly, 0);
  EXPECT_LT(slightly, much);
  EXPECT_GT(DistanceBetween(knock, Rendered(darker)), slightly);
  EXPECT_GT(otherKind, much);
  EXPECT_EQ(DistanceBetween(knock, std::vector<double>(88200, 0.0)), SilentDistance);
}

TEST(RecordingCheckTest, RefusesSilenceAndSoundsLongerThanTheTimeline) {
  // Noise in samples from … from + count - 1 with zeros around it. The state starts at 1 on each
  // call, so the samples repeat exactly. Its upper 24 bits give a value in [0, 1), shifted to lie
  // around zero, so the peak is half of level: 1e-5 stays within 0.000005.
  auto noise = [](int from, int count, double level, int total) {
    std::vector<double> samples(static_cast<std::size_t>(total), 0.0);
    uint32_t state = 1;
    for (int i = from; i < from + count; ++i) {
      state = state * 1664525u + 1013904223u;
      samples[static_cast<std::size_t>(i)] = level * (static_cast<double>(state >> 8) / (1u << 24) - 0.5);
    }
    return samples;
  };
  const struct {
    const char* what;
    std::vector<double> recording;
    RecordingCheck expected;
    // Length of the sound itself, without the silence around it: 44100 samples of noise within
    // 176400 count as 1.0 second.
    double seconds;
  } cases[] = {
      {"all zeros", std::vector<double>(44100, 0.0), RecordingCheck::Silent, 0},
      {"below half a 16-bit step", noise(0, 44100, 1e-5, 44100), RecordingCheck::Silent, 0},
      {"a second of noise in four of silence", noise(60000, 44100, 0.5, 176400), RecordingCheck::Usable, 1.0},
      {"two and a half seconds of noise", noise(0, 110250, 0.5, 110250), RecordingCheck::TooLong, 2.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts at a value no case expects, so the check must set it for silent recordings too, where
    // 0 is due.
    double seconds = -1;
    EXPECT_EQ(CheckRecording(c.recording, seconds), c.expected);
    EXPECT_NEAR(seconds, c.seconds, 0.01);
  }
}

// The seed is fixed, so tests differ only in budget and threads.
MatchOptions SmallBudget(double seconds, int threads) {
  MatchOptions options;
  options.seconds = seconds;
  options.threads = threads;
  options.seed = 3;
  return options;
}

TEST(MatchTest, ARenderOfOurOwnCompositionIsMatchedFarNearerThanAnyPreset) {
  const std::vector<double> knock = Rendered(OwnKnock());
  MatchOptions options = SmallBudget(6, 4);
  double lastDone = -1;
  bool progressed = true;
  // Progress may repeat a value but must not fall back or pass 1. lastDone starts at -1 so that a
  // first report of 0 is accepted.
  options.progress = [&](const MatchProgress& progress) {
    progressed = progressed && progress.done >= lastDone && progress.done <= 1;
    lastDone = progress.done;
  };
  MatchResult result;
  ASSERT_EQ(MatchRecording(knock, options, result), MatchStatus::Matched);
  EXPECT_TRUE(progressed);
  EXPECT_GT(lastDone, 0.5);
  // The bound is relative: with the nearest preset at a distance of 1.0, the match must come below
  // 0.4.
  EXPECT_LT(result.distance, 0.4 * result.nearestPresetDistance) << "nearest preset " << result.nearestPreset;
  // What is reported is what the written composition sounds like.
  EXPECT_EQ(Rendered(result.composition), std::vector<double>(result.output.begin(), result.output.end()));
  // Measured afresh from a new render, so a distance left over from another candidate of the
  // search would show.
  EXPECT_DOUBLE_EQ(DistanceBetween(knock, Rendered(result.composition)), result.distance);
}

// Equal evaluation counts on one thread and on seven mean that the budget in seconds must not act
// as a wall clock: the amount of work has to be the same however fast it is done.
TEST(MatchTest, TheSameSeedGivesTheSameMatchOnOneThreadAndOnMany) {
  const std::vector<double> knock = Rendered(OwnKnock());
  MatchResult alone, together;
  ASSERT_EQ(MatchRecording(knock, SmallBudget(0.4, 1), alone), MatchStatus::Matched);
  ASSERT_EQ(MatchRecording(knock, SmallBudget(0.4, 7), together), MatchStatus::Matched);
  EXPECT_TRUE(alone.composition == together.composition);
  EXPECT_EQ(alone.distance, together.distance);
  EXPECT_EQ(alone.evaluations, together.evaluations);
  EXPECT_EQ(alone.output, together.output);
}

TEST(MatchTest, KeepsToTheKindsAndTheCountItIsGiven) {
  const std::vector<double> knock = Rendered(OwnKnock());
  MatchOptions options = SmallBudget(0.4, 4);
  options.allowedKinds.fill(false);
  options.allowedKinds[Metal] = true;
  // The knock was made of two elements, so the limit of one holds the search below what it would
  // take to rebuild it.
  options.mostElements = 1;
  MatchResult result;
  ASSERT_EQ(MatchRecording(knock, options, result), MatchStatus::Matched);
  ASSERT_EQ(result.composition.count, 1);
  EXPECT_EQ(result.composition.elements[0].kind, Metal);

  // Rv works over other elements, as in OwnKnock, so allowing it alone leaves nothing to make a
  // sound and must be refused. Only the status is checked, as result still holds the match from
  // above.
  options.allowedKinds.fill(false);
  options.allowedKinds[Rv] = true;
  EXPECT_EQ(MatchRecording(knock, options, result), MatchStatus::NothingAllowed);
}

TEST(MatchTest, ACancelledMatchStopsAndSaysSo) {
  const std::vector<double> knock = Rendered(OwnKnock());
  std::atomic<bool> cancel{false};
  // A budget of 60 seconds leaves plenty of work undone when the first progress report sets the
  // flag; a search that ignored it would run on and return another status.
  MatchOptions options = SmallBudget(60, 4);
  options.cancel = &cancel;
  options.progress = [&](const MatchProgress&) { cancel = true; };
  MatchResult result;
  EXPECT_EQ(MatchRecording(knock, options, result), MatchStatus::Cancelled);
}

}  // namespace
}  // namespace korvane
