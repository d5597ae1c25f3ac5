#include "shell/playback.h"

#include <SDL2/SDL.h>

#include <algorithm>

namespace korvane {

bool SdlPlayback::OpenPlayback(const int16_t* buffer, size_t bytes) {
  buffer_ = buffer;
  bytes_ = bytes;
  // A device that is already open is kept; only the buffer it will play changes.
  if (device_ != 0)
    return true;
  SDL_AudioSpec wanted{};
  wanted.freq = PlaybackRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 2048;
  SDL_AudioSpec obtained{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  deviceBufferSamples_ = device_ != 0 ? obtained.samples : 0;
  return device_ != 0;
}

void SdlPlayback::StartPlayback() {
  if (device_ == 0 || buffer_ == nullptr)
    return;
  SDL_QueueAudio(device_, buffer_, static_cast<Uint32>(bytes_));
  SDL_PauseAudioDevice(device_, 0);
  playing_ = true;
  samplesTaken_ = -1;
  takenFrom_ = 0;
}

void SdlPlayback::StopPlayback() {
  if (!playing_)
    return;
  SDL_ClearQueuedAudio(device_);
  playing_ = false;
}

int SdlPlayback::HeardSample() {
  if (!playing_ || device_ == 0)
    return -1;
  const int64_t blockSamples = static_cast<int64_t>(bytes_ / BytesPerSample);
  const int64_t queuedSamples = SDL_GetQueuedAudioSize(device_) / BytesPerSample;
  const int64_t taken = blockSamples - queuedSamples;
  const uint64_t now = SDL_GetTicks64();
  if (taken != samplesTaken_) {
    // The buffer just taken begins where the one before ended: the last one, which holds only what
    // was left of the sound, begins well after a whole buffer before the end. A look that missed a
    // take knows only that a whole buffer was taken last.
    takenFrom_ = std::max<int64_t>({0, samplesTaken_, taken - deviceBufferSamples_});
    samplesTaken_ = taken;
    takenAt_ = now;
  }
  // The buffer taken last starts to sound as it is taken; the clock tells how far into it the sound is.
  const int64_t intoBuffer = static_cast<int64_t>(now - takenAt_) * PlaybackRate / 1000;
  const int64_t bufferStart = takenFrom_;
  const int64_t heard = std::min(bufferStart + intoBuffer, taken == blockSamples ? blockSamples : taken);
  return heard >= blockSamples ? -1 : static_cast<int>(heard);
}

void SdlPlayback::ClosePlayback() {
  StopPlayback();
  if (device_ != 0)
    SDL_CloseAudioDevice(device_);
  device_ = 0;
}

}  // namespace korvane
