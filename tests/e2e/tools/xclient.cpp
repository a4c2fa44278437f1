// A stand-in for the window manager's side of a desktop session: finds top-level windows by
// title and asks them to close the way a window manager does (WM_DELETE_WINDOW).
//   xclient wait <title> [seconds]   prints "<id> <width>x<height>" once the window is mapped
//   xclient close <title>            sends WM_DELETE_WINDOW to it
//   xclient count <title>            prints how many mapped top-level windows carry the title
//   xclient urgent <title>           prints 1 if the window asks for attention (urgency hint), else 0
//   xclient class <title> [seconds]  prints its WM_CLASS: "<instance> <class>"
//   xclient keys <title> <key>...    focuses it and types each key through XTest, as a keyboard
//                                    would: "ctrl+plus", "ctrl+minus", "alt+a", "a" (keysym names)
//                                    ("key" is the same command)
//   xclient click <title> <x> <y> [button] [ctrl|shift]
//                                    a user's click (XTest) at x, y inside the window (logical
//                                    pixels), with the button (1 primary, 2 middle) and the modifier held
//   xclient focus <title>            gives the window the keyboard focus
//   xclient unfocus                  takes the keyboard focus from every window, as switching to another does
//   xclient focused <title> [seconds] waits until the input focus is in the window
//   xclient geometry <title>         prints "<x> <y> <width> <height>" in root coordinates
//   xclient place <title> x y w h    moves and resizes it the way a window manager's drag does
//   xclient unmaximize <title>       asks the window manager to take both maximized states off it
//                                    (_NET_WM_STATE remove), as a pager or a taskbar does
//   xclient menu [gone]              waits until a popup menu (a mapped override-redirect window)
//                                    shows, or with "gone" until none does
//   xclient drop <title> <x> <y> <uri>...    drags files onto that point and drops them (XDND, as a
//                                    file manager does), serving the URIs as its text/uri-list
//   xclient hints <title>            prints "min <w>x<h> max <w>x<h>" from WM_NORMAL_HINTS ("-" for none)
//   xclient icon <title>             prints "<w>x<h>" of the first image of _NET_WM_ICON ("-" for none)
//   xclient icons <title>            prints "<w>x<h> <checksum>" for each image of _NET_WM_ICON, in
//                                    order; the checksum is icon_pixels's, over straight RGBA
//   xclient frames <title> <seconds> prints "ready", waits until a window with the title maps, then
//                                    for <seconds> prints "<ms> <colour>" each time the colour of a
//                                    patch at its top left changes ("rrggbb", or "mixed" when the
//                                    patch is not one colour), from the moment it was mapped
//   xclient cursor                   prints the name of the cursor the pointer shows now
//   xclient press <x> <y> <count>    moves the pointer to root position x, y and clicks the first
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
#include <X11/keysym.h>
#include <sys/time.h>
#include <X11/extensions/Xfixes.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pixel_checksum.hpp"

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

// One key with its modifiers pressed and released in order; a keysym on the shifted level of
// its key (plus) is typed with shift, as a person would type it.
bool type_key(Display* d, const std::string& combo) {
  std::vector<KeyCode> modifiers;
  std::string rest = combo;
  for (std::size_t plus; (plus = rest.find('+')) != std::string::npos && plus + 1 < rest.size();) {
    const std::string mod = rest.substr(0, plus);
    rest = rest.substr(plus + 1);
    if (mod == "ctrl") modifiers.push_back(XKeysymToKeycode(d, XK_Control_L));
    else if (mod == "shift") modifiers.push_back(XKeysymToKeycode(d, XK_Shift_L));
    else if (mod == "alt") modifiers.push_back(XKeysymToKeycode(d, XK_Alt_L));
    else return false;
  }
  const KeySym sym = XStringToKeysym(rest.c_str());
  if (sym == NoSymbol) return false;
  const KeyCode code = XKeysymToKeycode(d, sym);
  if (code == 0) return false;
  int per_code = 0;
  KeySym* map = XGetKeyboardMapping(d, code, 1, &per_code);
  const bool shifted = map && per_code > 1 && map[0] != sym && map[1] == sym;
  if (map) XFree(map);
  if (shifted) modifiers.push_back(XKeysymToKeycode(d, XK_Shift_L));
  for (KeyCode m : modifiers) XTestFakeKeyEvent(d, m, True, CurrentTime);
  XTestFakeKeyEvent(d, code, True, CurrentTime);
  XTestFakeKeyEvent(d, code, False, CurrentTime);
  for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) XTestFakeKeyEvent(d, *m, False, CurrentTime);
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
int drop(Display* d, Window target, int x, int y, const std::vector<std::string>& uris) {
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
  std::string payload;
  for (const auto& uri : uris) payload += uri + "\r\n";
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

// Each image of the window's _NET_WM_ICON: width, height, then ARGB cardinals (as longs).
int print_icons(Display* d, Window w) {
  Atom type;
  int format;
  unsigned long n = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_ICON", False), 0, 1 << 24, False, XA_CARDINAL, &type, &format,
                         &n, &after, &data) != Success || !data) {
    std::printf("-\n");
    return 0;
  }
  const auto* values = reinterpret_cast<const unsigned long*>(data);
  for (unsigned long i = 0; i + 2 <= n;) {
    const unsigned long width = values[i], height = values[i + 1];
    i += 2;
    if (width * height > n - i) break;
    PixelChecksum sum;
    for (unsigned long k = 0; k < width * height; ++k, ++i)
      for (const int shift : {16, 8, 0, 24}) sum.add(std::uint8_t(values[i] >> shift));  // ARGB to RGBA
    std::printf("%lux%lu %016llx\n", width, height, static_cast<unsigned long long>(sum.value));
  }
  XFree(data);
  return 0;
}

