// The benchmark's sections that run whole processes: the executable as a user runs it, one render
// after another, and many renders started at once as a build system or a batch on a shared machine
// starts them.
#pragma once

#include <string>
#include <vector>

namespace korvane {

struct CaseFile {
  const char* name;
  std::string path;
  bool heavy;  // a whole-length sound with its density at the top: the shared-machine section runs these
};

std::string MakeScratchDirectory();
void RemoveScratchDirectory(const std::string& directory);

// Loads, renders on the straightforward path and writes the WAV beside the file, as `korvane render`
// does on the fast path: the reference's whole process. Returns the exit status.
int RenderOnReferencePath(const char* path);

// For each file: `korvane --version`, `korvane render`, and `bench --render-reference` as processes,
// the fastest and the median of `repeat` runs (fewer for slow references), with CPU time and peak
// memory; then whether both wrote the same bytes.
void RunWholeProcessSection(const char* executable, const char* bench, const std::vector<CaseFile>& files,
                            int repeat);

// For each heavy file: N renders started at once for N = cores and 3 × cores, with the default thread
// count and with KORVANE_THREADS=1; wall time until the last ends and the CPU time of them all.
void RunSharedMachineSection(const char* executable, const std::vector<CaseFile>& files);

}  // namespace korvane
