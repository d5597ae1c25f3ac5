#include "shell/playback.h"

#include <SDL2/SDL.h>

namespace korvane {

bool SdlPlayback::OpenPlayback(const int16_t* buffer, size_t bytes) {
  buffer_ = buffer;
  bytes_ = bytes;
  if (device_ != 0)
    return true;
  SDL_AudioSpec wanted{};
  wanted.freq = PlaybackRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 2048;
  SDL_AudioSpec obtained{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  return device_ != 0;
}

void SdlPlayback::StartPlayback() {
  if (device_ == 0 || buffer_ == nullptr)
    return;
  SDL_QueueAudio(device_, buffer_, static_cast<Uint32>(bytes_));
  SDL_PauseAudioDevice(device_, 0);
  playing_ = true;
}

void SdlPlayback::StopPlayback() {
  if (!playing_)
    return;
  SDL_ClearQueuedAudio(device_);
  playing_ = false;
}

void SdlPlayback::ClosePlayback() {
  StopPlayback();
  if (device_ != 0)
    SDL_CloseAudioDevice(device_);
  device_ = 0;
}

}  // namespace korvane
