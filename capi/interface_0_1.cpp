// The interface of the 0.1 releases, for programs built against their header: they were linked with
// the symbol version KORVANE_0 of these functions and keep the contracts they were written for. The
// config was the thread count alone, a silent sound was the failure KORVANE_SILENT, and a render into
// a null buffer was an invalid argument. Only the shared library carries these: a program that links
// the static library or the WebAssembly build is built against the header it is linked with.
#include "capi/context.h"

namespace {

// The config of the 0.1 header.
struct ContextConfig0_1 {
  int thread_count;
};

korvane_result Silent(korvane_context* context) {
  return korvane::capi::Fail(context, KORVANE_SILENT, "the sound is silent; no file written");
}

korvane_result NoBuffer(korvane_context* context) {
  return korvane::capi::Fail(context, KORVANE_INVALID_ARGUMENT, "no output buffer or count given");
}

}  // namespace

#define KORVANE_0_1(name) __attribute__((symver(#name "@KORVANE_0")))

extern "C" {

KORVANE_API KORVANE_0_1(korvane_context_config_init) ContextConfig0_1 korvane_context_config_init_0_1(void) {
  return ContextConfig0_1{0};
}

KORVANE_API KORVANE_0_1(korvane_context_init) korvane_result
    korvane_context_init_0_1(const ContextConfig0_1* config, korvane_context** context) {
  if (context == nullptr)
    return KORVANE_INVALID_ARGUMENT;
  *context = nullptr;
  return korvane::capi::MakeContext(config ? config->thread_count : 0, *context);
}

KORVANE_API KORVANE_0_1(korvane_render_s16) korvane_result
    korvane_render_s16_0_1(korvane_context* context, int16_t* samples, size_t capacity, size_t* frames) {
  if (context != nullptr && (samples == nullptr || frames == nullptr))
    return NoBuffer(context);
  const korvane_result result = korvane_render_s16(context, samples, capacity, frames);
  return result == KORVANE_SUCCESS && *frames == 0 ? Silent(context) : result;
}

KORVANE_API KORVANE_0_1(korvane_render_f32) korvane_result
    korvane_render_f32_0_1(korvane_context* context, float* samples, size_t capacity, size_t* frames) {
  if (context != nullptr && (samples == nullptr || frames == nullptr))
    return NoBuffer(context);
  const korvane_result result = korvane_render_f32(context, samples, capacity, frames);
  return result == KORVANE_SUCCESS && *frames == 0 ? Silent(context) : result;
}

KORVANE_API KORVANE_0_1(korvane_render_wav) korvane_result
    korvane_render_wav_0_1(korvane_context* context, void* buffer, size_t capacity, size_t* size) {
  if (context != nullptr && (buffer == nullptr || size == nullptr))
    return NoBuffer(context);
  const korvane_result result = korvane_render_wav(context, buffer, capacity, size);
  return result == KORVANE_SUCCESS && *size == 0 ? Silent(context) : result;
}

}  // extern "C"
