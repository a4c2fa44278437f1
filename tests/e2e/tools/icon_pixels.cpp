// icon_pixels <file> <size>...
//   Loads the image (an SVG or a PNG) at each size through gdk-pixbuf, as the build renders the
//   client's icon, and prints "<size>x<size> <checksum>" with the checksum of pixel_checksum.hpp,
//   which `xclient icons` computes over a window's icons too.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdio>
#include <cstdlib>

#include "kestu/util/glib.hpp"
#include "pixel_checksum.hpp"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: icon_pixels <file> <size>...\n");
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    kestu::util::GErrorPtr error;
    const auto pixbuf = kestu::util::GObjectPtr<GdkPixbuf>::adopt(
        size > 0 ? gdk_pixbuf_new_from_file_at_size(argv[1], size, size, error.out()) : nullptr);
    GdkPixbuf* p = pixbuf.get();
    if (!p || !gdk_pixbuf_get_has_alpha(p) || gdk_pixbuf_get_n_channels(p) != 4) {
      std::fprintf(stderr, "icon_pixels: %s at %s: %s\n", argv[1], argv[i], kestu::util::message_of(error, "no RGBA image").c_str());
      return 1;
    }
    const int width = gdk_pixbuf_get_width(p), height = gdk_pixbuf_get_height(p);
    PixelChecksum sum;
    for (int y = 0; y < height; ++y) {
      const guint8* row = gdk_pixbuf_read_pixels(p) + gsize(y) * gsize(gdk_pixbuf_get_rowstride(p));
      for (int k = 0; k < width * 4; ++k) sum.add(row[k]);
    }
    std::printf("%dx%d %016llx\n", width, height, static_cast<unsigned long long>(sum.value));
  }
  return 0;
}
