// icon_render <svg> <output dir> <name> <size>...
//   Renders the application icon's SVG once per size into the hicolor layout,
//   <output dir>/<size>x<size>/apps/<name>.png.
// icon_render --embed <svg> <output file> <raw size> <size>...
//   Writes the same renderings as C++ arrays for the program to carry: kIconRgba, the mark at
//   <raw size> as straight RGBA row after row, and kIconPngs, one PNG per size, smallest first.
// icon_render --embed-rgba <svg> <output file> <size>...
//   Writes the renderings as straight RGBA arrays only, for a part that paints over the mark:
//   kIconRgbas, one {size, pixels} per size, in the order given.
//
// Both go through gdk-pixbuf's SVG loader, so the build needs no converter beyond the libraries
// the program links anyway, and the installed icons and the program's own are the same pixels.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "kestu/util/glib.hpp"

namespace {

using kestu::util::GCharPtr;
using kestu::util::GErrorPtr;
using kestu::util::message_of;
using Pixbuf = kestu::util::GObjectPtr<GdkPixbuf>;

// The SVG at size × size; empty (with the reason on standard error) when it cannot be.
Pixbuf load(const char* svg, int size) {
  GErrorPtr error;
  auto pixbuf = Pixbuf::adopt(gdk_pixbuf_new_from_file_at_size(svg, size, size, error.out()));
  if (!pixbuf) {
    std::fprintf(stderr, "icon_render: %s: %s\n", svg, message_of(error, "cannot load").c_str());
    return {};
  }
  GdkPixbuf* p = pixbuf.get();
  if (gdk_pixbuf_get_width(p) != size || gdk_pixbuf_get_height(p) != size || gdk_pixbuf_get_n_channels(p) != 4 ||
      gdk_pixbuf_get_bits_per_sample(p) != 8) {
    std::fprintf(stderr, "icon_render: %s is not a square image with alpha\n", svg);
    return {};
  }
  return pixbuf;
}

bool render(const char* svg, const std::string& dir, const char* name, int size) {
  const Pixbuf pixbuf = load(svg, size);
  if (!pixbuf) return false;
  const std::string folder = dir + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
  const std::string file = folder + "/" + name + ".png";
  if (g_mkdir_with_parents(folder.c_str(), 0755) != 0) {
    std::fprintf(stderr, "icon_render: cannot create %s\n", folder.c_str());
    return false;
  }
  GErrorPtr error;
  if (!gdk_pixbuf_save(pixbuf.get(), file.c_str(), "png", error.out(), nullptr)) {
    std::fprintf(stderr, "icon_render: %s: %s\n", file.c_str(), message_of(error, "cannot write").c_str());
    return false;
  }
  return true;
}

void append_array(std::string& out, const std::string& name, const guint8* bytes, gsize size) {
  out += "constexpr std::array<std::uint8_t, " + std::to_string(size) + "> " + name + "{";
  for (gsize i = 0; i < size; ++i) {
    out += i % 24 == 0 ? "\n   " : "";
    out += " " + std::to_string(bytes[i]) + ",";
  }
  out += "\n};\n";
}

// The pixels row by row without padding: a pixbuf's rows may be longer than width × 4 bytes.
std::vector<guint8> rgba_of(const Pixbuf& pixbuf) {
  const int size = gdk_pixbuf_get_width(pixbuf.get());
  std::vector<guint8> rgba;
  const guint8* pixels = gdk_pixbuf_read_pixels(pixbuf.get());
  for (int y = 0; y < size; ++y) {
    const guint8* row = pixels + gsize(y) * gsize(gdk_pixbuf_get_rowstride(pixbuf.get()));
    rgba.insert(rgba.end(), row, row + size * 4);
  }
  return rgba;
}

constexpr const char* kGeneratedNote = "// Rendered from the application's SVG icon by icon_render; not to be edited.\n";

bool write(const char* file, const std::string& out) {
  GErrorPtr error;
  if (!g_file_set_contents(file, out.data(), gssize(out.size()), error.out())) {
    std::fprintf(stderr, "icon_render: %s: %s\n", file, message_of(error, "cannot write").c_str());
    return false;
  }
  return true;
}

bool embed_rgba(const char* svg, const char* file, const std::vector<int>& sizes) {
  std::string out = kGeneratedNote;
  std::string list = "constexpr IconRgba kIconRgbas[] = {\n";
  for (const int size : sizes) {
    const Pixbuf pixbuf = load(svg, size);
    if (!pixbuf) return false;
    const std::vector<guint8> rgba = rgba_of(pixbuf);
    const std::string name = "kIconRgba" + std::to_string(size);
    append_array(out, name, rgba.data(), rgba.size());
    list += "    {" + std::to_string(size) + ", " + name + "},\n";
  }
  return write(file, out + list + "};\n");
}

bool embed(const char* svg, const char* file, int raw_size, const std::vector<int>& sizes) {
  std::string out = kGeneratedNote;
  const Pixbuf raw = load(svg, raw_size);
  if (!raw) return false;
  const std::vector<guint8> rgba = rgba_of(raw);
  append_array(out, "kIconRgba", rgba.data(), rgba.size());
  std::string list = "constexpr IconPng kIconPngs[] = {\n";
  for (const int size : sizes) {
    const Pixbuf pixbuf = load(svg, size);
    if (!pixbuf) return false;
    GCharPtr png;
    gsize length = 0;
    GErrorPtr error;
    if (!gdk_pixbuf_save_to_buffer(pixbuf.get(), png.out(), &length, "png", error.out(), nullptr)) {
      std::fprintf(stderr, "icon_render: PNG at %d: %s\n", size, message_of(error, "cannot encode").c_str());
      return false;
    }
    const std::string name = "kIconPng" + std::to_string(size);
    append_array(out, name, reinterpret_cast<const guint8*>(png.get()), length);
    list += "    {" + std::to_string(size) + ", " + name + "},\n";
  }
  return write(file, out + list + "};\n");
}

// The sizes from argv[first] on; empty when one is not a positive number.
std::vector<int> sizes_from(int argc, char** argv, int first) {
  std::vector<int> sizes;
  for (int i = first; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0) return {};
    sizes.push_back(size);
  }
  return sizes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 6 && std::string(argv[1]) == "--embed") {
    const std::vector<int> sizes = sizes_from(argc, argv, 4);
    if (sizes.empty()) return 2;
    return embed(argv[2], argv[3], sizes.front(), {sizes.begin() + 1, sizes.end()}) ? 0 : 1;
  }
  if (argc >= 5 && std::string(argv[1]) == "--embed-rgba") {
    const std::vector<int> sizes = sizes_from(argc, argv, 4);
    if (sizes.empty()) return 2;
    return embed_rgba(argv[2], argv[3], sizes) ? 0 : 1;
  }
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: icon_render <svg> <output dir> <name> <size>...\n"
                 "       icon_render --embed <svg> <output file> <raw size> <size>...\n"
                 "       icon_render --embed-rgba <svg> <output file> <size>...\n");
    return 2;
  }
  const std::vector<int> sizes = sizes_from(argc, argv, 4);
  if (sizes.empty()) return 2;
  for (const int size : sizes)
    if (!render(argv[1], argv[2], argv[3], size)) return 1;
  return 0;
}
