// A game's start-up: renders one parameter file to its WAV bytes and writes them out.
//   game IN.krva OUT.wav
#include <korvane.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3)
    return 1;
  korvane_context* context = nullptr;
  if (korvane_context_init(nullptr, &context) != KORVANE_SUCCESS)
    return 2;
  size_t size = 0;
  std::vector<unsigned char> wav;
  korvane_result result = korvane_open_file(context, argv[1]);
  // With no buffer and a capacity of 0 this call only asks for the size, so
  // KORVANE_BUFFER_TOO_SMALL is the expected answer and leads to the second call; a plain success
  // leaves wav empty.
  if (result == KORVANE_SUCCESS)
    result = korvane_render_wav(context, nullptr, 0, &size);
  if (result == KORVANE_BUFFER_TOO_SMALL) {
    wav.resize(size);
    result = korvane_render_wav(context, wav.data(), wav.size(), &size);
  }
  if (result != KORVANE_SUCCESS) {
    std::fprintf(stderr, "%s: %s\n", argv[1], korvane_context_error(context));
    return 2;
  }
  korvane_context_uninit(context);
  std::FILE* out = std::fopen(argv[2], "wb");
  // fclose is part of the test because buffered bytes may fail to reach the disk until then.
  return out && std::fwrite(wav.data(), 1, wav.size(), out) == wav.size() && std::fclose(out) == 0 ? 0 : 2;
}
