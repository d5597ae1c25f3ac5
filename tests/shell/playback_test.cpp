#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <vector>

#include "shell/playback.h"

namespace korvane {
namespace {

class PlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_AUDIO); }
  std::vector<int16_t> output = std::vector<int16_t>(90440, 1000);
};

TEST_F(PlaybackTest, EveryPlayStartsTheWholeOutputAfresh) {
  SdlPlayback playback;
  ASSERT_TRUE(playback.OpenPlayback(output.data(), PlaybackBytes));
  SDL_AudioDeviceID device = 2;  // the first opened device
  playback.StartPlayback();
  EXPECT_TRUE(playback.playing());
  const Uint32 queued = SDL_GetQueuedAudioSize(device);
  EXPECT_GT(queued, PlaybackBytes / 2);
  EXPECT_LE(queued, PlaybackBytes);
  playback.StopPlayback();
  EXPECT_FALSE(playback.playing());
  EXPECT_EQ(SDL_GetQueuedAudioSize(device), 0u);
  // Stop and start again, as a play command does: never more than one block is queued.
  playback.StartPlayback();
  playback.StopPlayback();
  playback.StartPlayback();
  EXPECT_LE(SDL_GetQueuedAudioSize(device), PlaybackBytes);
  playback.ClosePlayback();
  EXPECT_FALSE(playback.playing());
}

TEST_F(PlaybackTest, TheHeardSampleLiesInTheBlockWhileItPlaysAndIsNoneOtherwise) {
  SdlPlayback playback;
  ASSERT_TRUE(playback.OpenPlayback(output.data(), PlaybackBytes));
  EXPECT_EQ(playback.HeardSample(), -1);
  playback.StartPlayback();
  int last = 0;
  for (int look = 0; look < 5; ++look) {
    const int heard = playback.HeardSample();
    // Two seconds are queued: a few looks at once find the sound near its start, never behind.
    EXPECT_GE(heard, last);
    EXPECT_LT(heard, static_cast<int>(PlaybackBytes / 2));
    last = heard;
  }
  playback.StopPlayback();
  EXPECT_EQ(playback.HeardSample(), -1);
}

TEST_F(PlaybackTest, WithoutADeviceEveryCallDoesNothing) {
  SdlPlayback playback;  // never opened, as when the system has no sound device
  playback.StartPlayback();
  EXPECT_FALSE(playback.playing());
  EXPECT_EQ(playback.HeardSample(), -1);
  playback.StopPlayback();
  playback.ClosePlayback();
}

}  // namespace
}  // namespace korvane
