// A stand-in for the window manager's side of a desktop session: finds top-level windows by
// title and asks them to close the way a window manager does (WM_DELETE_WINDOW).
//   xclient wait <title> [seconds]   prints "<id> <width>x<height>" once the window is mapped
//   xclient close <title>            sends WM_DELETE_WINDOW to it
//   xclient count <title>            prints how many mapped top-level windows carry the title
//   xclient hints <title>            prints "min <w>x<h> max <w>x<h>" from WM_NORMAL_HINTS ("-" for none)
//   xclient icon <title>             prints "<w>x<h>" of the first image of _NET_WM_ICON ("-" for none)
//   xclient cursor                   prints the name of the cursor the pointer shows now
//   xclient click <x> <y> <count>    moves the pointer to root position x, y and clicks the first
//                                    button count times, as real input (XTest)
//   xclient wm                       advertises a window manager (EWMH) on the root window, with a
//                                    work area that leaves 27 pixels at the top, prints
//                                    "ready", then one line per request a window manager receives:
//                                    "state <window> <action> <atom> <atom>", "moveresize <window>
//                                    <x> <y> <direction>", "message <type> <window>"; runs until killed
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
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

std::string atom_name(Display* d, long atom) {
  if (atom == 0) return "-";
  char* name = XGetAtomName(d, static_cast<Atom>(atom));
  if (!name) return "-";
  std::string out = name;
  XFree(name);
  return out;
}

// What a window manager announces: a check window naming itself, and the hints it supports.
// Clients then send it their state changes and interactive moves as client messages to the root.
int run_wm(Display* d) {
  const Window root = DefaultRootWindow(d);
  const Window check = XCreateSimpleWindow(d, root, -10, -10, 1, 1, 0, 0, 0);
  const Atom check_atom = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
  XChangeProperty(d, check, check_atom, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&check), 1);
  XChangeProperty(d, root, check_atom, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&check), 1);
  const char* wm_name = "kestu-e2e-wm";
  XChangeProperty(d, check, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(wm_name), static_cast<int>(std::strlen(wm_name)));
  const char* supported_names[] = {"_NET_SUPPORTED", "_NET_SUPPORTING_WM_CHECK", "_NET_WM_NAME", "_NET_WM_STATE",
                                   "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_BELOW", "_NET_WM_STATE_SKIP_TASKBAR",
                                   "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_MAXIMIZED_VERT",
                                   "_NET_WM_STATE_MAXIMIZED_HORZ", "_NET_WM_STATE_FULLSCREEN",
                                   "_NET_WM_STATE_STICKY", "_NET_WM_MOVERESIZE", "_NET_ACTIVE_WINDOW",
                                   "_NET_WORKAREA"};
  std::vector<Atom> supported;
  for (const char* name : supported_names) supported.push_back(XInternAtom(d, name, False));
  XChangeProperty(d, root, XInternAtom(d, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(supported.data()), static_cast<int>(supported.size()));
  // A panel of 27 pixels along the top of the screen.
  const long workarea[4] = {0, 27, DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d)) - 27};
  XChangeProperty(d, root, XInternAtom(d, "_NET_WORKAREA", False), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(workarea), 4);
  XSelectInput(d, root, SubstructureNotifyMask);
  XSync(d, False);
  std::printf("ready\n");
  std::fflush(stdout);
  const Atom state = XInternAtom(d, "_NET_WM_STATE", False);
  const Atom moveresize = XInternAtom(d, "_NET_WM_MOVERESIZE", False);
  for (;;) {
    XEvent e{};
    XNextEvent(d, &e);
    if (e.type != ClientMessage) continue;
    const auto& m = e.xclient;
    if (m.message_type == state) {
      std::printf("state %lu %ld %s %s\n", m.window, m.data.l[0], atom_name(d, m.data.l[1]).c_str(),
                  atom_name(d, m.data.l[2]).c_str());
    } else if (m.message_type == moveresize) {
      std::printf("moveresize %lu %ld %ld %ld\n", m.window, m.data.l[0], m.data.l[1], m.data.l[2]);
    } else {
      std::printf("message %s %lu\n", atom_name(d, static_cast<long>(m.message_type)).c_str(), m.window);
    }
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: xclient wait|close|count|hints <title> [seconds] | cursor | wm\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "xclient: no display\n");
    return 2;
  }
  XSetErrorHandler(ignore_vanished_windows);
  const std::string cmd = argv[1], title = argc > 2 ? argv[2] : "";
  if (cmd == "wm") return run_wm(d);
  if (cmd == "cursor") {
    XFixesCursorImage* image = XFixesGetCursorImage(d);
    std::printf("%s\n", image && image->name ? image->name : "-");
    if (image) XFree(image);
    return 0;
  }
  if (cmd == "click" && argc > 4) {
    XTestFakeMotionEvent(d, -1, std::atoi(argv[2]), std::atoi(argv[3]), CurrentTime);
    XSync(d, False);
    for (int i = 0; i < std::atoi(argv[4]); ++i) {
      XTestFakeButtonEvent(d, 1, True, CurrentTime);
      XTestFakeButtonEvent(d, 1, False, CurrentTime);
      XSync(d, False);
    }
    XCloseDisplay(d);
    return 0;
  }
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
  if (cmd == "icon") {
    Atom type;
    int format;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    std::string out = "-";
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_ICON", False), 0, 2, False, XA_CARDINAL, &type, &format, &n,
                           &after, &data) == Success && data && n == 2) {
      const auto* values = reinterpret_cast<const long*>(data);
      out = std::to_string(values[0]) + "x" + std::to_string(values[1]);
    }
    if (data) XFree(data);
    std::printf("%s\n", out.c_str());
    return 0;
  }
  if (cmd == "hints") {
    XSizeHints hints{};
    long supplied = 0;
    XGetWMNormalHints(d, w, &hints, &supplied);
    std::string min = "-", max = "-";
    if (hints.flags & PMinSize) min = std::to_string(hints.min_width) + "x" + std::to_string(hints.min_height);
    if (hints.flags & PMaxSize) max = std::to_string(hints.max_width) + "x" + std::to_string(hints.max_height);
    std::printf("min %s max %s\n", min.c_str(), max.c_str());
    return 0;
  }
  std::fprintf(stderr, "xclient: unknown command %s\n", cmd.c_str());
  return 2;
}
