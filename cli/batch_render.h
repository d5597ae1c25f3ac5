// `korvane render A.krva B.krva …`: the files rendered side by side across the processors, each on
// an engine of its own, and written one after the other in the order they were named, so every
// message and every output is what rendering them one at a time gives.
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

// Renders every input, at most `renderers` at once, each render with `threadsEach` threads, and hands
// each result to write(index, render) on the calling thread in the inputs' order, as soon as it and
// every one before it are done. Only a few results wait at a time, however many files there are.
// `unrounded`: whether each keeps its samples before their rounding as well.
void RenderSideBySide(const std::vector<std::string>& inputs, int renderers, int threadsEach, bool unrounded,
                      const std::function<void(int index, const FileRender& render)>& write);

}  // namespace korvane
