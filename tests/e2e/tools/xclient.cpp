// A stand-in for the window manager's side of a desktop session: finds top-level windows by
// title and asks them to close the way a window manager does (WM_DELETE_WINDOW).
//   xclient wait <title> [seconds]   prints "<id> <width>x<height>" once the window is mapped
//   xclient close <title>            sends WM_DELETE_WINDOW to it
//   xclient count <title>            prints how many mapped top-level windows carry the title
//   xclient urgent <title>           prints 1 if the window asks for attention (urgency hint), else 0
//   xclient key <title> <keys>       focuses the window and types keys with XTest: "ctrl+plus", "alt+a"
//   xclient click <title> <x> <y> <button>   clicks at a point of the window (logical pixels)
//   xclient focus <title>            gives the window the keyboard focus
//   xclient unfocus                  takes the keyboard focus from every window, as switching to another does
//   xclient menu [gone]              waits until a popup menu (a mapped override-redirect window)
//                                    shows, or with "gone" until none does
//   xclient drop <title> <x> <y> <uri>       drags a file onto that point and drops it (XDND, as a file
//                                    manager does), serving <uri> as its text/uri-list
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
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

void focus(Display* d, Window w) {
  XRaiseWindow(d, w);
  XSetInputFocus(d, w, RevertToParent, CurrentTime);
  XSync(d, False);
}

// "ctrl+shift+plus": modifiers pressed in order, the key, then released in reverse.
bool type_keys(Display* d, const std::string& keys) {
  std::vector<KeyCode> codes;
  std::size_t start = 0;
  while (start <= keys.size()) {
    const std::size_t end = keys.find('+', start + 1) == std::string::npos ? keys.size() : keys.find('+', start + 1);
    std::string name = keys.substr(start, end - start);
    if (name == "ctrl") name = "Control_L";
    else if (name == "alt") name = "Alt_L";
    else if (name == "shift") name = "Shift_L";
    const KeySym sym = XStringToKeysym(name.c_str());
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(d, sym);
    if (!code) {
      std::fprintf(stderr, "xclient: no key \"%s\"\n", name.c_str());
      return false;
    }
    codes.push_back(code);
    start = end + 1;
  }
  for (KeyCode c : codes) XTestFakeKeyEvent(d, c, True, CurrentTime);
  for (auto it = codes.rbegin(); it != codes.rend(); ++it) XTestFakeKeyEvent(d, *it, False, CurrentTime);
  XSync(d, False);
  return true;
}

void root_point(Display* d, Window w, int x, int y, int& rx, int& ry) {
  Window child;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), x, y, &rx, &ry, &child);
}

long now_ms() {
  timeval tv{};
  gettimeofday(&tv, nullptr);
  return tv.tv_sec * 1000L + tv.tv_usec / 1000;
}

void send_xdnd(Display* d, Window target, const char* type, long l0, long l1, long l2, long l3, long l4) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = target;
  e.xclient.message_type = XInternAtom(d, type, False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = l0, e.xclient.data.l[1] = l1, e.xclient.data.l[2] = l2, e.xclient.data.l[3] = l3,
  e.xclient.data.l[4] = l4;
  XSendEvent(d, target, False, NoEventMask, &e);
  XFlush(d);
}

