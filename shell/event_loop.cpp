#include "shell/event_loop.h"

#include <SDL2/SDL_timer.h>

namespace korvane {

namespace {

// Should waiting ever fail, the loop looks again after this long rather than spinning.
constexpr Uint32 RetryAfterFailedWaitMilliseconds = 1;

}  // namespace

int HandleEventBatch(const std::function<void(const SDL_Event&)>& handle,
                     const std::function<bool()>& running, int timeoutMilliseconds) {
  SDL_Event event;
  if (timeoutMilliseconds >= 0) {
    // Nothing came in time: the caller's timer is due.
    if (SDL_WaitEventTimeout(&event, timeoutMilliseconds) == 0)
      return 0;
  } else if (SDL_WaitEvent(&event) == 0) {
    SDL_Delay(RetryAfterFailedWaitMilliseconds);
    return 0;
  }
  int handled = 0;
  do {
    handle(event);
    ++handled;
  } while (running() && SDL_PollEvent(&event) != 0);
  return handled;
}

}  // namespace korvane
