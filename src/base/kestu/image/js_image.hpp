#pragma once
// The image argument shared by every command that accepts an image. The JSON forms are tried
// in this order: a string (a file path), an array of bytes (an encoded image), an integer
// (a resource id in the caller's table), an object with `rgba`, `width` and `height`.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "kestu/image/image.hpp"
#include "kestu/ipc/json_decode.hpp"

namespace kestu {

inline constexpr std::string_view kJsImageMismatch = "data did not match any variant of untagged enum JsImage";

struct JsImage {
  struct Path {
    std::string path;
  };
  struct Bytes {
    std::vector<std::uint8_t> bytes;
  };
  struct ResourceRef {
    ResourceId rid;
  };
  struct Rgba {
    std::vector<std::uint8_t> rgba;
    std::uint32_t width;
    std::uint32_t height;
  };

  std::variant<Path, Bytes, ResourceRef, Rgba> value;

  // The image it stands for. Only the resource-id form reads `caller` (the calling web view's
  // table); paths and encoded bytes cannot be decoded in this build and fail with an I/O error.
  [[nodiscard]] Result<std::shared_ptr<Image>> into_img(const ResourceTable& caller) const;
};

// Lets command arguments be declared as JsImage: a path, bytes, a resource id or an RGBA record.
[[nodiscard]] ipc::Decoded<JsImage> decode_json(const nlohmann::json& value, ipc::DecodeTag<JsImage>);

}  // namespace kestu
