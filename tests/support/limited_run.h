// A program run as a process at a limit: of its address space (ulimit -v), of the threads its user
// may have (ulimit -u; as an ordinary user, since the limit does not hold for root), or with threads
// that cannot be made at all (the thread-fault shim). What must hold there: the program ends, with
// the right bytes or with status 2 and a message, never by an abort or a hang.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace korvane::support {

struct Limit {
  const char* name;
  std::string ulimit;       // "-v 35000", "-u 4" or empty
  std::string threadFault;  // threads the shim lets be made, or empty for no shim
};

struct LimitedOutcome {
  int status = -1;  // the exit status; 128 + N when signal N ended it (the time limit sends SIGKILL)
  std::string err;
};

inline std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text)
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs program with arguments under the limit, with KORVANE_THREADS=threads, standard error into
// errFile, for at most five minutes. A limit of user processes runs it as the user "nobody" when this
// test runs as root (its files must then be open to that user).
inline LimitedOutcome RunLimited(const Limit& limit, const std::string& program,
                                 const std::vector<std::string>& arguments, int threads,
                                 const std::string& shim, const std::string& errFile) {
  std::string inner = "exec";
  for (const std::string& word : std::vector<std::string>{program})
    inner += " " + ShellQuoted(word);
  for (const std::string& argument : arguments)
    inner += " " + ShellQuoted(argument);
  if (!limit.ulimit.empty())
    inner = "ulimit " + limit.ulimit + " && " + inner;
  std::string command = "KORVANE_THREADS=" + std::to_string(threads);
  if (!limit.threadFault.empty())
    command += " KORVANE_THREAD_FAULT=" + limit.threadFault + " LD_PRELOAD=" + ShellQuoted(shim);
  command += " timeout -s KILL 300";
  if (limit.ulimit.rfind("-u", 0) == 0 && geteuid() == 0)
    command += " setpriv --reuid=65534 --regid=65534 --clear-groups";
  command += " bash -c " + ShellQuoted(inner) + " 2>" + ShellQuoted(errFile);
  const int raw = std::system(command.c_str());
  LimitedOutcome outcome;
  outcome.status = raw == -1 ? -1 : WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  return outcome;
}

// The limits every such test runs under.
inline std::vector<Limit> ThreadLimits() {
  return {
      {"no thread can be made", "", "0"},         {"one thread can be made", "", "1"},
      {"three threads can be made", "", "3"},     {"four processes for the user", "-u 4", ""},
      {"35 MB of address space", "-v 35000", ""}, {"32 MB of address space", "-v 32000", ""},
      {"24 MB of address space", "-v 24000", ""},
  };
}

// A limit's name as a test's name: letters and digits, the rest underscores.
inline std::string LimitTestName(const ::testing::TestParamInfo<Limit>& info) {
  std::string name;
  for (const char* c = info.param.name; *c; ++c)
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  return name;
}

}  // namespace korvane::support
