// Playback on one SDL audio device: 44100 Hz, mono, signed 16-bit, the whole output queued as one
// block. Without a device every call does nothing and the program goes on without sound.
#pragma once

#include <SDL2/SDL_audio.h>

#include <cstddef>
#include <cstdint>

#include "document/sound_document.h"
#include "editor/ports.h"

namespace korvane {

constexpr int PlaybackRate = 44100;
constexpr size_t PlaybackBytes = OutputCapacity * sizeof(int16_t);  // the whole output
constexpr int BytesPerSample = sizeof(int16_t);

class SdlPlayback final : public PlaybackDevice {
 public:
  ~SdlPlayback() override { ClosePlayback(); }

  // Opens the default device for the buffer, unless one is open. False when there is no device.
  bool OpenPlayback(const int16_t* buffer, size_t bytes);
  void StartPlayback() override;
  void StopPlayback() override;
  void ClosePlayback();
  bool playing() const { return playing_; }
  // From the bytes still queued: SDL takes the queue a device buffer at a time, and the buffer taken
  // last is the one being heard. Between two takes the position moves on with the clock.
  int HeardSample() override;

 private:
  SDL_AudioDeviceID device_ = 0;
  const int16_t* buffer_ = nullptr;
  size_t bytes_ = 0;
  bool playing_ = false;  // set once the block is queued; the end of the sound does not clear it
  int deviceBufferSamples_ = 0;
  int64_t samplesTaken_ = -1;  // by the device when last looked at; −1 before the first look
  uint64_t takenAt_ = 0;       // SDL ticks of that look
  int64_t takenFrom_ = 0;      // the first sample of the buffer taken last
};

}  // namespace korvane
