#pragma once
// The `image` plugin's commands and the `resources` plugin's `close`, as functions over the
// resource tables of the caller. The caller decodes the arguments.
#include <cstdint>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "kestu/image/image.hpp"
#include "kestu/resources/resource_table.hpp"

namespace kestu::image_plugin {

inline constexpr std::string_view kPluginName = "image";
inline constexpr std::string_view kFromBytesUnavailable =
    "decoding encoded image bytes is not available in this build: only raw RGBA images are supported";
inline constexpr std::string_view kFromPathUnavailable =
    "decoding image files is not available in this build: only raw RGBA images are supported";

struct ImageSize {
  std::uint32_t width;
  std::uint32_t height;
  friend bool operator==(const ImageSize&, const ImageSize&) = default;
};
// {"width", "height"}, as the `size` command answers.
[[nodiscard]] nlohmann::json to_json(const ImageSize& size);

// "rgba", "width", "height": a new owned image in the calling web view's table.
[[nodiscard]] Result<ResourceId> new_image(ResourceTable& caller, std::vector<std::uint8_t> rgba,
                                           std::uint32_t width, std::uint32_t height);
// "bytes" and "path": always refused, with the texts above (ErrorKind::Other).
[[nodiscard]] Result<ResourceId> from_bytes(const std::vector<std::uint8_t>& bytes);
[[nodiscard]] Result<ResourceId> from_path(const std::string& path);
// "rid": a copy of the pixels, or the size, of an image in the calling web view's table.
[[nodiscard]] Result<std::vector<std::uint8_t>> rgba(const ResourceTable& caller, ResourceId rid);
[[nodiscard]] Result<ImageSize> size(const ResourceTable& caller, ResourceId rid);

}  // namespace kestu::image_plugin

namespace kestu::resources_plugin {

inline constexpr std::string_view kPluginName = "resources";

// "rid": closes it in the calling web view's table, else its window's, else the application's.
[[nodiscard]] Result<> close(ResourceTable& webview, ResourceTable& window, ResourceTable& app, ResourceId rid);

}  // namespace kestu::resources_plugin
