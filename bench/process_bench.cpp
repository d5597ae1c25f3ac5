/*
 * Starts renders as child processes, waits for them with wait4 and prints tables of wall time, CPU
 * time and memory. One section runs processes one after another and compares the bytes of the WAV
 * files written by the executable and by this program's reference render. The other starts a crowd
 * of renders together and compares default threading with a single thread. Both rely on files
 * sharing a stem: each output name is derived from the parameter file's path, so the outputs lie
 * beside it.
 */
#include "process_bench.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "document/parameter_file.h"
#include "document/sound_document.h"
#include "document/wav_export.h"
#include "engine/engine.h"
#include "engine/render.h"
#include "engine/render_path.h"
#include "generators/generators.h"

// POSIX leaves it to the program to declare environ.
extern char** environ;

namespace korvane {

namespace {

using Clock = std::chrono::steady_clock;

// A run that could not be started keeps these initial values, with succeeded false.
struct ProcessRun {
  double wallMs = 0;
  double cpuMs = 0;  // user and system time of the process and its threads
  long peakKiB = 0;  // its largest resident set
  bool succeeded = false;
};

// Seconds and microseconds are both brought to milliseconds: 1 s and 250000 µs give 1000 + 250 =
// 1250.
double CpuMsOf(const rusage& usage) {
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-3;
}

// Returns the child's pid, or -1 if it could not be started. argv borrows the strings in
// arguments, which must outlive the call. posix_spawn does not search PATH, so the first argument
// has to be a path to the executable.
pid_t Spawn(const std::vector<std::string>& arguments, char** environment) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Keeps the child's standard output out of the tables printed here; its error output still
  // shows.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // posix_spawn returns an error number, and pid may be unspecified after a failure, so -1 is set
  // again.
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

ProcessRun RunOnce(const std::vector<std::string>& arguments) {
  ProcessRun run;
  const Clock::time_point start = Clock::now();
  const pid_t pid = Spawn(arguments, environ);
  if (pid < 0)
    return run;
  int status = 0;
  rusage usage{};
  // wait4 reaps this child and reports its usage alone; getrusage for children would mix in all
  // earlier runs.
  wait4(pid, &status, 0, &usage);
  run.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  run.cpuMs = CpuMsOf(usage);
  // Linux reports ru_maxrss in KiB.
  run.peakKiB = usage.ru_maxrss;
  // A child ended by a signal has no exit status and counts as failed.
  run.succeeded = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

// The fastest wall time (on a shared machine the other jobs only ever add time), the median, and the
// CPU time and peak memory of the fastest run.
struct Figures {
  double fastestMs = 0;
  double medianMs = 0;
  double cpuMs = 0;
  long peakKiB = 0;
  bool succeeded = true;
};

// repeat must be at least 1, because front() needs a run. After sorting by wall time the median is
// the element at size / 2: the sixth of 10 runs, the slower of 2. The CPU time is the fastest
// run's, but the peak memory is the largest of all runs, and one failed run marks the whole set as
// failed.
Figures Measure(const std::vector<std::string>& arguments, int repeat) {
  std::vector<ProcessRun> runs;
  for (int i = 0; i < repeat; ++i)
    runs.push_back(RunOnce(arguments));
  Figures figures;
  std::sort(runs.begin(), runs.end(),
            [](const ProcessRun& a, const ProcessRun& b) { return a.wallMs < b.wallMs; });
  figures.fastestMs = runs.front().wallMs;
  figures.medianMs = runs[runs.size() / 2].wallMs;
  figures.cpuMs = runs.front().cpuMs;
  for (const ProcessRun& run : runs) {
    figures.peakKiB = std::max(figures.peakKiB, run.peakKiB);
    figures.succeeded = figures.succeeded && run.succeeded;
  }
  return figures;
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<char> BytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Cuts five characters without checking them, so the path must end in .krva: "d/Fire-heavy.krva"
// becomes "d/Fire-heavy".
std::string StemOf(const std::string& path) {
  return path.substr(0, path.size() - 5);  // ".krva"
}

// sysconf gives -1 when the number is unknown; the result is then 1.
int OnlineCores() {
  return std::max(1, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
}

// The environment with KORVANE_THREADS set to threads, or as it is for 0.
std::vector<std::string> EnvironmentWithThreads(int threads) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    // Searching backwards from position 0 matches only at the start of the entry. An inherited
    // setting is dropped whatever threads is, so with 0 the children run with the variable unset.
    if (std::string(*entry).rfind("KORVANE_THREADS=", 0) != 0)
      environment.push_back(*entry);
  }
  if (threads > 0)
    environment.push_back("KORVANE_THREADS=" + std::to_string(threads));
  return environment;
}

struct Crowd {
  double wallMs = 0;
  double cpuMs = 0;
  int failed = 0;
};

// count renders of the file started at once, each to its own output.
Crowd RunCrowd(const char* executable, const CaseFile& file, int count, int threads) {
  // envp points into these strings, so they must stay alive and unchanged until the last Spawn.
  // Both are built before the clock starts.
  std::vector<std::string> environment = EnvironmentWithThreads(threads);
  std::vector<char*> envp;
  for (std::string& entry : environment)
    envp.push_back(entry.data());
  envp.push_back(nullptr);
  Crowd crowd;
  std::vector<pid_t> children;
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < count; ++i) {
    const std::string output = StemOf(file.path) + ".crowd" + std::to_string(i) + ".wav";
    const pid_t pid = Spawn({executable, "render", file.path, "-o", output}, envp.data());
    // A render that did not start is counted and has no pid to wait for; the others go on.
    if (pid < 0) {
      ++crowd.failed;
      continue;
    }
    children.push_back(pid);
  }
  // Waiting in starting order loses nothing: a child that ends early keeps its status and usage
  // until it is reaped, and the loop finishes only once the last has ended.
  for (const pid_t pid : children) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    crowd.cpuMs += CpuMsOf(usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      ++crowd.failed;
  }
  // Read before the outputs are removed, so the clean-up is not timed.
  crowd.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  for (int i = 0; i < count; ++i)
    std::filesystem::remove(StemOf(file.path) + ".crowd" + std::to_string(i) + ".wav");
  return crowd;
}

void PrintLoad() {
  double load[3] = {0, 0, 0};
  // getloadavg returns how many averages it filled in; with fewer than three nothing is printed.
  if (getloadavg(load, 3) == 3)
    std::printf("load average before the section: %.2f %.2f %.2f; %d cores online\n", load[0], load[1],
                load[2], OnlineCores());
}

}  // namespace

std::string MakeScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "korvane-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data()))
    return std::filesystem::temp_directory_path().string();
  return pattern;
}

