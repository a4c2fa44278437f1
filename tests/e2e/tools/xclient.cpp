// A stand-in for the window manager's side of a desktop session: finds top-level windows by
// title and asks them to close the way a window manager does (WM_DELETE_WINDOW).
//   xclient wait <title> [seconds]   prints "<id> <width>x<height>" once the window is mapped
//   xclient close <title>            sends WM_DELETE_WINDOW to it
//   xclient count <title>            prints how many mapped top-level windows carry the title
//   xclient class <title> [seconds]  prints its WM_CLASS: "<instance> <class>"
//   xclient keys <title> <key>...    focuses it and types each key through XTest, as a keyboard
//                                    would: "ctrl+plus", "ctrl+minus", "ctrl+0", "a" (keysym names)
//   xclient unfocus <title>          gives the input focus to the root window instead
//   xclient focused <title> [seconds] waits until the input focus is in the window
//   xclient geometry <title>         prints "<x> <y> <width> <height>" in root coordinates
//   xclient place <title> x y w h    moves and resizes it the way a window manager's drag does
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: xclient wait|close|count|class|unfocus|focused|geometry <title> [seconds] | keys <title> <key>... | place <title> x y w h\n");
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
  const int seconds = argc > 3 && cmd != "keys" && cmd != "place" ? std::atoi(argv[3]) : 30;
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
  if (cmd == "unfocus") {
    XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(d, False);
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
  if (cmd == "keys") {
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
  std::fprintf(stderr, "xclient: unknown command %s\n", cmd.c_str());
  return 2;
}
