// What the editor asks of the shell that runs it: a window to show its frames in, a clock, the sound
// device, the system's clipboard and the window's font (editor/text.h). The desktop shell (shell/) and
// the browser's (web/editor/) each implement them; the tests implement them in memory.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "document/sound_document.h"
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

// Makes a new composition that sounds like a recording: the search over what the generators and
// effects can make, which the editor itself does not hold. The desktop shell loads it when it is
// first asked for; the browser's shell has none, and its editor offers no match.
class MatchPort {
 public:
  enum class Outcome { Matched, Refused, Cancelled, Unavailable };
  struct Report {
    Outcome outcome = Outcome::Unavailable;
    std::string problem;  // Refused: the words that follow the file's name; Unavailable: why
    double distance = 0;  // Matched: how far the match's render is from the recording
  };
  virtual ~MatchPort() = default;
  // Runs on a worker thread, taking seconds: reads the recording at `path`, searches for about
  // `seconds` of work and puts the match in `document`, named `stem`. `progress` (0 … 1 of the
  // work) is called on the same thread; the search stops soon after `cancel` is set.
  virtual Report Match(const std::string& path, double seconds, const std::string& stem,
                       const std::function<void(double done)>& progress, const std::atomic<bool>& cancel,
                       SoundDocument& document) = 0;
};

// The ports a session is started with. The shell owns them and keeps them alive while the session
// runs. A missing window shows nothing, a missing device plays nothing, a missing clipboard copies
// nothing, a missing clock is the steady clock; the font is needed. Without a match the editor
// offers none.
struct EditorPorts {
  WindowPort* window = nullptr;
  ClockPort* clock = nullptr;
  PlaybackDevice* playback = nullptr;
  ClipboardPort* clipboard = nullptr;
  TextRenderer* text = nullptr;
  MatchPort* match = nullptr;
};

}  // namespace korvane
