// The loop's batches: every waiting event is handled, in order, and an event that ends the program
// leaves the rest where they are.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <thread>
#include <vector>

#include "shell/event_loop.h"

namespace korvane {
namespace {

class EventLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }

  static void Push(int code) {
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    event.user.code = code;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
  static int Waiting() { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_USEREVENT, SDL_USEREVENT); }

  // Handles one batch, recording the codes of the events handled.
  int Batch(std::vector<int>& codes, int stopAtCode = -1, int timeoutMilliseconds = -1) {
    bool running = true;
    return HandleEventBatch(
        [&](const SDL_Event& event) {
          if (event.type != SDL_USEREVENT)
            return;
          codes.push_back(event.user.code);
          running = event.user.code != stopAtCode;
        },
        [&] { return running; }, timeoutMilliseconds);
  }
};

TEST_F(EventLoopTest, OneBatchHandlesEveryWaitingEventInOrder) {
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  for (int code = 0; code < 200; ++code)
    Push(code);
  std::vector<int> codes;
  EXPECT_EQ(Batch(codes), 200);
  std::vector<int> expected(200);
  for (int code = 0; code < 200; ++code)
    expected[code] = code;
  EXPECT_EQ(codes, expected);
  EXPECT_EQ(Waiting(), 0);
}

TEST_F(EventLoopTest, AnEventThatEndsTheProgramLeavesTheRestQueued) {
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  for (int code = 0; code < 10; ++code)
    Push(code);
  std::vector<int> codes;
  EXPECT_EQ(Batch(codes, 3), 4);
  EXPECT_EQ(codes, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(Waiting(), 6);
}

TEST_F(EventLoopTest, AnEmptyQueueIsWaitedOnUntilAnEventArrives) {
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  std::thread later([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Push(7);
  });
  std::vector<int> codes;
  EXPECT_EQ(Batch(codes), 1);
  later.join();
  EXPECT_EQ(codes, std::vector<int>{7});
}

// The editor's next timer bounds the wait: the batch ends empty when it is due, and an event that
// comes first is handled at once.
TEST_F(EventLoopTest, AWaitWithATimeoutEndsWhenTheTimerIsDue) {
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  std::vector<int> codes;
  const Uint64 before = SDL_GetTicks64();
  EXPECT_EQ(Batch(codes, -1, 40), 0);
  EXPECT_GE(SDL_GetTicks64() - before, 40u);
  Push(5);
  EXPECT_EQ(Batch(codes, -1, 10000), 1);
  EXPECT_EQ(codes, std::vector<int>{5});
}

}  // namespace
}  // namespace korvane
