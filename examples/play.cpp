// Plays a Korvane parameter file through SDL2, rendered by libkorvane.
//   play FILE.krva
// Build: c++ play.cpp $(pkg-config --cflags --libs korvane sdl2)
#include <SDL.h>
#include <korvane.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct ContextDeleter {
  void operator()(korvane_context* context) const { korvane_context_uninit(context); }
};
using Context = std::unique_ptr<korvane_context, ContextDeleter>;

// The sound as 16-bit samples; empty, with the reason printed, when it cannot be rendered.
std::vector<int16_t> Render(const char* path) {
  korvane_context* made = nullptr;
  if (korvane_context_init(nullptr, &made) != KORVANE_SUCCESS) {
    std::fprintf(stderr, "play: cannot make a context\n");
    return {};
  }
  Context context(made);
  std::vector<int16_t> samples(KORVANE_MAX_FRAMES);
  size_t frames = 0;
  korvane_result result = korvane_open_file(context.get(), path);
  if (result == KORVANE_SUCCESS)
    result = korvane_render_s16(context.get(), samples.data(), samples.size(), &frames);
  if (result != KORVANE_SUCCESS) {
    std::fprintf(stderr, "play: %s: %s\n", path, korvane_context_error(context.get()));
    return {};
  }
  if (frames == 0)
    std::fprintf(stderr, "play: %s: the sound is silent\n", path);
  samples.resize(frames);
  return samples;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: play FILE.krva\n");
    return 1;
  }
  const std::vector<int16_t> samples = Render(argv[1]);
  if (samples.empty())
    return 2;

  if (SDL_Init(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "play: %s\n", SDL_GetError());
    return 1;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = KORVANE_SAMPLE_RATE;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 1024;
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
  if (device == 0) {
    std::fprintf(stderr, "play: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_QueueAudio(device, samples.data(), static_cast<Uint32>(samples.size() * sizeof(int16_t)));
  SDL_PauseAudioDevice(device, 0);
  while (SDL_GetQueuedAudioSize(device) > 0)
    SDL_Delay(10);
  // The device's own buffer still holds the last block: let it sound out.
  SDL_Delay(1000 * wanted.samples / KORVANE_SAMPLE_RATE + 50);
  SDL_CloseAudioDevice(device);
  SDL_Quit();
  return 0;
}
