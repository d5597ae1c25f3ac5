// Drops a file on a window as a file manager does, over the X drag-and-drop protocol: it offers the
// file's URI, moves over the window's point, drops, hands over the URI when the window asks for it
// and ends when the window says it has finished. Status 0 then, 1 for wrong arguments, 2 when the
// window takes no drops, 3 when it does not finish within the limit.
//
//   korvane_file_drop WINDOW ROOT_X ROOT_Y PATH LIMIT_SECONDS
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// The constructor interns the names once per connection, so the event loop compares numbers
// instead of asking the server each time.
struct Atoms {
  explicit Atoms(Display* display)
      : aware(Intern(display, "XdndAware")),
        enter(Intern(display, "XdndEnter")),
        position(Intern(display, "XdndPosition")),
        status(Intern(display, "XdndStatus")),
        drop(Intern(display, "XdndDrop")),
        finished(Intern(display, "XdndFinished")),
        selection(Intern(display, "XdndSelection")),
        copy(Intern(display, "XdndActionCopy")),
        uriList(Intern(display, "text/uri-list")) {}
  // False lets the server create a name it does not know yet, so an absent name does not come back
  // as None.
  static Atom Intern(Display* display, const char* name) { return XInternAtom(display, name, False); }
  Atom aware, enter, position, status, drop, finished, selection, copy, uriList;
};

// Format 32 data travels through Xlib as C longs, even where a long has 64 bits. The empty event
// mask directs the event to the client that created the window.
void SendMessage(Display* display, Window to, Atom type, long first, long second, long third, long fourth,
                 long fifth) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.display = display;
  event.xclient.window = to;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  const long data[5] = {first, second, third, fourth, fifth};
  for (int i = 0; i < 5; ++i)
    event.xclient.data.l[i] = data[i];
  XSendEvent(display, to, False, NoEventMask, &event);
  XFlush(display);
}

// The protocol version the window takes drops with; 0 when it takes none.
long DropVersion(Display* display, Window window, const Atoms& atoms) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int read = XGetWindowProperty(display, window, atoms.aware, 0, 1, False, AnyPropertyType, &type,
                                      &format, &count, &after, &data);
  // A window without the property still reads as Success, but with count 0, so the version stays
  // 0. Xlib returns format 32 items as longs, hence the cast.
  long version = 0;
  if (read == Success && count == 1 && format == 32)
    version = *reinterpret_cast<long*>(data);
  if (data != nullptr)
    XFree(data);
  // Both sides must speak the same version: a window announcing 3 gets 3, one announcing 7 gets 5.
  return version < 5 ? version : 5;
}

// The property is written before the notification, because the requestor reads it once notified.
// Format 8 makes the length a byte count, without a terminating zero.
void AnswerSelectionRequest(Display* display, const XSelectionRequestEvent& request, const std::string& uri) {
  XChangeProperty(display, request.requestor, request.property, request.target, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(uri.data()), static_cast<int>(uri.size()));
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.property = request.property;
  reply.xselection.time = request.time;
  XSendEvent(display, request.requestor, False, NoEventMask, &reply);
  XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6)
    return 1;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr)
    return 1;
  // Base 0 accepts the window number in decimal or as 0x hexadecimal.
  const Window target = std::strtoul(argv[1], nullptr, 0);
  const long x = std::atol(argv[2]), y = std::atol(argv[3]);
  const std::string uri = std::string("file://") + argv[4] + "\r\n";
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[5]));
  const Atoms atoms(display);
  const long version = DropVersion(display, target, atoms);
  if (version == 0)
    return 2;
  // This window is never mapped; it only identifies the source and owns the selection.
  const Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0);
  // Ownership comes before the first message, since requests for the URI go to the selection's
  // owner.
  XSetSelectionOwner(display, atoms.selection, source, CurrentTime);
  // The version fills the top byte, 5 giving 0x05000000. The clear lowest bit says the types are
  // all in this message, here one and two empty places.
  SendMessage(display, target, atoms.enter, static_cast<long>(source), version << 24,
              static_cast<long>(atoms.uriList), 0, 0);
  // The root coordinates share one value, x in the upper 16 bits: 100 and 50 give 0x00640032.
  SendMessage(display, target, atoms.position, static_cast<long>(source), 0, (x << 16) | y, CurrentTime,
              static_cast<long>(atoms.copy));
  bool dropped = false;
  while (std::chrono::steady_clock::now() < limit) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
      // Only the first status triggers the drop; later ones are ignored, so it is sent once.
      if (event.type == ClientMessage && event.xclient.message_type == atoms.status && !dropped) {
        SendMessage(display, target, atoms.drop, static_cast<long>(source), 0, CurrentTime, 0, 0);
        dropped = true;
      } else if (event.type == ClientMessage && event.xclient.message_type == atoms.finished) {
        XCloseDisplay(display);
        return 0;
      } else if (event.type == SelectionRequest) {
        // Requests are answered before and after the drop alike, as a window may ask while the
        // file is still over it.
        AnswerSelectionRequest(display, event.xselectionrequest, uri);
      }
    }
    // Polling keeps the limit effective: XNextEvent on an empty queue would block past it.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::fprintf(stderr, "korvane_file_drop: the window did not finish the drop\n");
  return 3;
}
