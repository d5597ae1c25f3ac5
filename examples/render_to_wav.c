/* Renders a Korvane parameter file to the WAV file `korvane render` would write.
 *   render_to_wav IN.krva OUT.wav
 * Build: cc render_to_wav.c $(pkg-config --cflags --libs korvane) */
#include <korvane.h>
#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s IN.krva OUT.wav\n", argv[0]);
    return 1;
  }

  korvane_context* context = NULL;
  if (korvane_context_init(NULL, &context) != KORVANE_SUCCESS) {
    fprintf(stderr, "%s: cannot make a context\n", argv[0]);
    return 1;
  }
  /* The largest WAV a render can make: the caller owns it, the library only fills it. */
  unsigned char* wav = malloc(KORVANE_WAV_MAX_BYTES);
  size_t size = 0;
  korvane_result result = wav ? korvane_open_file(context, argv[1]) : KORVANE_OUT_OF_MEMORY;
  if (result == KORVANE_SUCCESS)
    result = korvane_render_wav(context, wav, KORVANE_WAV_MAX_BYTES, &size);

  int status = 0;
  if (result != KORVANE_SUCCESS) {
    fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], korvane_context_error(context));
    status = 2;
  } else if (size == 0) {
    /* As `korvane render`: a silent sound writes no file. */
    fprintf(stderr, "%s: %s: the sound is silent; no file written\n", argv[0], argv[1]);
    status = 3;
  } else {
    FILE* out = fopen(argv[2], "wb");
    if (!out || fwrite(wav, 1, size, out) != size || fclose(out) != 0) {
      fprintf(stderr, "%s: %s: cannot be written\n", argv[0], argv[2]);
      status = 2;
    }
  }
  free(wav);
  korvane_context_uninit(context);
  return status;
}
