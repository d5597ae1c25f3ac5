// The match's threads: numbered tasks shared out among a fixed set of workers, each with its own
// renderer. Every task writes only its own result, so what the search decides from the results does
// not depend on which thread took which task or finished first.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "match/composition.h"

namespace korvane {

class MatchWorkers {
 public:
  explicit MatchWorkers(int threads);
  int Threads() const { return static_cast<int>(renderers_.size()); }
  // Runs task(index, renderer) for index = 0 … count − 1 and returns when all have ended. While they
  // run, the calling thread calls `waiting` about ten times a second (the progress bar).
  void Run(int count, const std::function<void(int index, CompositionRenderer& renderer)>& task,
           const std::function<void()>& waiting);
  CompositionRenderer& First() { return *renderers_.front(); }

 private:
  std::vector<std::unique_ptr<CompositionRenderer>> renderers_;
};

}  // namespace korvane
