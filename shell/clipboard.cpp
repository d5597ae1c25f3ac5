/*
 * Passes text to and from the system clipboard; reading copies SDL's buffer before freeing it, and
 * null becomes empty text.
 */
#include "shell/clipboard.h"

#include <SDL2/SDL_clipboard.h>
#include <SDL2/SDL_stdinc.h>

namespace korvane {

void SdlClipboard::SetText(const std::string& text) {
  SDL_SetClipboardText(text.c_str());
}

std::string SdlClipboard::Text() {
  char* text = SDL_GetClipboardText();
  if (text == nullptr)
    return "";
  std::string copy = text;
  SDL_free(text);
  return copy;
}

}  // namespace korvane
