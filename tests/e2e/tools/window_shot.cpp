// Screenshots of a top-level window, as a person sees it on the display, and what a test may
// ask of one without comparing pixels.
//   window_shot take <title> <out.png>   captures the mapped top-level window with that title
//   window_shot facts <file.png>         prints "<width>x<height> <colours> <share>": how many
//                                        distinct colours it has (counted up to 4096) and how many
//                                        pixels in a thousand have its most common colour
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

namespace {

std::string title_of(Display* d, Window w) {
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char* data = nullptr;
  std::string out;
  if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), 0, 1024, False,
                         XInternAtom(d, "UTF8_STRING", False), &type, &format, &n, &after, &data) == Success &&
      data) {
    out.assign(reinterpret_cast<char*>(data), n);
    XFree(data);
  }
  return out;
}

Window find(Display* d, const std::string& title) {
  Window root, parent, found = 0;
  Window* children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &n)) return 0;
  for (unsigned int i = 0; i < n && !found; ++i) {
    XWindowAttributes attrs{};
    if (XGetWindowAttributes(d, children[i], &attrs) && attrs.map_state == IsViewable &&
        title_of(d, children[i]) == title)
      found = children[i];
  }
  if (children) XFree(children);
  return found;
}

// The channel of a pixel under one of the image's colour masks, scaled to eight bits.
guchar channel(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  const int shift = __builtin_ctzl(mask);
  const unsigned long max = mask >> shift;
  return static_cast<guchar>(((pixel & mask) >> shift) * 255 / max);
}

int take(const std::string& title, const char* out) {
  Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "window_shot: no display\n");
    return 2;
  }
  const Window w = find(d, title);
  if (!w) {
    std::fprintf(stderr, "window_shot: no mapped window \"%s\"\n", title.c_str());
    return 1;
  }
  XWindowAttributes attrs{};
  XGetWindowAttributes(d, w, &attrs);
  // The window as it is on the screen: taken from the root, so that what is drawn over it
  // (its own pop-ups) is in the picture as the person sees it.
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(d, w, attrs.root, 0, 0, &x, &y, &child);
  XImage* image = XGetImage(d, attrs.root, x, y, attrs.width, attrs.height, AllPlanes, ZPixmap);
  if (!image) {
    std::fprintf(stderr, "window_shot: the window could not be read\n");
    return 1;
  }
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, attrs.width, attrs.height);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  for (int row = 0; row < attrs.height; ++row)
    for (int col = 0; col < attrs.width; ++col) {
      const unsigned long p = XGetPixel(image, col, row);
      guchar* at = pixels + row * stride + col * 3;
      at[0] = channel(p, image->red_mask);
      at[1] = channel(p, image->green_mask);
      at[2] = channel(p, image->blue_mask);
    }
  XDestroyImage(image);
  XCloseDisplay(d);
  GError* error = nullptr;
  const bool saved = gdk_pixbuf_save(pixbuf, out, "png", &error, "compression", "9", nullptr);
  g_object_unref(pixbuf);
  if (!saved) {
    std::fprintf(stderr, "window_shot: %s\n", error->message);
    g_error_free(error);
    return 1;
  }
  return 0;
}

int facts(const char* file) {
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(file, &error);
  if (!pixbuf) {
    std::fprintf(stderr, "window_shot: %s\n", error->message);
    g_error_free(error);
    return 1;
  }
  const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf), step = gdk_pixbuf_get_n_channels(pixbuf);
  const guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  std::unordered_map<std::uint32_t, long> counts;
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col) {
      const guchar* at = pixels + row * stride + col * step;
      const std::uint32_t rgb = (std::uint32_t{at[0]} << 16) | (std::uint32_t{at[1]} << 8) | at[2];
      auto it = counts.find(rgb);
      if (it != counts.end()) ++it->second;
      else if (counts.size() < 4096) counts.emplace(rgb, 1);
    }
  long most = 0;
  for (const auto& [rgb, n] : counts) most = std::max(most, n);
  const long total = std::max(1L, long{width} * height);
  std::printf("%dx%d %zu %ld\n", width, height, counts.size(), most * 1000 / total);
  g_object_unref(pixbuf);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "take") == 0) return take(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], "facts") == 0) return facts(argv[2]);
  std::fprintf(stderr, "usage: window_shot take <title> <out.png> | facts <file.png>\n");
  return 2;
}
