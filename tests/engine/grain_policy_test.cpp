// When grains go to threads and which sweep takes them, as the flush policy decides from what the
// queue and the pool are: a table of situations a render meets, each with what must follow.
#include "engine/fast/grain_policy.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

// The reached figures in the table are measured against this length.
// EarlyHeavySoundMakesThreadsAhead has Worth / 8 steps at entry 1000, which scaled to 88200
// entries is about 11 times Worth; the light sound's Worth / 16 comes to about 5.5 times and makes
// no threads ahead.
constexpr int RenderLength = 88200;
constexpr FastPathPolicy Policy{};
// Rows with exactly this many grains already count as a full stretch, so the limit is inclusive.
constexpr int Stretch = Policy.eagerFlushGrains;
// This limit is exclusive: with threads made and no earlier flush on them, a stretch of Worth
// steps waits while one of Worth + 1 starts.
constexpr int64_t Worth = Policy.stepsWorthThreads;

struct QueueingCase {
  // Becomes part of the test's name, so it must be unique in the table and hold nothing but
  // letters, digits and underscores.
  const char* name;
  QueueFacts queue;
  // The state comes first. The second flag set on a pool not yet made keeps threads from being
  // made ahead again, as AheadOnlyOnce shows; the third marks a pool of one thread, where a
  // stretch is run alone.
  PoolFacts pool;
  QueueingStep expected;
};

