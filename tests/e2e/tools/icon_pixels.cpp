// icon_pixels <file> <size>...
//   Loads the image (an SVG or a PNG) at each size through gdk-pixbuf, as the build renders the
//   client's icon, and prints "<size>x<size> <checksum>": FNV-1a (64 bits) over its pixels as
//   straight RGBA, row after row, which `xclient icons` computes over a window's icons too.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: icon_pixels <file> <size>...\n");
    return 2;
  }
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    GError* error = nullptr;
    GdkPixbuf* pixbuf = size > 0 ? gdk_pixbuf_new_from_file_at_size(argv[1], size, size, &error) : nullptr;
    if (!pixbuf || !gdk_pixbuf_get_has_alpha(pixbuf) || gdk_pixbuf_get_n_channels(pixbuf) != 4) {
      std::fprintf(stderr, "icon_pixels: %s at %s: %s\n", argv[1], argv[i], error ? error->message : "no RGBA image");
      return 1;
    }
    const int width = gdk_pixbuf_get_width(pixbuf), height = gdk_pixbuf_get_height(pixbuf);
    const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf);
    std::uint64_t h = 14695981039346656037ull;
    for (int y = 0; y < height; ++y) {
      const guint8* row = pixels + gsize(y) * gsize(gdk_pixbuf_get_rowstride(pixbuf));
      for (int k = 0; k < width * 4; ++k) h = (h ^ row[k]) * 1099511628211ull;
    }
    std::printf("%dx%d %016llx\n", width, height, static_cast<unsigned long long>(h));
    g_object_unref(pixbuf);
  }
  return 0;
}
