// An event sent to a window that no longer exists, as SDL's wakeup of its event loop can be at quit,
// does not end the program; every other X error still reaches the handler there was before. Run on a
// virtual display of its own: the test starts itself again under xvfb-run.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <string>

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
#if defined(__SANITIZE_ADDRESS__)
// The display libraries SDL loads leave allocations no code of ours owns; memory errors still stop it.
constexpr const char* SanitizerOptions = "ASAN_OPTIONS=detect_leaks=0 ";
#else
constexpr const char* SanitizerOptions = "";
#endif

TEST(X11Errors, ASentEventToAClosedWindowPassesAndOtherErrorsReachTheHandlerBefore) {
  if (std::getenv(OnDisplayVariable) == nullptr) {
    const std::string self = ::testing::internal::GetArgvs()[0];
    // Spread from the other display tests' numbers, so servers started side by side never race for one.
    const int firstDisplay = 100 + static_cast<int>((::getpid() + 375) % 500);
    const std::string command = std::string(SanitizerOptions) + OnDisplayVariable +
                                "=1 timeout 30 xvfb-run -a -n " + std::to_string(firstDisplay) + " '" + self +
                                "' --gtest_filter=X11Errors.* > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the test on its virtual display failed or was ended";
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
