// What the editor asks of the shell that runs it: a window to show its frames in, a clock, the sound
// device, the system's clipboard and the window's font (editor/text.h). The desktop shell (shell/) and
// the browser's (web/editor/) each implement them; the tests implement them in memory.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "editor/surface.h"
#include "editor/text.h"

namespace korvane {

inline int64_t SteadyClockMilliseconds() {
  const auto sinceStart = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::milliseconds>(sinceStart).count();
}

class WindowPort {
 public:
  virtual ~WindowPort() = default;
  // Shows the screen image (the presented frame) in the window. The window may hold it back until the
  // events at hand are handled, so that a burst of pointer movements reaches the screen once; the
  // surface stays alive and holds the latest frame until then.
  virtual void ShowFrame(const Surface& screen) = 0;
  // Puts a frame held back by ShowFrame on the screen at once: the window's thread is about to be held
  // up (a render, the key flash), and what the frame shows must be seen meanwhile.
  virtual void FlushFrame() {}
  virtual void Minimise() {}
  virtual void Restore() {}
  virtual void BringToFront() {}
  virtual void CaptureMouse(bool /*captured*/) {}
  // Holds the window's thread so that a briefly shown state (a key flashing down) can be seen.
  virtual void Pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
};

// A clock that only goes forward, for the editor's timers.
class ClockPort {
 public:
  virtual ~ClockPort() = default;
  virtual int64_t NowMilliseconds() { return SteadyClockMilliseconds(); }
};

// The system's clipboard, as text.
class ClipboardPort {
 public:
  virtual ~ClipboardPort() = default;
  virtual void SetText(const std::string& text) = 0;
  // Empty when the clipboard holds no text.
  virtual std::string Text() = 0;
};

// One prepared block of 16-bit mono samples at 44100 Hz: the first 88200 samples of the PcmBuffer.
class PlaybackDevice {
 public:
  virtual ~PlaybackDevice() = default;
  virtual void StartPlayback() = 0;  // from the beginning
  virtual void StopPlayback() = 0;   // at once; nothing when nothing plays
  // The sample of the block being heard now, 0 … 88199; −1 when nothing plays or the block has been
  // heard to its end.
  virtual int HeardSample() { return -1; }
};

// The ports a session is started with. The shell owns them and keeps them alive while the session
// runs. A missing window shows nothing, a missing device plays nothing, a missing clipboard copies
// nothing, a missing clock is the steady clock; the font is needed.
struct EditorPorts {
  WindowPort* window = nullptr;
  ClockPort* clock = nullptr;
  PlaybackDevice* playback = nullptr;
  ClipboardPort* clipboard = nullptr;
  TextRenderer* text = nullptr;
};

}  // namespace korvane