void RemoveScratchDirectory(const std::string& directory) {
  // The error_code overload reports a failed removal here instead of throwing.
  std::error_code error;
  std::filesystem::remove_all(directory, error);
}

// Returns 2 if the file cannot be loaded or the WAV cannot be written, otherwise 0. The target
// ends in .reference.wav, so it does not overwrite the executable's own output.
int RenderOnReferencePath(const char* path) {
  SoundDocument document;
  if (LoadParameterFile(document, path, LoadMode::Replace) != LoadResult::Loaded)
    return 2;
  Engine engine(KindGenerators());
  UseReferencePath(engine);
  std::vector<double> unrounded(OutputCapacity, 0.0);  // as the command line keeps it
  engine.unroundedOutput = unrounded.data();
  document.soloMode = false;
  document.mixStale = true;
  RenderAndMix(document, engine);
  // unrounded is destroyed before engine, being declared later, so the engine must not keep the
  // pointer.
  engine.unroundedOutput = nullptr;
  const std::string target = StemOf(path) + ".reference.wav";
  return WriteWav(target, BuildWavHeader(), engine.pcmBuffer.data()) == ExportResult::CannotWrite ? 2 : 0;
}

void RunWholeProcessSection(const char* executable, const char* bench, const std::vector<CaseFile>& files,
                            int repeat) {
  std::printf(
      "\nwhole process: the executable as a user runs it, against the straightforward path's\n"
      "render in a process of its own (one thread); fastest / median of the runs\n");
  PrintLoad();
  // The cost of starting the process at all: the "- version" column subtracts its fastest time
  // from each render's fastest. It gets at least 20 runs.
  const Figures version = Measure({executable, "--version"}, std::max(repeat, 20));
  std::printf("%-22s %18s %20s %8s %10s %10s %9s %s\n", "case", "reference ms", "korvane ms", "ratio",
              "- version", "cpu ms", "peak MiB", "bytes");
  std::printf("%-22s %18s %9.2f / %8.2f %8s %10s %10.2f %9.1f\n", "korvane --version", "-", version.fastestMs,
              version.medianMs, "-", "-", version.cpuMs, version.peakKiB / 1024.0);
  for (const CaseFile& file : files) {
    const Figures fast = Measure({executable, "render", file.path}, repeat);
    // The straightforward path takes seconds for the heavy cases: a few runs say enough.
    const Figures reference =
        Measure({bench, "--render-reference", file.path}, file.heavy ? 2 : std::max(3, repeat / 3));
    // Success is tested first because two missing files would compare equal as empty.
    const bool same = fast.succeeded && reference.succeeded &&
                      BytesOf(StemOf(file.path) + ".wav") == BytesOf(StemOf(file.path) + ".reference.wav");
    std::printf("%-22s %8.2f / %7.2f %9.2f / %8.2f %7.1fx %10.2f %10.2f %9.1f %s\n", file.name,
                reference.fastestMs, reference.medianMs, fast.fastestMs, fast.medianMs,
                reference.fastestMs / fast.fastestMs, fast.fastestMs - version.fastestMs, fast.cpuMs,
                fast.peakKiB / 1024.0, same ? "same" : "DIFFERENT");
    // Shows each row as soon as it is measured, even when the output goes to a pipe or file.
    std::fflush(stdout);
  }
}

void RunSharedMachineSection(const char* executable, const std::vector<CaseFile>& files) {
  const int cores = OnlineCores();
  std::printf(
      "\nshared machine: N renders of one file started at once; wall time until the last ends,\n"
      "CPU time of them all; default threads against KORVANE_THREADS=1\n");
  PrintLoad();
  std::printf("%-22s %5s %12s %12s %12s %12s %8s %8s\n", "case", "N", "wall ms", "wall ms (1)", "cpu ms",
              "cpu ms (1)", "wall ×", "cpu ×");
  for (const CaseFile& file : files) {
    if (!file.heavy)
      continue;
    // With 8 cores this runs crowds of 8 and then 24.
    for (const int count : {cores, 3 * cores}) {
      // The two crowds run one after the other, so they do not compete. The ratios divide the
      // default by the single-threaded figure: 300 ms against 400 ms prints 0.75x, below 1 where
      // default threading is quicker.
      const Crowd single = RunCrowd(executable, file, count, 1);
      const Crowd automatic = RunCrowd(executable, file, count, 0);
      std::printf("%-22s %5d %12.0f %12.0f %12.0f %12.0f %7.2fx %7.2fx%s\n", file.name, count,
                  automatic.wallMs, single.wallMs, automatic.cpuMs, single.cpuMs,
                  automatic.wallMs / single.wallMs, automatic.cpuMs / single.cpuMs,
                  automatic.failed + single.failed ? "  (some renders failed)" : "");
      std::fflush(stdout);
    }
  }
}

}  // namespace korvane
