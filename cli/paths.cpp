/*
 * Derives the .wav path of a render from its parameter file, and looks for a parameter file name
 * for which both paths are still free.
 */
#include "cli/paths.h"

#include <sys/stat.h>

#include "document/parameter_file.h"
#include "files/file_identity.h"

namespace korvane {

namespace {

constexpr const char* RenderExtension = ".wav";
constexpr const char* ParameterExtension = ".krva";
constexpr const char* AlternativeTag = "_import";
constexpr int AlternativesTried = 100;

bool Exists(const std::string& path) {
  struct stat status {};
  // lstat does not follow links, so a symbolic link whose target is gone still counts as existing;
  // stat would call that name free.
  return lstat(path.c_str(), &status) == 0;
}

}  // namespace

std::string RenderOutputBeside(const std::string& parameterFile) {
  return StemOfPath(parameterFile) + RenderExtension;
}

bool RenderWouldReplace(const std::string& parameterFile, const std::string& sample) {
  return SameFile(RenderOutputBeside(parameterFile), sample);
}

std::string SafeParameterFileName(const std::string& wanted) {
  const std::string stem = StemOfPath(wanted) + AlternativeTag;
  std::string candidate;
  for (int attempt = 1; attempt <= AlternativesTried; ++attempt) {
    candidate = stem + (attempt > 1 ? std::to_string(attempt) : "") + ParameterExtension;
    // The .wav is tested as well, because a later render without -o would write there.
    if (!Exists(candidate) && !Exists(RenderOutputBeside(candidate)))
      return candidate;
  }
  return candidate;
}

}  // namespace korvane
