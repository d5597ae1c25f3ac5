/*
 * Puts the editor's frames on a borderless SDL window and converts between window pixels and
 * editor pixels. Create comes first, as the other calls work on its window and scale. ShowFrame
 * only remembers a frame; FlushFrame enlarges it if needed and copies it to the window.
 */
#include "shell/window.h"

#include <SDL2/SDL.h>

namespace korvane {

namespace {

// The title bar left of its buttons is the window's caption: pressing there moves the window.
SDL_HitTestResult TitleBarHitTest(SDL_Window*, const SDL_Point* point, void* data) {
  // SDL reports window pixels while the layout is in editor pixels: at scale 2, a press at x = 41
  // is tested as 20.
  const SdlWindow& window = *static_cast<const SdlWindow*>(data);
  return IsTitleDragArea(window.layout(), window.ToClient(point->x), window.ToClient(point->y))
             ? SDL_HITTEST_DRAGGABLE
             : SDL_HITTEST_NORMAL;
}

// The result borrows the surface's pixels instead of copying them, so it must be freed before they
// go away. The format has no alpha, so a blit overwrites what was there.
SDL_Surface* WrapSurface(const Surface& surface) {
  return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Colour*>(surface.pixels.data()), surface.width,
                                            surface.height, 32, surface.width * 4, SDL_PIXELFORMAT_RGB888);
}

}  // namespace

bool ReadWorkArea(WorkArea& area) {
  SDL_Rect bounds{};
  if (SDL_GetDisplayUsableBounds(0, &bounds) != 0)
    return false;
  area = {bounds.x, bounds.y, bounds.w, bounds.h};
  return true;
}

SdlWindow::~SdlWindow() {
  if (window_ != nullptr)
    SDL_DestroyWindow(window_);
}

bool SdlWindow::Create(const WorkArea& area, const Layout& layout, int scale, std::string& failure) {
  layout_ = layout;
  scale_ = scale;
  window_ = SDL_CreateWindow("Korvane", area.x + layout.windowX * scale, area.y + layout.windowY * scale,
                             layout.clientWidth * scale, layout.clientHeight * scale,
                             SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
  if (window_ == nullptr) {
    failure = std::string("the window cannot be created: ") + SDL_GetError();
    return false;
  }
  // SDL keeps this pointer for the hit test, so the object must stay at its address while the
  // window exists.
  SDL_SetWindowHitTest(window_, TitleBarHitTest, this);
  return true;
}

void SdlWindow::Show() {
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
  SDL_SetWindowInputFocus(window_);
}

void SdlWindow::ShowFrame(const Surface& screen) {
  // Only the address is kept: the surface must live until FlushFrame, and a later call before then
  // replaces it.
  heldFrame_ = &screen;
}

void SdlWindow::FlushFrame() {
  if (heldFrame_ == nullptr)
    return;
  const Surface* held = heldFrame_;
  heldFrame_ = nullptr;
  if (scale_ > 1) {
    ScaleUp(*held, scale_, scaledFrame_);
    held = &scaledFrame_;
  }
  const Surface& screen = *held;
  // Asked for again on each flush, because a resize makes SDL's earlier window surface invalid.
  SDL_Surface* target = SDL_GetWindowSurface(window_);
  SDL_Surface* frame = WrapSurface(screen);
  if (target != nullptr && frame != nullptr) {
    SDL_BlitSurface(frame, nullptr, target, nullptr);
    SDL_UpdateWindowSurface(window_);
  }
  if (frame != nullptr)
    SDL_FreeSurface(frame);
}

void SdlWindow::Minimise() {
  SDL_MinimizeWindow(window_);
}

void SdlWindow::Restore() {
  SDL_RestoreWindow(window_);
}

void SdlWindow::BringToFront() {
  SDL_RaiseWindow(window_);
}

void SdlWindow::SetIcon(const Surface& icon) {
  SDL_Surface* wrapped = WrapSurface(icon);
  if (wrapped == nullptr)
    return;
  // SDL makes its own copy of the icon, so the wrapper can be freed at once.
  SDL_SetWindowIcon(window_, wrapped);
  SDL_FreeSurface(wrapped);
}

void SdlWindow::PointerPosition(int& x, int& y) const {
  int globalX = 0, globalY = 0, windowX = 0, windowY = 0;
  SDL_GetGlobalMouseState(&globalX, &globalY);
  SDL_GetWindowPosition(window_, &windowX, &windowY);
  // The difference is negative left of or above the window; at scale 2, one pixel outside gives
  // -1, not 0.
  x = ToClient(globalX - windowX);
  y = ToClient(globalY - windowY);
}

}  // namespace korvane
