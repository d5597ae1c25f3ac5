// An event sent to a window that no longer exists, as SDL's wakeup of its event loop can be at quit,
// does not end the program; every other X error still reaches the handler there was before. Run on a
// virtual display of its own: the test starts itself again there, and shows what that run printed when
// it fails.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "program_session.h"
#include "shell/x11_errors.h"

#if KORVANE_HAVE_X11
#include <X11/Xlib.h>

namespace korvane {
namespace {

int errorsSeenBefore = 0;
int CountError(Display*, XErrorEvent*) {
  ++errorsSeenBefore;
  return 0;
}

constexpr const char* OnDisplayVariable = "KORVANE_X11_ERRORS_ON_DISPLAY";

TEST(X11Errors, ASentEventToAClosedWindowPassesAndOtherErrorsReachTheHandlerBefore) {
  if (std::getenv(OnDisplayVariable) == nullptr) {
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("korvane-x11-errors-" + std::to_string(::getpid()));
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    const std::string self = std::filesystem::absolute(::testing::internal::GetArgvs()[0]).string();
    std::ofstream(directory / "on-display.sh")
        << "'" << self << "' --gtest_filter=X11Errors.* > on-display.log 2>&1\n";
    const int status =
        RunOnVirtualDisplay(directory, "640x480x24", std::string(OnDisplayVariable) + "=1", "on-display.sh");
    std::ifstream log(directory / "on-display.log"), session(directory / "session.log");
    const std::string printed((std::istreambuf_iterator<char>(log)), {});
    const std::string served((std::istreambuf_iterator<char>(session)), {});
    EXPECT_EQ(status, 0) << "the test on its virtual display failed or was ended:\n" << printed << served;
    if (status == 0)
      std::filesystem::remove_all(directory);
    return;
  }
  // As the editor starts and ends SDL: the handler outlasts SDL's own, which SDL takes away as it
  // closes its connections.
  XSetErrorHandler(CountError);
  LetWakeupsToClosedWindowsPass();
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
  SDL_Quit();

  Display* windows = XOpenDisplay(nullptr);
  Display* wakeups = XOpenDisplay(nullptr);
  ASSERT_NE(windows, nullptr);
  ASSERT_NE(wakeups, nullptr);
  const Window closed = XCreateSimpleWindow(windows, DefaultRootWindow(windows), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(windows, closed);
  XSync(windows, False);

  XEvent wakeup{};
  wakeup.xclient.type = ClientMessage;
  wakeup.xclient.window = closed;
  wakeup.xclient.format = 32;
  XSendEvent(wakeups, closed, False, NoEventMask, &wakeup);
  XSync(wakeups, False);
  EXPECT_EQ(errorsSeenBefore, 0);

  XMapWindow(windows, closed);  // any other request's error is reported as before
  XSync(windows, False);
  EXPECT_EQ(errorsSeenBefore, 1);

  XCloseDisplay(wakeups);
  XCloseDisplay(windows);
}

}  // namespace
}  // namespace korvane
#endif
