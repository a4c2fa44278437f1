// icon_render <svg> <output dir> <name> <size>...
//
// Renders the application icon's SVG once per size into the hicolor layout,
// <output dir>/<size>x<size>/apps/<name>.png, through gdk-pixbuf's SVG loader, so the build
// needs no converter beyond the libraries the program links anyway.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool render(const char* svg, const std::string& dir, const char* name, int size) {
  GError* error = nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file_at_size(svg, size, size, &error);
  if (!pixbuf) {
    std::fprintf(stderr, "icon_render: %s: %s\n", svg, error ? error->message : "cannot load");
    g_clear_error(&error);
    return false;
  }
  bool ok = gdk_pixbuf_get_width(pixbuf) == size && gdk_pixbuf_get_height(pixbuf) == size;
  if (!ok) std::fprintf(stderr, "icon_render: %s is not square\n", svg);
  const std::string folder = dir + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
  const std::string file = folder + "/" + name + ".png";
  if (ok && g_mkdir_with_parents(folder.c_str(), 0755) != 0) {
    std::fprintf(stderr, "icon_render: cannot create %s\n", folder.c_str());
    ok = false;
  }
  if (ok && !gdk_pixbuf_save(pixbuf, file.c_str(), "png", &error, nullptr)) {
    std::fprintf(stderr, "icon_render: %s: %s\n", file.c_str(), error ? error->message : "cannot write");
    g_clear_error(&error);
    ok = false;
  }
  g_object_unref(pixbuf);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: icon_render <svg> <output dir> <name> <size>...\n");
    return 2;
  }
  for (int i = 4; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0 || !render(argv[1], argv[2], argv[3], size)) return 1;
  }
  return 0;
}
