#include "cli/rendered_sound.h"

#include <cstring>
#include <memory>
#include <new>
#include <system_error>

#include "document/parameter_file.h"
#include "document/sound_document.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "engine/render_path.h"
#include "files/input_file.h"
#include "generators/generators.h"

namespace korvane {

namespace {

// The engine left to the exit: held here, it stays reachable to the end.
Engine* engineKeptUntilExit = nullptr;

}  // namespace

namespace {

bool LoadAndRender(const std::string& path, RenderedSound& sound, std::string& reason,
                   const RenderRequest& request) {
  SoundDocument document;
  LoadDetail detail;
  const LoadResult loaded = LoadParameterFile(document, path, LoadMode::Replace, &detail);
  if (loaded != LoadResult::Loaded) {
    reason = DescribeLoadResult(loaded, detail.damage);
    if (loaded == LoadResult::CannotOpen)
      reason += " (" + DescribeReadFailure(detail.Failure()) + ")";
    return false;
  }

  std::unique_ptr<Engine> owned;
  if (request.keptUntilExit && !engineKeptUntilExit) {
    engineKeptUntilExit = new Engine(KindGenerators());
  } else {
    owned = std::make_unique<Engine>(KindGenerators());
  }
  Engine& engine = owned ? *owned : *engineKeptUntilExit;
  if (request.threads > 0) {
    FastPathOptions options;
    options.threads = request.threads;
    UseFastPath(engine, options);
  }
  // The engine lets go of the samples however the render ends.
  struct UnroundedInto {
    Engine& engine;
    ~UnroundedInto() { engine.unroundedOutput = nullptr; }
  } unroundedInto{engine};
  if (request.unrounded) {
    sound.unrounded.assign(OutputCapacity, 0.0);
    engine.unroundedOutput = sound.unrounded.data();
  }
  document.soloMode = false;
  document.mixStale = true;
  RenderAndMix(document, engine);
  sound.output.assign(engine.pcmBuffer.begin(), engine.pcmBuffer.begin() + OutputCapacity);
  sound.stem = document.stem;
  return true;
}

}  // namespace

// The memory a render needs, or a resource it cannot do without, may be refused by the system (a
// limit of the process): the file then fails with the reason, and the command goes on to the next.
bool RenderParameterFile(const std::string& path, RenderedSound& sound, std::string& reason,
                         const RenderRequest& request) {
  try {
    return LoadAndRender(path, sound, reason, request);
  } catch (const std::bad_alloc&) {
    reason = "not enough memory to render it";
  } catch (const std::system_error& error) {
    reason = std::string("the system refused a resource to render it (") + error.what() + ")";
  }
  sound = RenderedSound{};
  return false;
}

}  // namespace korvane