// The source side of XDND: enter, position until the target answers, drop, and serve the
// selection until the target reports the drop finished.
int drop(Display* d, Window target, int x, int y, const std::string& uri) {
  Atom aware = XInternAtom(d, "XdndAware", False), uri_list = XInternAtom(d, "text/uri-list", False);
  Atom selection = XInternAtom(d, "XdndSelection", False), copy = XInternAtom(d, "XdndActionCopy", False);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, target, aware, 0, 1, False, XA_ATOM, &type, &format, &n, &after, &data) != Success || !n) {
    std::fprintf(stderr, "xclient: the window takes no drops\n");
    return 1;
  }
  const long version = std::min<long>(5, static_cast<long>(*reinterpret_cast<Atom*>(data)));
  XFree(data);
  const Window source = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(d, selection, source, CurrentTime);
  int rx = 0, ry = 0;
  root_point(d, target, x, y, rx, ry);
  XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, rx, ry);
  send_xdnd(d, target, "XdndEnter", long(source), version << 24, long(uri_list), 0, 0);
  const std::string payload = uri + "\r\n";
  // A hand moves a little over the target before letting go: the drop follows a few answered
  // positions, not the first.
  bool accepted = false, dropped = false;
  int statuses = 0;
  long last_position = 0;
  const long deadline = now_ms() + 20000;
  while (now_ms() < deadline) {
    if (!dropped && !accepted && now_ms() - last_position > 200) {
      send_xdnd(d, target, "XdndPosition", long(source), 0, (long(rx + statuses) << 16) | ry, CurrentTime, long(copy));
      last_position = now_ms();
    }
    while (XPending(d)) {
      XEvent e;
      XNextEvent(d, &e);
      if (e.type == SelectionRequest) {
        XSelectionRequestEvent& r = e.xselectionrequest;
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.requestor = r.requestor;
        reply.xselection.selection = r.selection;
        reply.xselection.target = r.target;
        reply.xselection.time = r.time;
        reply.xselection.property = None;
        if (r.target == uri_list) {
          XChangeProperty(d, r.requestor, r.property, uri_list, 8, PropModeReplace,
                          reinterpret_cast<const unsigned char*>(payload.data()), int(payload.size()));
          reply.xselection.property = r.property;
        }
        XSendEvent(d, r.requestor, False, NoEventMask, &reply);
        XFlush(d);
      } else if (e.type == ClientMessage) {
        const std::string name = XGetAtomName(d, e.xclient.message_type);
        if (name == "XdndStatus" && !dropped && (e.xclient.data.l[1] & 1)) {
          accepted = ++statuses >= 4;
          last_position = 0;  // answered: the next position goes out at once
        }
        if (name == "XdndFinished") return 0;
      }
    }
    if (accepted && !dropped) {
      send_xdnd(d, target, "XdndDrop", long(source), 0, CurrentTime, 0, 0);
      dropped = true;
    }
    usleep(10000);
  }
  std::fprintf(stderr, "xclient: the drop was %s\n", accepted ? "never finished" : "never accepted");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 && !(argc == 2 && (std::strcmp(argv[1], "menu") == 0 || std::strcmp(argv[1], "unfocus") == 0))) {
    std::fprintf(stderr, "usage: xclient wait|close|count|urgent|key|click|drop <title> ... | menu\n");
    return 2;
  }
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "xclient: no display\n");
    return 2;
  }
  XSetErrorHandler(ignore_vanished_windows);
  const std::string cmd = argv[1], title = argc > 2 ? argv[2] : "";
  if (cmd == "unfocus") {
    XSetInputFocus(d, None, RevertToNone, CurrentTime);
    XSync(d, False);
    return 0;
  }
  if (cmd == "menu") {
    for (int i = 0; i < 300; ++i) {
      Window root_return, parent;
      Window* children = nullptr;
      unsigned int n = 0;
      bool shown = false;
      if (XQueryTree(d, DefaultRootWindow(d), &root_return, &parent, &children, &n)) {
        for (unsigned int k = 0; k < n && !shown; ++k) {
          XWindowAttributes attrs{};
          shown = XGetWindowAttributes(d, children[k], &attrs) && attrs.map_state == IsViewable &&
                  attrs.override_redirect && attrs.width > 20 && attrs.height > 20;
        }
        if (children) XFree(children);
      }
      if (shown == (title != "gone")) return 0;
      usleep(100000);
    }
    std::fprintf(stderr, "xclient: the popup menu %s\n", title == "gone" ? "stayed" : "never showed");
    return 1;
  }
  if (cmd == "count") {
    std::printf("%zu\n", find(d, title).size());
    return 0;
  }
  const int seconds = argc > 3 && (cmd == "wait" || cmd == "close") ? std::atoi(argv[3]) : 30;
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
  if (cmd == "urgent") {
    XWMHints* hints = XGetWMHints(d, w);
    std::printf("%d\n", hints && (hints->flags & XUrgencyHint) ? 1 : 0);
    if (hints) XFree(hints);
    return 0;
  }
  if (cmd == "focus") {
    focus(d, w);
    return 0;
  }
  if (cmd == "key" && argc > 3) {
    focus(d, w);
    return type_keys(d, argv[3]) ? 0 : 1;
  }
  if (cmd == "click" && argc > 5) {
    focus(d, w);
    int rx = 0, ry = 0;
    root_point(d, w, std::atoi(argv[3]), std::atoi(argv[4]), rx, ry);
    XTestFakeMotionEvent(d, -1, rx, ry, CurrentTime);
    const unsigned button = unsigned(std::atoi(argv[5]));
    XTestFakeButtonEvent(d, button, True, CurrentTime);
    XTestFakeButtonEvent(d, button, False, CurrentTime);
    XSync(d, False);
    return 0;
  }
  if (cmd == "drop" && argc > 5) return drop(d, w, std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
  std::fprintf(stderr, "xclient: unknown command %s\n", cmd.c_str());
  return 2;
}
