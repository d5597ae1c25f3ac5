#include "engine/fast/machine_share.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace korvane {

namespace {

// The whole of a small system file, read without streams: a render's first threads wait for it.
std::string ContentsOf(const std::string& path) {
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0)
    return {};
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(descriptor, buffer, sizeof buffer);
    // A signal can interrupt a read before it delivers anything; that is no end of file, so the
    // read is repeated.
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      break;
    text.append(buffer, static_cast<size_t>(got));
  }
  close(descriptor);
  return text;
}

// The words of a text, one after another, as a stream reads them: runs of anything but white space.
class Words {
 public:
  explicit Words(std::string_view text) : rest_(text) {}
  bool Next(std::string_view& word) {
    const size_t start = rest_.find_first_not_of(" \t\n\r\f\v");
    if (start == std::string_view::npos)
      return false;
    rest_.remove_prefix(start);
    // The last word may have no white space after it; find_first_of then gives npos, which min
    // turns into the remaining length.
    const size_t end = std::min(rest_.find_first_of(" \t\n\r\f\v"), rest_.size());
    word = rest_.substr(0, end);
    rest_.remove_prefix(end);
    return true;
  }

 private:
  // Only a view: the text given to the constructor must outlive both this object and the words it
  // hands out.
  std::string_view rest_;
};

// The whole number a word starts with.
std::optional<int> LeadingInteger(std::string_view word) {
  int number = 0;
  const std::from_chars_result read = std::from_chars(word.data(), word.data() + word.size(), number);
  if (read.ec != std::errc() || read.ptr == word.data())
    return std::nullopt;
  return number;
}

std::optional<double> PositiveNumber(std::string_view text) {
  Words words(text);
  std::string_view word;
  if (!words.Next(word))
    return std::nullopt;
  const std::optional<double> number = LeadingDecimal(word);
  if (!number || !(*number > 0))
    return std::nullopt;
  return number;
}

