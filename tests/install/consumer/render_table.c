/* Renders each IN.krva through libkorvane and compares the WAV bytes with EXPECTED.wav, the file
 * `korvane render` wrote for it (no such file: the render must be silent).
 *   render_table IN.krva EXPECTED.wav [IN.krva EXPECTED.wav ...]
 * Prints one line per file that differs and "N passed, N failed" at the end. */
#include <korvane.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned char* read_file(const char* path, size_t* size) {
  FILE* in = fopen(path, "rb");
  if (!in)
    return NULL;
  unsigned char* bytes = malloc(KORVANE_WAV_MAX_BYTES + 1);
  *size = bytes ? fread(bytes, 1, KORVANE_WAV_MAX_BYTES + 1, in) : 0;
  fclose(in);
  return bytes;
}

/* 1 when the library's render of input is the expected file (or silence when there is none). */
static int renders_as_expected(korvane_context* context, const char* input, const char* expected_path,
                               unsigned char* wav) {
  size_t expected_size = 0;
  unsigned char* expected = read_file(expected_path, &expected_size);
  size_t size = 0;
  korvane_result result = korvane_open_file(context, input);
  if (result == KORVANE_SUCCESS)
    result = korvane_render_wav(context, wav, KORVANE_WAV_MAX_BYTES, &size);
  int same;
  if (!expected) {
    same = result == KORVANE_SUCCESS && size == 0;
  } else {
    same = result == KORVANE_SUCCESS && size == expected_size && memcmp(wav, expected, size) == 0;
  }
  if (!same) {
    printf("%s: %s (%s), %zu bytes where %s has %zu\n", input, korvane_result_description(result),
           korvane_context_error(context), size, expected_path, expected_size);
  }
  free(expected);
  return same;
}

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 == 0) {
    fprintf(stderr, "usage: %s IN.krva EXPECTED.wav ...\n", argv[0]);
    return 2;
  }
  korvane_context* context = NULL;
  unsigned char* wav = malloc(KORVANE_WAV_MAX_BYTES);
  if (!wav || korvane_context_init(NULL, &context) != KORVANE_SUCCESS)
    return 2;
  int passed = 0, failed = 0;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (renders_as_expected(context, argv[i], argv[i + 1], wav))
      ++passed;
    else
      ++failed;
  }
  korvane_context_uninit(context);
  free(wav);
  printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 && passed > 0 ? 0 : 1;
}
