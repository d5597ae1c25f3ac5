// `korvane render A.krva B.krva …`: the files rendered side by side across the processors, each on
// an engine of its own, and each written as soon as it is done, whatever the order of the others: a
// heavy file never holds up the light ones named after it. Every message names its file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/rendered_sound.h"

namespace korvane {

// What a render of one file came to: its sound, or why it could not be loaded.
struct FileRender {
  bool loaded = false;
  RenderedSound sound;
  std::string reason;
};

// Renders every input, at most `renderers` at once (the calling thread one of them), each render with
// `threadsEach` threads, and hands each result to write(index, render) on the thread that rendered it,
// as soon as it is done: write is called from several threads at once, never twice for one index.
// A renderer holds one result at a time. `unrounded`: whether each keeps its samples before their
// rounding as well.
void RenderSideBySide(const std::vector<std::string>& inputs, int renderers, int threadsEach, bool unrounded,
                      const std::function<void(int index, const FileRender& render)>& write);

}  // namespace korvane
