// The editor's message loop: it sleeps until the window system has something for it, then handles
// every event that waits, in order, and only then shows the frame.
#pragma once

#include <SDL2/SDL_events.h>

#include <functional>

namespace korvane {

// Waits, without waking in between, for the next event; then hands it and every event already queued
// behind it to `handle`, one by one, while `running` holds (an event that ends the program leaves the
// rest in the queue). Returns how many events were handled. With a timeout of 0 or more milliseconds
// the wait ends then at the latest, and nothing may have been handled.
int HandleEventBatch(const std::function<void(const SDL_Event&)>& handle,
                     const std::function<bool()>& running, int timeoutMilliseconds = -1);

}  // namespace korvane
