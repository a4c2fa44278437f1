// layer: core. The image argument of commands: the input is JSON text. The form chosen agrees
// with a reference that tries the four written forms in their order, a refusal is the
// documented text, conversion against a table holding one image and one other resource gives
// that image, the pixels sent, or the documented errors, and the icon rule agrees with a
// reference on the pixel count.
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "kestu/image/icon.hpp"
#include "kestu/image/js_image.hpp"
#include "target.hpp"

namespace js_image_fuzz {

using kestu::JsImage;
using kestu::fuzz::require;
using Json = nlohmann::json;

constexpr kestu::ResourceId kImageId = 7;
constexpr kestu::ResourceId kOtherId = 8;

struct NotAnImage final : kestu::Resource {
  [[nodiscard]] std::string_view resource_name() const override { return "NotAnImage"; }
};

std::optional<std::uint64_t> whole_number(const Json& v, std::uint64_t max) {
  if (v.is_number_unsigned()) {
    const auto n = v.get<std::uint64_t>();
    return n <= max ? std::optional(n) : std::nullopt;
  }
  if (v.is_number_integer()) {
    const auto n = v.get<std::int64_t>();
    return n >= 0 && static_cast<std::uint64_t>(n) <= max ? std::optional(static_cast<std::uint64_t>(n)) : std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> byte_array(const Json& v) {
  if (!v.is_array()) return std::nullopt;
  std::vector<std::uint8_t> out;
  for (const auto& e : v) {
    auto b = whole_number(e, 255);
    if (!b) return std::nullopt;
    out.push_back(static_cast<std::uint8_t>(*b));
  }
  return out;
}

constexpr std::uint64_t kU32 = std::numeric_limits<std::uint32_t>::max();

// The documented reason an RGBA image is no icon, or nothing when it is one.
std::optional<std::string> icon_refusal(std::size_t bytes, std::uint64_t w, std::uint64_t h) {
  if (w == 0 || h == 0) return fmt::format("a {}x{} icon has no pixels", w, h);
  const std::uint64_t side = 0x7fffffff / 4;
  if (w > side || h > side) return fmt::format("a {}x{} icon is too large", w, h);
  if (bytes / 4 != w * h || bytes % 4 != 0)
    return fmt::format("{} bytes of pixel data do not make a {}x{} RGBA image ({} bytes)", bytes, w, h, w * h * 4);
  return std::nullopt;
}

}  // namespace js_image_fuzz

KESTU_FUZZ_TARGET(js_image) {
  using namespace js_image_fuzz;
  std::string_view text = kestu::fuzz::text(data);
  text = text.substr(0, text.find('\0'));
  const Json value = Json::parse(text, nullptr, false);
  if (value.is_discarded()) return;

  auto decoded = kestu::ipc::decode<JsImage>(value);
  if (!decoded) require(decoded.error() == kestu::kJsImageMismatch, "a value of no form gets the untagged text");

  kestu::ResourceTable table([next = kImageId]() mutable { return next++; });
  const auto image = std::make_shared<kestu::Image>(std::vector<std::uint8_t>{1, 2, 3, 4}, 1, 1);
  require(table.add(image) == kImageId && table.add(std::make_shared<NotAnImage>()) == kOtherId, "the table is set up");

  // The forms in their order: text, bytes, a resource id, an object of pixels and size.
  if (value.is_string()) {
    const auto* path = decoded ? std::get_if<JsImage::Path>(&decoded->value) : nullptr;
    require(path && path->path == value.get<std::string>(), "a text is a path");
    auto img = decoded->into_img(table);
    require(!img && img.error().kind() == kestu::ErrorKind::Io &&
                img.error().message() == "expected RGBA image data, found a file path",
            "a path is no image, with the documented text");
    return;
  }
  if (auto bytes = byte_array(value)) {
    const auto* got = decoded ? std::get_if<JsImage::Bytes>(&decoded->value) : nullptr;
    require(got && got->bytes == *bytes, "an array of bytes is encoded bytes");
    auto img = decoded->into_img(table);
    require(!img && img.error().kind() == kestu::ErrorKind::Io &&
                img.error().message() == "expected RGBA image data, found raw bytes",
            "encoded bytes are no image, with the documented text");
    return;
  }
  if (auto rid = whole_number(value, kU32)) {
    const auto* got = decoded ? std::get_if<JsImage::ResourceRef>(&decoded->value) : nullptr;
    require(got && got->rid == *rid, "an unsigned 32-bit integer is a resource id");
    auto img = decoded->into_img(table);
    if (*rid == kImageId) {
      require(img && *img == image, "the id of an image gives that image");
    } else {
      require(!img && img.error().message() == fmt::format("The resource id {} is invalid.", *rid),
              "any other id is invalid, with the documented text");
    }
    return;
  }
  if (value.is_object() && value.contains("rgba") && value.contains("width") && value.contains("height")) {
    auto rgba = byte_array(value["rgba"]);
    auto w = whole_number(value["width"], kU32);
    auto h = whole_number(value["height"], kU32);
    if (rgba && w && h) {
      const auto* got = decoded ? std::get_if<JsImage::Rgba>(&decoded->value) : nullptr;
      require(got && got->rgba == *rgba && got->width == *w && got->height == *h, "an object of pixels and size is RGBA");
      auto img = decoded->into_img(table);
      require(img.has_value(), "RGBA data is an image");
      const auto pixels = (*img)->rgba();
      require((*img)->is_owned() && std::vector<std::uint8_t>(pixels.begin(), pixels.end()) == *rgba &&
                  (*img)->width() == *w && (*img)->height() == *h,
              "the image owns the pixels and size sent");
      auto icon = kestu::check_icon(pixels.size(), (*img)->width(), (*img)->height());
      const auto refusal = icon_refusal(pixels.size(), *w, *h);
      require(icon.has_value() == !refusal.has_value(), "an image is an icon exactly when its pixels fill its size");
      if (!icon) require(icon.error() == *refusal, "a refused icon gets the documented text");
      // The rule on pixel counts no page could afford to send ("byteCount" is no member of
      // the form, so it is only read here).
      if (auto count = whole_number(value.value("byteCount", Json()), std::numeric_limits<std::size_t>::max())) {
        auto big = kestu::check_icon(static_cast<std::size_t>(*count), *w, *h);
        const auto big_refusal = icon_refusal(static_cast<std::size_t>(*count), *w, *h);
        require(big.has_value() == !big_refusal.has_value() && (big || big.error() == *big_refusal),
                "the icon rule agrees with the reference for any pixel count");
      }
      return;
    }
  }
  require(!decoded, "a value of no form is refused");
}
