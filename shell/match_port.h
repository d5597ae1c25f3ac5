// The editor's match: korvane-match.so, loaded the first time a recording is to be matched, so an
// editor that never matches maps neither the optimiser nor FFTW.
#pragma once

#include <string>

#include "editor/ports.h"

namespace korvane {

struct MatchTable;

class LoadedMatchPort final : public MatchPort {
 public:
  // The library as the executable finds it: `file` beside the executable (an absolute path as it
  // is), else `fromExecutable` relative to the executable's directory.
  LoadedMatchPort(std::string file, std::string fromExecutable)
      : file_(std::move(file)), fromExecutable_(std::move(fromExecutable)) {}

  Report Match(const std::string& path, double seconds, const std::string& stem,
               const std::function<void(double done)>& progress, const std::atomic<bool>& cancel,
               SoundDocument& document) override;

 private:
  const MatchTable* Table(std::string& failure);

  std::string file_, fromExecutable_;
  const MatchTable* table_ = nullptr;
};

}  // namespace korvane
