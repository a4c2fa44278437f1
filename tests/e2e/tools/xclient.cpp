// A stand-in for the window manager's side of a desktop session: finds top-level windows by
// title and asks them to close the way a window manager does (WM_DELETE_WINDOW).
//   xclient wait <title> [seconds]   prints "<id> <width>x<height>" once the window is mapped
//   xclient close <title>            sends WM_DELETE_WINDOW to it
//   xclient count <title>            prints how many mapped top-level windows carry the title
//   xclient click <title> <x> <y> [button] [ctrl|shift]
//                                    a user's click (XTest) at x, y inside the window, with the
//                                    button (1 primary, 2 middle) and the modifier key held
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string window_title(Display* d, Window w) {
  Atom net_wm_name = XInternAtom(d, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(d, w, net_wm_name, 0, 1024, False, utf8, &type, &format, &n, &after, &data) == Success &&
      data) {
    out.assign(reinterpret_cast<char*>(data), n);
    XFree(data);
    return out;
  }
  char* name = nullptr;
  if (XFetchName(d, w, &name) && name) {
    out = name;
    XFree(name);
  }
  return out;
}

std::vector<Window> find(Display* d, const std::string& title) {
  std::vector<Window> found;
  Window root_return, parent;
  Window* children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root_return, &parent, &children, &n)) return found;
  for (unsigned int i = 0; i < n; ++i) {
    XWindowAttributes attrs{};
    if (XGetWindowAttributes(d, children[i], &attrs) && attrs.map_state == IsViewable &&
        window_title(d, children[i]) == title)
      found.push_back(children[i]);
  }
  if (children) XFree(children);
  return found;
}

// Other programs on the same display open and close windows while the tree is walked; a
// window that is gone by the time it is asked about is simply not a match.
int ignore_vanished_windows(Display*, XErrorEvent* error) {
  if (error->error_code == BadWindow || error->error_code == BadMatch) return 0;
  char text[256];
  XGetErrorText(error->display, error->error_code, text, sizeof text);
  std::fprintf(stderr, "xclient: X error: %s\n", text);
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: xclient wait|close|count <title> [seconds]\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "xclient: no display\n");
    return 2;
  }
  XSetErrorHandler(ignore_vanished_windows);
  const std::string cmd = argv[1], title = argv[2];
  if (cmd == "count") {
    std::printf("%zu\n", find(d, title).size());
    return 0;
  }
  const int seconds = argc > 3 ? std::atoi(argv[3]) : 30;
  std::vector<Window> windows;
  for (int i = 0; i < seconds * 10 && (windows = find(d, title)).empty(); ++i) usleep(100000);
  if (windows.empty()) {
    std::fprintf(stderr, "xclient: no window titled \"%s\"\n", title.c_str());
    return 1;
  }
  const Window w = windows.front();
  if (cmd == "wait") {
    XWindowAttributes attrs{};
    XGetWindowAttributes(d, w, &attrs);
    std::printf("%lu %dx%d\n", w, attrs.width, attrs.height);
    return 0;
  }
  if (cmd == "close") {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, w, False, NoEventMask, &e);
    XFlush(d);
    XCloseDisplay(d);
    return 0;
  }
  if (cmd == "click" && argc >= 5) {
    Window child;
    int x = 0, y = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), std::atoi(argv[3]), std::atoi(argv[4]), &x, &y, &child);
    const unsigned button = argc > 5 ? static_cast<unsigned>(std::atoi(argv[5])) : 1;
    const std::string modifier = argc > 6 ? argv[6] : "";
    const KeyCode key = modifier == "ctrl"    ? XKeysymToKeycode(d, XK_Control_L)
                        : modifier == "shift" ? XKeysymToKeycode(d, XK_Shift_L)
                                              : 0;
    XTestFakeMotionEvent(d, -1, x, y, CurrentTime);
    XSync(d, False);
    if (key) XTestFakeKeyEvent(d, key, True, CurrentTime);
    XTestFakeButtonEvent(d, button, True, CurrentTime);
    XTestFakeButtonEvent(d, button, False, CurrentTime);
    if (key) XTestFakeKeyEvent(d, key, False, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    return 0;
  }
  std::fprintf(stderr, "xclient: unknown command %s\n", cmd.c_str());
  return 2;
}
