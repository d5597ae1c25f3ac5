// korvane_match in a build of the sound core alone (another processor, WebAssembly), which has
// neither the match nor the libraries it measures and searches with.
#include <cstring>

#include "capi/context.h"

korvane_match_config korvane_match_config_init(void) {
  korvane_match_config config;
  std::memset(&config, 0, sizeof config);
  config.struct_size = sizeof config;
  config.most_elements = KORVANE_MAX_ELEMENTS;
  config.seconds = 30;
  return config;
}

korvane_result korvane_match(korvane_context* context, const float*, size_t, const korvane_match_config*,
                             korvane_match_report*) {
  return korvane::capi::Guarded(context, [&] {
    return korvane::capi::Fail(context, KORVANE_SYSTEM_ERROR, "this build of the library has no match");
  });
}
