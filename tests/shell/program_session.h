// What the end-to-end tests of the program share: a directory of each test's own under the system's
// temporary one (kept when the test fails, to look into), a copy of the program beside its editor
// library, a virtual display of its own for each session, the shell functions with which a session
// waits for what it needs to see, and the reading of what a session left there.
//
// A session never sleeps for a fixed time to let the program catch up: it waits for a condition (a
// window, a pixel, a file's bytes, the program's end), polling with a limit far above what any machine
// needs, so it holds on a machine whose every core is busy twice over.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>

namespace korvane {

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer the program's own memory errors still stop it, but leak checking is off for
// it: the system's libraries that SDL loads for the display (D-Bus, X11 modules unloaded at SDL_Quit)
// leave allocations that no code of ours owns. The editor's own code runs leak-checked in its tests.
constexpr const char* SanitizerOptions = "ASAN_OPTIONS=detect_leaks=0 ";
#else
constexpr const char* SanitizerOptions = "";
#endif

// The longest a session waits for any one condition, and for the whole of it. Each is reached only
// when something is wrong: a session on an idle machine takes a few seconds.
constexpr int ConditionLimitSeconds = 180;
constexpr int SessionLimitSeconds = 900;

// The shell functions a session script starts with.
constexpr const char* SessionFunctions = R"script(
# Runs the command until it succeeds; past the limit, says what it waited for and fails.
wait_until() {
  local deadline=$((SECONDS + ${KORVANE_CONDITION_LIMIT:-180}))
  until "$@"; do
    if [ $SECONDS -ge $deadline ]; then echo "waited in vain for: $*" >&2; return 1; fi
    sleep 0.05
  done
}
# A screen pixel as six hexadecimal digits, and whether it shows (or no longer shows) a colour.
pixel() { import -window root -depth 8 -crop 1x1+$1+$2 rgb:- 2>/dev/null | od -An -tx1 | tr -d ' \n'; }
shows() { [ "$(pixel "$1" "$2")" = "$3" ]; }
shows_not() { local seen; seen=$(pixel "$1" "$2"); [ -n "$seen" ] && [ "$seen" != "$3" ]; }
has_bytes() { [ -s "$1" ]; }
ended() { ! kill -0 "$1" 2>/dev/null; }
# Every thread of the process asleep in a wait.
asleep() {
  local state
  for state in /proc/$1/task/*/stat; do
    [ "$(sed 's/^.*) \(.\).*/\1/' "$state" 2>/dev/null)" = S ] || return 1
  done
}
# The window of the program $pid (not one that another program shows) into $wid.
window_shown() {
  wid=$(xdotool search --all --onlyvisible --pid "$pid" --name '^Korvane$' 2>/dev/null | tail -1)
  [ -n "$wid" ]
}
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$wid" ]; }
# Gives $wid the keyboard; polled, it asks again while the window system has not given it.
focus_window() {
  has_focus && return
  xdotool windowfocus "$wid" 2>/dev/null
  has_focus
}
)script";

// Runs `bash SCRIPT` in the directory on a virtual display of its own, with the words of environment
// before it. The server picks a free display number itself (-displayfd), so sessions started side by
// side never race for one, and it keeps running as it is when its last client leaves (-noreset): a
// server that resets then refuses or drops whoever connects meanwhile, such as the program starting
// while a poll of the screen has just closed its connection. Returns the script's status; the server's and
// the script's output go to session.log.
inline int RunOnVirtualDisplay(const std::filesystem::path& directory, const std::string& screen,
                               const std::string& environment, const std::string& script) {
  std::ofstream(directory / "display.sh")
      << "rm -f display.txt\n"  // a session before this one in the directory left its display's number
      << "Xvfb -displayfd 3 -noreset -screen 0 " << screen << " -nolisten tcp 3> display.txt 2> xvfb.log &\n"
      << "server=$!\n"
      << "deadline=$((SECONDS + " << ConditionLimitSeconds << "))\n"
      << "until [ -s display.txt ] || [ $SECONDS -ge $deadline ] || ! kill -0 $server 2>/dev/null; do sleep "
         "0.05; done\n"
      << "[ -s display.txt ] || { kill $server 2>/dev/null; cat xvfb.log; exit 12; }\n"
      << "DISPLAY=:$(head -1 display.txt) KORVANE_CONDITION_LIMIT=" << ConditionLimitSeconds << " bash "
      << script << "\nstatus=$?\n"
      << "kill $server\n"
      << "wait $server 2>/dev/null\n"
      << "exit $status\n";
  const std::string command = "cd '" + directory.string() + "' && " + SanitizerOptions + environment +
                              " timeout " + std::to_string(SessionLimitSeconds) +
                              " bash display.sh > session.log 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ProgramSessionTest : public ::testing::Test {
 protected:
  // The directory is named korvane-PURPOSE-e2e-PID-TEST.
  explicit ProgramSessionTest(std::string purpose) : purpose_(std::move(purpose)) {}

  void SetUp() override {
    directory = std::filesystem::temp_directory_path() /
                ("korvane-" + purpose_ + "-e2e-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
  }
  void TearDown() override {
    if (!HasFailure())
      std::filesystem::remove_all(directory);
  }

  // A copy of the executable in folder, with the editor's and the formats' libraries beside it where
  // the program looks for them. A copy in a writable directory: the program's default file is that
  // directory's "new".
  static std::filesystem::path CopyProgramInto(const std::filesystem::path& folder) {
    const std::filesystem::path program = folder / "korvane";
    std::filesystem::copy_file(KORVANE_EXECUTABLE, program);
    for (const std::filesystem::path library : {KORVANE_EDITOR_LIBRARY, KORVANE_FORMATS_LIBRARY})
      std::filesystem::copy_file(library, folder / library.filename());
    return program;
  }

  // Runs the body, after the shared functions, as session.sh on a display of its own.
  int RunSession(const std::string& screen, const std::string& environment, const std::string& body) {
    std::ofstream(directory / "session.sh") << "set -u\n" << SessionFunctions << body;
    return RunOnVirtualDisplay(directory, screen, environment, "session.sh");
  }

  std::string Read(const std::string& name) const {
    std::ifstream file(directory / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), {});
  }

  std::filesystem::path directory;

 private:
  std::string purpose_;
};

// A colour 0xRRGGBB as the six hexadecimal digits that the session's pixel function prints.
inline std::string HexColour(uint32_t colour) {
  char text[8];
  std::snprintf(text, sizeof text, "%06x", static_cast<unsigned>(colour & 0xFFFFFFu));
  return text;
}

// The NAME=VALUE lines that `xdotool getwindowgeometry --shell` and the like print.
inline std::map<std::string, std::string> ShellVariables(const std::string& text) {
  std::map<std::string, std::string> values;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos)
      values[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return values;
}

}  // namespace korvane
