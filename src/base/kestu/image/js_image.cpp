#include "kestu/image/js_image.hpp"

namespace kestu {

namespace {

template <class T>
bool decodes(const nlohmann::json& value, T& out) {
  auto decoded = ipc::decode<T>(value);
  if (!decoded) return false;
  out = std::move(*decoded);
  return true;
}

bool decodes_member(const nlohmann::json& object, const char* key, auto& out) {
  const auto it = object.find(key);
  return it != object.end() && decodes(*it, out);
}

struct IntoImage {
  const ResourceTable& caller;

  Result<std::shared_ptr<Image>> operator()(const JsImage::Path&) const {
    return fail(ErrorKind::Io, "expected RGBA image data, found a file path");
  }
  Result<std::shared_ptr<Image>> operator()(const JsImage::Bytes&) const {
    return fail(ErrorKind::Io, "expected RGBA image data, found raw bytes");
  }
  Result<std::shared_ptr<Image>> operator()(const JsImage::ResourceRef& ref) const {
    return caller.get<Image>(ref.rid);
  }
  Result<std::shared_ptr<Image>> operator()(const JsImage::Rgba& rgba) const {
    return std::make_shared<Image>(rgba.rgba, rgba.width, rgba.height);
  }
};

}  // namespace

Result<std::shared_ptr<Image>> JsImage::into_img(const ResourceTable& caller) const {
  return std::visit(IntoImage{caller}, value);
}

ipc::Decoded<JsImage> decode_json(const nlohmann::json& value, ipc::DecodeTag<JsImage>) {
  if (value.is_string()) return JsImage{JsImage::Path{value.get<std::string>()}};
  if (JsImage::Bytes bytes; decodes(value, bytes.bytes)) return JsImage{std::move(bytes)};
  if (JsImage::ResourceRef ref{}; decodes(value, ref.rid)) return JsImage{ref};
  if (value.is_object()) {
    JsImage::Rgba rgba{};
    if (decodes_member(value, "rgba", rgba.rgba) && decodes_member(value, "width", rgba.width) &&
        decodes_member(value, "height", rgba.height))
      return JsImage{std::move(rgba)};
  }
  return std::unexpected(std::string(kJsImageMismatch));
}

}  // namespace kestu