// The colour of a 16 x 16 patch near the window's top left corner: "rrggbb", "mixed", or empty
// when the window cannot be read (unmapped).
std::string patch_colour(Display* d, Window w) {
  XImage* image = XGetImage(d, w, 8, 8, 16, 16, AllPlanes, ZPixmap);
  if (!image) return {};
  if (!image->red_mask || !image->green_mask || !image->blue_mask) {
    XDestroyImage(image);
    return "mixed";  // not a true-colour visual: no colour to name
  }
  const unsigned long first = XGetPixel(image, 0, 0);
  bool one = true;
  for (int y = 0; y < 16 && one; ++y)
    for (int x = 0; x < 16 && one; ++x) one = XGetPixel(image, x, y) == first;
  const unsigned long r = (first & image->red_mask) >> __builtin_ctzl(image->red_mask);
  const unsigned long g = (first & image->green_mask) >> __builtin_ctzl(image->green_mask);
  const unsigned long b = (first & image->blue_mask) >> __builtin_ctzl(image->blue_mask);
  XDestroyImage(image);
  if (!one) return "mixed";
  char out[8];
  std::snprintf(out, sizeof out, "%02lx%02lx%02lx", r, g, b);
  return out;
}

// Watches the screen from before the window exists, so that its first frame is seen.
int frames(Display* d, const std::string& title, int seconds) {
  using Clock = std::chrono::steady_clock;
  XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
  XSync(d, False);
  std::printf("ready\n");
  std::fflush(stdout);
  Window w = 0;
  const auto give_up = Clock::now() + std::chrono::seconds(60);
  while (!w && Clock::now() < give_up) {
    if (!XPending(d)) {
      usleep(1000);
      continue;
    }
    XEvent event;
    XNextEvent(d, &event);
    if (event.type == MapNotify && window_title(d, event.xmap.window) == title) w = event.xmap.window;
  }
  if (!w) {
    std::fprintf(stderr, "xclient: no window titled \"%s\" was mapped\n", title.c_str());
    return 1;
  }
  const auto mapped = Clock::now();
  std::string last;
  while (Clock::now() < mapped + std::chrono::seconds(seconds)) {
    const std::string colour = patch_colour(d, w);
    if (!colour.empty() && colour != last) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - mapped).count();
      std::printf("%lld %s\n", static_cast<long long>(ms), colour.c_str());
      std::fflush(stdout);
      last = colour;
    }
    usleep(2000);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  static const char* const kNoTitle[] = {"menu", "unfocus", "cursor", "wm"};
  if (argc < 3 && !(argc == 2 && std::any_of(std::begin(kNoTitle), std::end(kNoTitle),
                                             [&](const char* c) { return std::strcmp(argv[1], c) == 0; }))) {
    std::fprintf(stderr, "usage: xclient wait|close|count|class|hints|icon|icons|frames|urgent|focused|geometry|place|unmaximize|keys|click|drop"
                         " <title> ... | press <x> <y> <count> | menu | unfocus | cursor | wm\n");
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
  if (cmd == "wm") return run_wm(d);
  if (cmd == "cursor") {
    XFixesCursorImage* image = XFixesGetCursorImage(d);
    std::printf("%s\n", image && image->name ? image->name : "-");
    if (image) XFree(image);
    return 0;
  }
  if (cmd == "press" && argc > 4) {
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
  if (cmd == "unmaximize") {
    // Only under a window manager, which has put the window into a frame of its own: found
    // through the manager's list of the windows it manages.
    Atom type = None;
    int format = 0;
    unsigned long n = 0, left = 0;
    unsigned char* data = nullptr;
    Window w = 0;
    if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_CLIENT_LIST", False), 0, 1024, False,
                           XA_WINDOW, &type, &format, &n, &left, &data) == Success && data) {
      const auto* managed = reinterpret_cast<const Window*>(data);
      for (unsigned long i = 0; i < n && !w; ++i)
        if (window_title(d, managed[i]) == title) w = managed[i];
      XFree(data);
    }
    if (!w) {
      std::fprintf(stderr, "xclient: no managed window titled \"%s\"\n", title.c_str());
      return 1;
    }
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = XInternAtom(d, "_NET_WM_STATE", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 0;  // _NET_WM_STATE_REMOVE
    e.xclient.data.l[1] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_VERT", False));
    e.xclient.data.l[2] = static_cast<long>(XInternAtom(d, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
    e.xclient.data.l[3] = 2;  // a pager's request
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(d, False);
    return 0;
  }
  if (cmd == "frames" && argc > 3) return frames(d, title, std::atoi(argv[3]));
  if (cmd == "count") {
    std::printf("%zu\n", find(d, title).size());
    return 0;
  }
  const int seconds = argc > 3 && (cmd == "wait" || cmd == "close" || cmd == "class" || cmd == "focused") ? std::atoi(argv[3]) : 30;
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
  if (cmd == "class") {
    // What a launcher matches against the desktop entry's StartupWMClass.
    XClassHint hint{};
    if (!XGetClassHint(d, w, &hint)) {
      std::fprintf(stderr, "xclient: the window has no WM_CLASS\n");
      return 1;
    }
    std::printf("%s %s\n", hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : "");
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return 0;
  }
  if (cmd == "focused") {
    for (int i = 0; i < seconds * 10; ++i, usleep(100000)) {
      Window focus = 0;
      int revert = 0;
      XGetInputFocus(d, &focus, &revert);
      // The focus may sit on a child of the top-level window.
      for (Window at = focus; at && at != PointerRoot && at != DefaultRootWindow(d);) {
        if (at == w) return 0;
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(d, at, &root, &parent, &children, &n)) break;
        if (children) XFree(children);
        at = parent;
      }
    }
    std::fprintf(stderr, "xclient: the input focus never reached \"%s\"\n", title.c_str());
    return 1;
  }
  if (cmd == "geometry") {
    XWindowAttributes attrs{};
    XGetWindowAttributes(d, w, &attrs);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &x, &y, &child);
    std::printf("%d %d %d %d\n", x, y, attrs.width, attrs.height);
    return 0;
  }
  if (cmd == "place") {
    if (argc < 7) return 2;
    XMoveResizeWindow(d, w, std::atoi(argv[3]), std::atoi(argv[4]), static_cast<unsigned>(std::atoi(argv[5])),
                      static_cast<unsigned>(std::atoi(argv[6])));
    XSync(d, False);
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
  if ((cmd == "keys" || cmd == "key") && argc > 3) {
    for (int i = 3; i < argc; ++i) {
      // Per key: other programs on the display may take the focus in between.
      XSetInputFocus(d, w, RevertToParent, CurrentTime);
      XSync(d, False);
      if (!type_key(d, argv[i])) {
        std::fprintf(stderr, "xclient: cannot type %s\n", argv[i]);
        return 2;
      }
    }
    XCloseDisplay(d);
    return 0;
  }
  if (cmd == "click" && argc >= 5) {
    focus(d, w);
    int rx = 0, ry = 0;
    root_point(d, w, std::atoi(argv[3]), std::atoi(argv[4]), rx, ry);
    const unsigned button = argc > 5 ? unsigned(std::atoi(argv[5])) : 1;
    const std::string modifier = argc > 6 ? argv[6] : "";
    const KeyCode key = modifier == "ctrl"    ? XKeysymToKeycode(d, XK_Control_L)
                        : modifier == "shift" ? XKeysymToKeycode(d, XK_Shift_L)
                                              : 0;
    XTestFakeMotionEvent(d, -1, rx, ry, CurrentTime);
    XSync(d, False);
    if (key) XTestFakeKeyEvent(d, key, True, CurrentTime);
    XTestFakeButtonEvent(d, button, True, CurrentTime);
    XTestFakeButtonEvent(d, button, False, CurrentTime);
    if (key) XTestFakeKeyEvent(d, key, False, CurrentTime);
    XSync(d, False);
    return 0;
  }
  if (cmd == "drop" && argc > 5)
    return drop(d, w, std::atoi(argv[3]), std::atoi(argv[4]), std::vector<std::string>(argv + 5, argv + argc));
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
  if (cmd == "icons") return print_icons(d, w);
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
