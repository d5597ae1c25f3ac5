// Watches a rectangle of the screen for whole columns of one colour, as the playhead draws one across
// the canvas, and prints each change of where they stand: "MILLISECONDS COLUMN…" (no column: none
// shown). It ends with status 0 once such columns have come and gone again, and 1 when the limit
// passes first. Grabbing the rectangle straight from the server takes about a millisecond, so every
// frame the program presents is seen, however busy the machine (a screenshot program started for
// each look takes far longer, and lets the frames of a two-second sound slip by).
//
//   korvane_screen_watch LEFT TOP WIDTH HEIGHT RRGGBB LIMIT_SECONDS READY_FILE
//
// READY_FILE is written once the first grab is done: what should be watched may start then.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// The columns of the image whose every pixel has the colour.
std::vector<int> WholeColumns(XImage* image, int width, int height, unsigned long colour) {
  std::vector<int> columns;
  for (int x = 0; x < width; ++x) {
    bool whole = true;
    for (int y = 0; y < height && whole; ++y)
      whole = (XGetPixel(image, x, y) & 0xFFFFFF) == colour;
    if (whole)
      columns.push_back(x);
  }
  return columns;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr,
                 "usage: korvane_screen_watch LEFT TOP WIDTH HEIGHT RRGGBB LIMIT_SECONDS READY_FILE\n");
    return 2;
  }
  const int left = std::atoi(argv[1]), top = std::atoi(argv[2]);
  const int width = std::atoi(argv[3]), height = std::atoi(argv[4]);
  const unsigned long colour = std::strtoul(argv[5], nullptr, 16);
  const auto limit = std::chrono::seconds(std::atoi(argv[6]));
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr || width <= 0 || height <= 0) {
    std::fprintf(stderr, "korvane_screen_watch: no display or an empty rectangle\n");
    return 2;
  }
  const Window root = DefaultRootWindow(display);
  const auto start = std::chrono::steady_clock::now();
  std::vector<int> shown;
  bool first = true, appeared = false;
  for (;;) {
    XImage* image = XGetImage(display, root, left, top, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) {
      std::fprintf(stderr, "korvane_screen_watch: the rectangle cannot be read\n");
      return 2;
    }
    const std::vector<int> columns = WholeColumns(image, width, height, colour);
    XDestroyImage(image);
    const auto now = std::chrono::steady_clock::now();
    if (first || columns != shown) {
      std::printf("%lld", static_cast<long long>(
                              std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count()));
      for (int column : columns)
        std::printf(" %d", column);
      std::printf("\n");
      std::fflush(stdout);
      shown = columns;
    }
    if (first) {
      if (std::FILE* ready = std::fopen(argv[7], "w"))
        std::fclose(ready);
      first = false;
    }
    appeared = appeared || !columns.empty();
    if (appeared && columns.empty())
      break;
    if (now - start > limit) {
      XCloseDisplay(display);
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  XCloseDisplay(display);
  return 0;
}
