#include "engine/fast/machine_share.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace korvane {

namespace {

std::string ContentsOf(const std::string& path) {
  std::ifstream in(path);
  if (!in)
    return {};
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::optional<double> PositiveNumber(const std::string& text) {
  std::istringstream in(text);
  double number = 0;
  if (!(in >> number) || !(number > 0))
    return std::nullopt;
  return number;
}

// The control group the process belongs to in the unified hierarchy ("0::/PATH" of /proc/self/cgroup),
// and each of its ancestors: a quota set higher up limits it too.
std::optional<double> UnifiedQuota() {
  std::istringstream groups(ContentsOf("/proc/self/cgroup"));
  std::string group = "/";
  for (std::string line; std::getline(groups, line);) {
    if (line.rfind("0::", 0) == 0)
      group = line.substr(3);
  }
  std::optional<double> tightest;
  for (std::string path = group;; path = path.substr(0, path.rfind('/'))) {
    if (path.find("..") != std::string::npos)
      break;
    const std::optional<double> quota = QuotaOfCpuMax(ContentsOf("/sys/fs/cgroup" + path + "/cpu.max"));
    if (quota && (!tightest || *quota < *tightest))
      tightest = quota;
    if (path.empty() || path == "/")
      break;
  }
  return tightest;
}

std::optional<double> FirstHierarchyQuota() {
  for (const char* folder : {"/sys/fs/cgroup/cpu", "/sys/fs/cgroup/cpu,cpuacct"}) {
    const std::string root = folder;
    const std::optional<double> quota =
        QuotaOfCfs(ContentsOf(root + "/cpu.cfs_quota_us"), ContentsOf(root + "/cpu.cfs_period_us"));
    if (quota)
      return quota;
  }
  return std::nullopt;
}

}  // namespace

int ThreadsFor(const MachineShare& share) {
  int threads = std::max(share.allowedProcessors, 1);
  if (share.quotaProcessors > 0)
    threads = std::min(threads, static_cast<int>(std::ceil(share.quotaProcessors)));
  const double free = share.onlineProcessors - share.busyProcessors;
  threads = std::min(threads, static_cast<int>(std::lround(std::max(free, 1.0))));
  return std::max(threads, 1);
}

std::optional<double> QuotaOfCpuMax(const std::string& text) {
  std::istringstream in(text);
  std::string quota, period;
  if (!(in >> quota >> period) || quota == "max")
    return std::nullopt;
  const std::optional<double> q = PositiveNumber(quota);
  const std::optional<double> p = PositiveNumber(period);
  if (!q || !p)
    return std::nullopt;
  return *q / *p;
}

std::optional<double> QuotaOfCfs(const std::string& quota, const std::string& period) {
  const std::optional<double> q = PositiveNumber(quota);  // −1: no quota
  const std::optional<double> p = PositiveNumber(period);
  if (!q || !p)
    return std::nullopt;
  return *q / *p;
}

std::optional<double> BusyOfLoadLine(const std::string& text) {
  std::istringstream in(text);
  double minute = 0, fiveMinutes = 0, quarterHour = 0;
  int running = 0, threads = 0;
  char slash = 0;
  if (!(in >> minute >> fiveMinutes >> quarterHour >> running >> slash >> threads) || slash != '/')
    return std::nullopt;
  return std::max(0, running - 1);
}

MachineShare ReadMachineShare() {
  MachineShare share;
#if !defined(__EMSCRIPTEN__)
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
    share.allowedProcessors = CPU_COUNT(&allowed);
#endif
  share.onlineProcessors = std::max(1, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
  if (share.allowedProcessors < 1)
    share.allowedProcessors = share.onlineProcessors;
  std::optional<double> quota = UnifiedQuota();
  if (!quota)
    quota = FirstHierarchyQuota();
  share.quotaProcessors = quota.value_or(0);
  share.busyProcessors = std::max(0.0, BusyOfLoadLine(ContentsOf("/proc/loadavg")).value_or(0));
  return share;
}

}  // namespace korvane
