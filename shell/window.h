// The one borderless SDL window: its title bar moves it through the window system, and it shows the
// editor's presented frame.
#pragma once

#include <string>

#include "editor/layout.h"
#include "editor/ports.h"
#include "shell/scale.h"

struct SDL_Window;

namespace korvane {

// The work area of the primary display; false when the display cannot be asked.
bool ReadWorkArea(WorkArea& area);

class SdlWindow final : public WindowPort {
 public:
  ~SdlWindow() override;

  // Creates the hidden window of the layout's size at the layout's position inside the work area,
  // both times the scale: every pixel of the editor's frame is shown as scale × scale.
  bool Create(const WorkArea& area, const Layout& layout, int scale, std::string& failure);
  void Show();
  // Holds the frame back until FlushFrame: the loop shows it once, after the events at hand.
  void ShowFrame(const Surface& screen) override;
  void FlushFrame() override;
  void Minimise() override;
  void Restore() override;
  void BringToFront() override;
  void SetIcon(const Surface& icon);
  // The pointer in client coordinates, also when it is not over the window.
  void PointerPosition(int& x, int& y) const;
  // A position in the window (an event's) in the editor's client coordinates.
  int ToClient(int windowCoordinate) const { return ToEditorPixels(windowCoordinate, scale_); }
  int scale() const { return scale_; }
  const Layout& layout() const { return layout_; }
  SDL_Window* handle() const { return window_; }

 private:
  SDL_Window* window_ = nullptr;
  Layout layout_;
  int scale_ = 1;
  const Surface* heldFrame_ = nullptr;  // shown but not yet on the screen
  Surface scaledFrame_;                 // the frame at the window's size, when the scale is above 1
};

}  // namespace korvane