// queued, typical steps, steps run alone, reached, flush running, flushed on threads before
const QueueingCase QueueingCases[] = {
    {"FewGrainsWithThreadsMade",
     {100, 100'000, 0, 500, false, true},
     {PoolState::Made, true, false},
     {false, AfterQueueing::GoOn}},
    {"StretchOnOneThread",
     {Stretch, Worth * 2, 0, 40000, false, false},
     {PoolState::Made, true, true},
     {false, AfterQueueing::RunStretchAlone}},
    {"StretchOfALightSoundWithoutThreads",
     {Stretch, Worth / 100, 0, 40000, false, false},
     {PoolState::NotMade, false, false},
     {false, AfterQueueing::RunStretchAlone}},
    {"StretchWhereThreadsCannotBe",
     {Stretch, Worth * 2, 0, 40000, false, false},
     {PoolState::NotMade, false, true},
     {false, AfterQueueing::RunStretchAlone}},
    // A million typical steps by entry 1000 of 88200: the sound will be worth threads.
    {"EarlyHeavySoundMakesThreadsAhead",
     {1000, Worth / 8, 0, 1000, false, false},
     {PoolState::NotMade, false, false},
     {true, AfterQueueing::GoOn}},
    {"EarlyLightSoundMakesNone",
     {1000, Worth / 16, 0, 1000, false, false},
     {PoolState::NotMade, false, false},
     {false, AfterQueueing::GoOn}},
    {"AheadOnlyOnce",
     {1000, Worth / 8, 0, 1000, false, false},
     {PoolState::NotMade, true, false},
     {false, AfterQueueing::GoOn}},
    // The steps already run alone count towards the judgement.
    {"StepsRunAloneCount",
     {Stretch, Worth / 16, Worth / 16, 1000, false, false},
     {PoolState::NotMade, false, false},
     {true, AfterQueueing::GoOn}},
    {"ThreadsMadeAheadTakeTheStretch",
     {Stretch, Worth / 100, 0, 20000, false, false},
     {PoolState::Ready, true, false},
     {false, AfterQueueing::StartOnThreads}},
    {"ThreadsStillComingWaitForThem",
     {Stretch, Worth / 100, 0, 20000, false, false},
     {PoolState::Coming, true, false},
     {false, AfterQueueing::GoOn}},
    {"ManyStepsStartTheThreads",
     {Stretch, Worth + 1, 0, 20000, false, false},
     {PoolState::Made, true, false},
     {false, AfterQueueing::StartOnThreads}},
    {"FewStepsWaitForMore",
     {Stretch, Worth, 0, 80000, false, false},
     {PoolState::Made, true, false},
     {false, AfterQueueing::GoOn}},
    {"AfterAFlushOnThreadsFlushesFollow",
     {Stretch, 1000, 0, 20000, false, true},
     {PoolState::Made, true, false},
     {false, AfterQueueing::StartOnThreads}},
    {"NotWhileTheLastFlushRuns",
     {Stretch, Worth * 2, 0, 20000, true, true},
     {PoolState::Made, true, false},
     {false, AfterQueueing::GoOn}},
    // Making the threads ahead failed: the heavy sound makes them where they are needed.
    {"HeavyStretchWithoutThreadsAhead",
     {Stretch, Worth + 1, 0, 20000, false, false},
     {PoolState::NotMade, true, false},
     {false, AfterQueueing::StartOnThreads}},
};

class GrainPolicy : public testing::TestWithParam<QueueingCase> {};

TEST_P(GrainPolicy, DecidesWhatFollowsAGrainsQueueing) {
  const QueueingCase& c = GetParam();
  const QueueingStep step = AfterQueueingGrain(c.queue, c.pool, RenderLength, Policy);
  // The two answers are checked apart because they are independent: a full stretch can ask for
  // threads and still go on queueing, as in StepsRunAloneCount, where Worth / 16 queued and Worth
  // / 16 already run add up to the heavy sound's Worth / 8.
  EXPECT_EQ(step.makeThreadsAhead, c.expected.makeThreadsAhead);
  EXPECT_EQ(step.then, c.expected.then);
}

INSTANTIATE_TEST_SUITE_P(Situations, GrainPolicy, testing::ValuesIn(QueueingCases),
                         [](const testing::TestParamInfo<QueueingCase>& info) {
                           return std::string(info.param.name);
                         });

// The same facts go through two records. One grain of 100 steps meets the eager limits of 1 grain
// and 10 steps, but falls short of the default stretch, so an answer taken from fixed defaults
// would fail here.
TEST(GrainPolicy, FollowsTheRecordItIsGiven) {
  FastPathPolicy eager;
  eager.eagerFlushGrains = 1;
  eager.stepsWorthThreads = 10;
  const QueueFacts one{1, 100, 0, 50, false, false};
  const PoolFacts made{PoolState::Made, true, false};
  EXPECT_EQ(AfterQueueingGrain(one, made, RenderLength, eager).then, AfterQueueing::StartOnThreads);
  EXPECT_EQ(AfterQueueingGrain(one, made, RenderLength, Policy).then, AfterQueueing::GoOn);
}

TEST(GrainPolicy, RunsTheLastGrainsAloneOnlyWithoutThreadsAndWhereTheyAreFew) {
  const QueueFacts few{500, Worth / 10, 0, 3000, false, false};
  // Both the grain count and the steps are past their limits, so this case does not tell which of
  // them rules out running alone.
  const QueueFacts many{Stretch, Worth + 1, 0, 3000, false, false};
  EXPECT_TRUE(LastGrainsAlone(few, {PoolState::NotMade, false, false}, Policy));
  // Threads still coming count as absent for the last grains, whereas in mid-render a full stretch
  // goes on queueing until they are ready.
  EXPECT_TRUE(LastGrainsAlone(few, {PoolState::Coming, true, false}, Policy));
  EXPECT_FALSE(LastGrainsAlone(few, {PoolState::Made, true, false}, Policy));
  EXPECT_FALSE(LastGrainsAlone(many, {PoolState::NotMade, false, false}, Policy));
}

// One worker sweeps alone whatever the order. From two workers on, unordered grains go to owners,
// while ordered ones share windows until ownersOrderedWorkers is reached, that count included. The
// row with three ordered workers therefore needs that policy value to stay above 3.
TEST(GrainPolicy, ChoosesTheSweepByWorkersAndOrder) {
  struct Case {
    int workers;
    bool inTimeOrder;
    SweepKind expected;
  };
  const Case cases[] = {
      {1, false, SweepKind::Lone},         {1, true, SweepKind::Lone},
      {2, false, SweepKind::Owners},       {2, true, SweepKind::SharedWindows},
      {3, true, SweepKind::SharedWindows}, {Policy.ownersOrderedWorkers, true, SweepKind::Owners},
      {15, false, SweepKind::Owners},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SweepFor(c.workers, c.inTimeOrder, Policy), c.expected) << c.workers << " workers";
}

}  // namespace
}  // namespace korvane
