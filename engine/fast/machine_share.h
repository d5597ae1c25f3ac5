// How many threads a render may take of the machine it runs on: the processors the process may run
// on, the processor time its control group allows, and the processors other work leaves free. None of
// it changes a sample: the sound never depends on the thread count.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvane {

struct MachineShare {
  int allowedProcessors = 1;   // the affinity mask
  double quotaProcessors = 0;  // the control group's CPU quota in processors; 0: none
  int onlineProcessors = 1;
  double busyProcessors = 0;  // processors other work keeps busy now
};

// The most threads worth starting on such a machine: the allowed processors, no more than the quota
// rounds up to, and no more than the processors left free (at least one).
int ThreadsFor(const MachineShare& share);

// The quota of a control group file in processors, or nothing where it sets none: cpu.max of the
// unified hierarchy ("max 100000" or "QUOTA PERIOD"), or the first hierarchy's cpu.cfs_quota_us and
// cpu.cfs_period_us (a quota of −1 is none).
std::optional<double> QuotaOfCpuMax(const std::string& text);
std::optional<double> QuotaOfCfs(const std::string& quota, const std::string& period);

// Busy processors as /proc/loadavg tells them: the threads ready to run now besides the one asking.
// Not the minute's load average: it still counts, for a minute, the threads of renders that have
// ended, so a render started right after another would take a fraction of a machine that is idle.
// Renders started together see each other's threads, which are ready to run from their first moment.
// Nothing where the text is not a load line.
std::optional<double> BusyOfLoadLine(const std::string& text);

// The decimal number a word starts with ("-1", "150000", "0.57", "2.5e3"), read alike in every locale,
// or nothing where it starts with none. Where its digits and its power of ten are exact in a double
// (digits up to 2^53, powers within 10^±22, as every figure of these files is) it is the double
// std::from_chars gives: one correctly rounded division or product. Written out because not every
// standard library reads doubles with from_chars.
std::optional<double> LeadingDecimal(std::string_view word);

// This process's share of this machine, read from the system.
MachineShare ReadMachineShare();

}  // namespace korvane
