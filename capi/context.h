// The C API's context: one document, the engine that renders it, and the text of the last failure.
// Every exported function runs its body through Guarded, so no C++ exception leaves the library.
#pragma once

#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "capi/korvane.h"
#include "document/sound_document.h"
#include "engine/engine.h"

struct korvane_context {
  korvane::SoundDocument document;
  std::unique_ptr<korvane::Engine> engine;
  int threadCount = 0;
  // The engine's output is the render of the document as it stands; any change clears it.
  bool outputCurrent = false;
  std::string error;
};

namespace korvane::capi {

// A context rendering on threadCount threads (0: one per processor), into context; the result of
// korvane_context_init for a config already read.
korvane_result MakeContext(int threadCount, korvane_context*& context) noexcept;

// Records why a call failed and returns its result. Never throws: a message that cannot be stored is
// left out.
korvane_result Fail(korvane_context* context, korvane_result result, const char* reason) noexcept;

// Runs body, which returns a korvane_result, with the context's error cleared first; an exception is
// turned into its result code here.
template <typename Body>
korvane_result Guarded(korvane_context* context, Body&& body) noexcept {
  if (context == nullptr)
    return KORVANE_INVALID_ARGUMENT;
  context->error.clear();
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return Fail(context, KORVANE_OUT_OF_MEMORY, "not enough memory");
  } catch (const std::system_error& error) {
    return Fail(context, KORVANE_SYSTEM_ERROR, error.what());
  } catch (const std::exception& error) {
    return Fail(context, KORVANE_SYSTEM_ERROR, error.what());
  } catch (...) {
    return Fail(context, KORVANE_SYSTEM_ERROR, "unexpected failure");
  }
}

// The document changed: the next render computes the output again.
inline void DocumentChanged(korvane_context& context) {
  context.outputCurrent = false;
}

}  // namespace korvane::capi
