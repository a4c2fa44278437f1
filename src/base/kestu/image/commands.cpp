#include "kestu/image/commands.hpp"

namespace kestu::image_plugin {

nlohmann::json to_json(const ImageSize& size) { return {{"width", size.width}, {"height", size.height}}; }

Result<ResourceId> new_image(ResourceTable& caller, std::vector<std::uint8_t> rgba, std::uint32_t width,
                             std::uint32_t height) {
  return caller.add(std::make_shared<Image>(std::move(rgba), width, height));
}

Result<ResourceId> from_bytes(const std::vector<std::uint8_t>&) {
  return fail(Error::other(std::string(kFromBytesUnavailable)));
}

Result<ResourceId> from_path(const std::string&) { return fail(Error::other(std::string(kFromPathUnavailable))); }

Result<std::vector<std::uint8_t>> rgba(const ResourceTable& caller, ResourceId rid) {
  auto image = caller.get<Image>(rid);
  if (!image) return fail(std::move(image.error()));
  const auto pixels = (*image)->rgba();
  return std::vector<std::uint8_t>(pixels.begin(), pixels.end());
}

Result<ImageSize> size(const ResourceTable& caller, ResourceId rid) {
  auto image = caller.get<Image>(rid);
  if (!image) return fail(std::move(image.error()));
  return ImageSize{(*image)->width(), (*image)->height()};
}

}  // namespace kestu::image_plugin

namespace kestu::resources_plugin {

Result<> close(ResourceTable& webview, ResourceTable& window, ResourceTable& app, ResourceId rid) {
  return close_resource(webview, window, app, rid);
}

}  // namespace kestu::resources_plugin
