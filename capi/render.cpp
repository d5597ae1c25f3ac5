// Rendering a context's document: the same load, play and export as `korvane render`.
#include <cstring>
#include <vector>

#include "capi/context.h"
#include "document/wav_export.h"
#include "engine/render.h"

namespace korvane::capi {

namespace {

constexpr float SampleScale = 1.0f / 32768.0f;  // a 16-bit sample as a float in −1 … 1

// Plays every element that is not muted, solo off, as a fresh document would be played. Elements that
// did not change since the last render keep their stored sound, as in the editor.
void RenderDocument(korvane_context& context) {
  if (context.outputCurrent)
    return;
  SoundDocument& document = context.document;
  document.soloMode = false;
  document.mixStale = true;
  try {
    RenderAndMix(document, *context.engine);
  } catch (...) {
    // An element may have lost its flag before its generator failed: none of the stored sounds is
    // trusted again.
    for (SoundElement& element : document.elements)
      element.needsRender = true;
    throw;
  }
  context.outputCurrent = true;
}

struct TrimmedOutput {
  const int16_t* first = nullptr;
  size_t frames = 0;
};

// Renders and finds the kept range; false when the sound is silent.
bool RenderTrimmed(korvane_context& context, TrimmedOutput& output) {
  RenderDocument(context);
  const int16_t* pcm = context.engine->pcmBuffer.data();
  int first = 0;
  int last = 0;
  if (!FindTrimmedRange(pcm, first, last))
    return false;
  output.first = pcm + first;
  output.frames = static_cast<size_t>(last - first + 1);
  return true;
}

korvane_result TooSmall(korvane_context& context) {
  return Fail(&context, KORVANE_BUFFER_TOO_SMALL, "the buffer cannot hold the sound");
}

template <typename Sample, typename Convert>
korvane_result RenderSamples(korvane_context* context, Sample* samples, size_t capacity, size_t* frames,
                             Convert convert) {
  return Guarded(context, [&] {
    if (frames == nullptr)
      return Fail(context, KORVANE_INVALID_ARGUMENT, "no count pointer given");
    *frames = 0;
    TrimmedOutput output;
    if (!RenderTrimmed(*context, output))
      return KORVANE_SUCCESS;
    *frames = output.frames;
    if (samples == nullptr || capacity < output.frames)
      return TooSmall(*context);
    for (size_t i = 0; i < output.frames; ++i)
      samples[i] = convert(output.first[i]);
    return KORVANE_SUCCESS;
  });
}

}  // namespace

}  // namespace korvane::capi

using namespace korvane;
using namespace korvane::capi;

extern "C" {

korvane_result korvane_render_s16(korvane_context* context, int16_t* samples, size_t capacity,
                                  size_t* frames) {
  return RenderSamples(context, samples, capacity, frames, [](int16_t sample) { return sample; });
}

korvane_result korvane_render_f32(korvane_context* context, float* samples, size_t capacity, size_t* frames) {
  return RenderSamples(context, samples, capacity, frames,
                       [](int16_t sample) { return static_cast<float>(sample) * SampleScale; });
}

korvane_result korvane_render_wav(korvane_context* context, void* buffer, size_t capacity, size_t* size) {
  return Guarded(context, [&] {
    if (size == nullptr)
      return Fail(context, KORVANE_INVALID_ARGUMENT, "no size pointer given");
    *size = 0;
    RenderDocument(*context);
    std::vector<uint8_t> bytes;
    if (!EncodeTrimmedWav(BuildWavHeader(), context->engine->pcmBuffer.data(), bytes))
      return KORVANE_SUCCESS;
    *size = bytes.size();
    if (buffer == nullptr || capacity < bytes.size())
      return TooSmall(*context);
    std::memcpy(buffer, bytes.data(), bytes.size());
    return KORVANE_SUCCESS;
  });
}

}  // extern "C"
