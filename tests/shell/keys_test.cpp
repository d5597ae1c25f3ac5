/*
 * Runs a table of SDL keycodes through VirtualKeyFromSdl and compares each result with the
 * expected number, left and right modifiers sharing one.
 */
#include <SDL2/SDL_keyboard.h>
#include <gtest/gtest.h>

#include "editor/interaction.h"
#include "shell/keys.h"

namespace korvane {
namespace {

TEST(Keys, SdlKeysBecomeTheVirtualKeysTheCommandsUse) {
  // Ranges are sampled near their ends: F1 gives 112 and F12 gives 123, but F13 must give 0, not
  // 124.
  const struct {
    SDL_Keycode sdl;
    int virtualKey;
  } cases[] = {
      {SDLK_RETURN, keys::Enter},
      {SDLK_KP_ENTER, keys::Enter},
      {SDLK_LSHIFT, keys::Shift},
      {SDLK_RSHIFT, keys::Shift},
      {SDLK_LCTRL, keys::Ctrl},
      {SDLK_RCTRL, keys::Ctrl},
      {SDLK_LALT, keys::Alt},
      {SDLK_RALT, keys::Alt},
      {SDLK_DELETE, keys::Delete},
      {SDLK_a, keys::A},
      {SDLK_s, keys::S},
      {SDLK_w, keys::W},
      {SDLK_z, 90},
      {SDLK_0, 48},
      {SDLK_9, 57},
      {SDLK_F1, 112},
      {SDLK_F4, keys::F4},
      {SDLK_F12, 123},
      {SDLK_ESCAPE, 27},
      {SDLK_SPACE, 32},
      {SDLK_LEFT, 37},
      {SDLK_DOWN, 40},
      {SDLK_KP_0, 96},
      {SDLK_KP_9, 105},
      {SDLK_LGUI, 0},
      {SDLK_F13, 0},
  };
  for (const auto& c : cases) {
    // Each row would fail on this same line, so the key's name tells them apart; later rows still
    // run.
    EXPECT_EQ(VirtualKeyFromSdl(c.sdl), c.virtualKey) << SDL_GetKeyName(c.sdl);
  }
}

}  // namespace
}  // namespace korvane