// The control group the process belongs to in the unified hierarchy ("0::/PATH" of /proc/self/cgroup),
// and each of its ancestors: a quota set higher up limits it too.
std::optional<double> UnifiedQuota() {
  const std::string groups = ContentsOf("/proc/self/cgroup");
  std::string group = "/";
  for (size_t begin = 0; begin < groups.size();) {
    const size_t end = std::min(groups.find('\n', begin), groups.size());
    const std::string_view line(groups.data() + begin, end - begin);
    if (line.substr(0, 3) == "0::")
      group = std::string(line.substr(3));
    begin = end + 1;
  }
  std::optional<double> tightest;
  // Climbs one folder a round: "/a/b", then "/a", then the empty path, which reads the file at the
  // mount's root. The smallest quota wins, so 4 processors on the group and 2 on its parent give
  // 2.
  for (std::string path = group;; path = path.substr(0, path.rfind('/'))) {
    // A path with ".." would lead outside the mounted tree, so the walk ends there.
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

std::optional<double> LeadingDecimal(std::string_view word) {
  size_t at = 0;
  const bool negative = at < word.size() && word[at] == '-';
  if (negative)
    ++at;
  uint64_t digits = 0;
  int scale = 0;  // the number is digits · 10^scale
  int digitsSeen = 0;
  const auto takeDigits = [&](bool afterPoint) {
    for (; at < word.size() && word[at] >= '0' && word[at] <= '9'; ++at, ++digitsSeen) {
      const unsigned digit = static_cast<unsigned>(word[at] - '0');
      if (digits <= (UINT64_MAX - digit) / 10) {
        digits = digits * 10 + digit;
        scale -= afterPoint ? 1 : 0;
      } else if (!afterPoint) {
        scale += 1;  // a digit past what 64 bits hold: only its place counts
      }
    }
  };
  takeDigits(false);
  if (at < word.size() && word[at] == '.') {
    ++at;
    takeDigits(true);
  }
  if (digitsSeen == 0)
    return std::nullopt;
  if (at < word.size() && (word[at] == 'e' || word[at] == 'E')) {
    size_t exponentAt = at + 1;
    const bool exponentNegative = exponentAt < word.size() && word[exponentAt] == '-';
    if (exponentAt < word.size() && (word[exponentAt] == '-' || word[exponentAt] == '+'))
      ++exponentAt;
    int exponent = 0;
    size_t exponentEnd = exponentAt;
    for (; exponentEnd < word.size() && word[exponentEnd] >= '0' && word[exponentEnd] <= '9'; ++exponentEnd)
      exponent = std::min(exponent * 10 + (word[exponentEnd] - '0'), 100000);
    if (exponentEnd > exponentAt)  // "2e" is the number 2 followed by a letter
      scale += exponentNegative ? -exponent : exponent;
  }
  // 10^0 … 10^22 are exact in a double, so within them one rounding makes the number. Beyond them (no
  // figure of these files is) the power itself is rounded: a few units of the last place.
  const int steps = std::min(scale < 0 ? -scale : scale, 400);
  double power = 1;
  for (int i = 0; i < steps; ++i)
    power *= 10;
  double number = static_cast<double>(digits);
  if (digits != 0)
    number = scale < 0 ? number / power : number * power;
  return negative ? -number : number;
}

// Example: 8 allowed, a quota of 2.5 and 8 online with 6 busy give 8, then 3, then 2 threads. A
// quota of 0 is skipped rather than taken as a limit. Busy may exceed online, so the free count is
// raised to 1 before it is rounded.
int ThreadsFor(const MachineShare& share) {
  int threads = std::max(share.allowedProcessors, 1);
  if (share.quotaProcessors > 0)
    threads = std::min(threads, static_cast<int>(std::ceil(share.quotaProcessors)));
  const double free = share.onlineProcessors - share.busyProcessors;
  threads = std::min(threads, static_cast<int>(std::lround(std::max(free, 1.0))));
  return std::max(threads, 1);
}

std::optional<double> QuotaOfCpuMax(const std::string& text) {
  Words words(text);
  std::string_view quota, period;
  // The period is demanded even for "max", though either way the answer is nothing.
  if (!words.Next(quota) || !words.Next(period) || quota == "max")
    return std::nullopt;
  const std::optional<double> q = PositiveNumber(quota);
  const std::optional<double> p = PositiveNumber(period);
  if (!q || !p)
    return std::nullopt;
  // Both are times in the same unit, so "250000 100000" gives 2.5 processors.
  return *q / *p;
}

std::optional<double> QuotaOfCfs(const std::string& quota, const std::string& period) {
  const std::optional<double> q = PositiveNumber(quota);  // −1: no quota
  const std::optional<double> p = PositiveNumber(period);
  if (!q || !p)
    return std::nullopt;
  return *q / *p;
}

// "MINUTE FIVE QUARTER RUNNING/THREADS LAST": three loads, then the threads ready to run.
std::optional<double> BusyOfLoadLine(const std::string& text) {
  Words words(text);
  std::string_view word;
  for (int load = 0; load < 3; ++load) {
    if (!words.Next(word) || !LeadingDecimal(word))
      return std::nullopt;
  }
  if (!words.Next(word))
    return std::nullopt;
  const size_t slash = word.find('/');
  if (slash == std::string_view::npos)
    return std::nullopt;
  const std::string_view runningWord = word.substr(0, slash);
  int running = 0;
  const std::from_chars_result read =
      std::from_chars(runningWord.data(), runningWord.data() + runningWord.size(), running);
  if (read.ec != std::errc() || read.ptr != runningWord.data() + runningWord.size() ||
      !LeadingInteger(word.substr(slash + 1)))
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
  // sysconf returns −1 on failure, which becomes one processor here.
  share.onlineProcessors = std::max(1, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
  if (share.allowedProcessors < 1)
    share.allowedProcessors = share.onlineProcessors;
  // The first hierarchy is asked only when the unified one sets no quota; the two are never
  // compared.
  std::optional<double> quota = UnifiedQuota();
  if (!quota)
    quota = FirstHierarchyQuota();
  share.quotaProcessors = quota.value_or(0);
  share.busyProcessors = std::max(0.0, BusyOfLoadLine(ContentsOf("/proc/loadavg")).value_or(0));
  return share;
}

}  // namespace korvane
