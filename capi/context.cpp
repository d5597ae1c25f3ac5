// Versions, result descriptions and the life of a context.
#include "capi/context.h"

#include <algorithm>

#include "engine/fast/fast_path.h"
#include "engine/render_path.h"
#include "generators/generators.h"

namespace {

// The # operator takes its argument unexpanded, so KORVANE_TEXT(KORVANE_VERSION_MAJOR) used
// directly would yield that macro's name. Passing through KORVANE_VERSION_TEXT expands the numbers
// first: 1, 2 and 3 become "1" "." "2" "." "3", which the compiler joins into "1.2.3".
#define KORVANE_TEXT(x) #x
#define KORVANE_VERSION_TEXT(major, minor, patch) \
  KORVANE_TEXT(major) "." KORVANE_TEXT(minor) "." KORVANE_TEXT(patch)
constexpr const char* VersionText =
    KORVANE_VERSION_TEXT(KORVANE_VERSION_MAJOR, KORVANE_VERSION_MINOR, KORVANE_VERSION_PATCH);

}  // namespace

namespace korvane::capi {

// Hands back the result it was given, so a caller can record the reason and return in one
// statement. Copying the reason may allocate and throw; the message is then emptied, so an earlier
// failure's text is not taken for this one's, and the result still gets through. Neither pointer
// may be null.
korvane_result Fail(korvane_context* context, korvane_result result, const char* reason) noexcept {
  try {
    context->error = reason;
  } catch (...) {
    context->error.clear();
  }
  return result;
}

}  // namespace korvane::capi

using korvane::capi::Fail;

extern "C" {

// Each pointer may be null on its own, for a caller that wants only some of the numbers.
void korvane_version(int* major, int* minor, int* patch) {
  if (major)
    *major = KORVANE_VERSION_MAJOR;
  if (minor)
    *minor = KORVANE_VERSION_MINOR;
  if (patch)
    *patch = KORVANE_VERSION_PATCH;
}

const char* korvane_version_string(void) {
  return VersionText;
}

// The texts are literals, so the caller must not free them. A value that matches no case falls out
// of the switch to the last return, so the answer is never null.
const char* korvane_result_description(korvane_result result) {
  switch (result) {
    case KORVANE_SUCCESS:
      return "success";
    case KORVANE_INVALID_ARGUMENT:
      return "invalid argument";
    case KORVANE_OUT_OF_MEMORY:
      return "not enough memory";
    case KORVANE_BUFFER_TOO_SMALL:
      return "buffer too small";
    case KORVANE_CANNOT_OPEN:
      return "cannot be read";
    case KORVANE_NOT_PARAMETER_FILE:
      return "not a parameter file";
    case KORVANE_DAMAGED_NO_ELEMENT_COUNT:
      return "damaged parameter file (ends after its header)";
    case KORVANE_DAMAGED_TOO_MANY_ELEMENTS:
      return "damaged parameter file (more than three elements)";
    case KORVANE_DAMAGED_ENDS_IN_ARRAYS:
      return "damaged parameter file (ends inside the element arrays)";
    case KORVANE_DAMAGED_UNKNOWN_KIND:
      return "damaged parameter file (unknown element kind)";
    case KORVANE_DAMAGED_BAD_SAMPLE_COUNT:
      return "damaged parameter file (impossible sample count)";
    case KORVANE_DAMAGED_ENDS_IN_SAMPLES:
      return "damaged parameter file (ends inside a sample block)";
    case KORVANE_SILENT:
      return "the sound is silent";
    case KORVANE_TABLE_FULL:
      return "the document holds three elements already";
    case KORVANE_READ_ONLY:
      return "the value cannot be set";
    case KORVANE_SYSTEM_ERROR:
      return "the system refused a resource";
    case KORVANE_RECORDING_REFUSED:
      return "the recording is silent, or its sound lasts more than two seconds";
    case KORVANE_CANCELLED:
      return "cancelled";
  }
  return "unknown result";
}

// A config that starts here carries the size korvane_context_init checks for; its thread count of
// 0 is also what a null config stands for.
korvane_context_config korvane_context_config_init(void) {
  korvane_context_config config;
  config.struct_size = sizeof config;
  config.thread_count = 0;
  return config;
}

korvane_result korvane_context_init(const korvane_context_config* config, korvane_context** context) {
  if (context == nullptr)
    return KORVANE_INVALID_ARGUMENT;
  *context = nullptr;
  // This header's layout is the only one that carries its size so far; a later header's larger config
  // asks for fields this library cannot honour.
  if (config != nullptr && config->struct_size != sizeof(korvane_context_config))
    return KORVANE_INVALID_ARGUMENT;
  return korvane::capi::MakeContext(config ? config->thread_count : 0, *context);
}

}  // extern "C"

namespace korvane::capi {

// Sets the caller's pointer only on success; until then the unique_ptr owns the context and frees
// it if a step throws.
korvane_result MakeContext(int threadCount, korvane_context*& context) noexcept {
  if (threadCount < 0)
    return KORVANE_INVALID_ARGUMENT;
  try {
    auto made = std::make_unique<korvane_context>();
    // A count above the maximum is lowered to it, not refused.
    made->threadCount = std::min(threadCount, KORVANE_MAX_THREADS);
    made->engine = std::make_unique<korvane::Engine>(korvane::KindGenerators());
    korvane::FastPathOptions fastPath;
    fastPath.threads = made->threadCount;
    korvane::UseFastPath(*made->engine, fastPath);
    // Made here rather than at the first render, so a render never fails for want of a thread.
    korvane::Workers(*made->engine->fast);
    // From here the caller owns the context and gives it back through korvane_context_uninit.
    context = made.release();
    return KORVANE_SUCCESS;
  } catch (const std::bad_alloc&) {
    return KORVANE_OUT_OF_MEMORY;
  } catch (...) {
    // No exception may cross into a C caller, so whatever else was thrown becomes a result.
    return KORVANE_SYSTEM_ERROR;
  }
}

}  // namespace korvane::capi

extern "C" {

// Null is accepted, as delete ignores it.
void korvane_context_uninit(korvane_context* context) {
  delete context;
}

// The text belongs to the context: a later Fail may overwrite it, and korvane_context_uninit frees
// it.
const char* korvane_context_error(const korvane_context* context) {
  return context ? context->error.c_str() : "";
}

}  // extern "C"
