/*
 * Checks image resources from raw RGBA bytes to window icons: the commands that store and read
 * them by resource id, the JSON forms a caller may pass for an image, and the size rule for icons.
 * Images live in a ResourceTable, and a lookup succeeds only when the id exists and holds the type
 * asked for. Decoding a JSON form and turning it into an image are separate steps, so a form can
 * decode and still fail to convert. Storing an image does not check its length; check_icon does.
 */
#include <gtest/gtest.h>

#include "kestu/image/commands.hpp"
#include "kestu/image/icon.hpp"
#include "kestu/image/js_image.hpp"
#include "kestu/ipc/command_args.hpp"

namespace kestu {
namespace {

using nlohmann::json;

// A resource that is not an image, so that a test can hold an id that exists in the table but has
// the wrong type.
class Menu : public Resource {
 public:
  [[nodiscard]] std::string_view resource_name() const override { return "Menu"; }
};

// Sixteen bytes make 2 x 2 pixels of 4 bytes each. All values differ, so a lost or reordered byte
// breaks the comparison.
const std::vector<std::uint8_t> kPixels{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 255};

TEST(ImageCommands, NewSizeRgbaRoundTrip) {
  ResourceTable table;
  auto rid = image_plugin::new_image(table, kPixels, 2, 2);
  ASSERT_TRUE(rid);
  auto size = image_plugin::size(table, *rid);
  ASSERT_TRUE(size);
  EXPECT_EQ(image_plugin::to_json(*size), (json{{"width", 2}, {"height", 2}}));
  auto rgba = image_plugin::rgba(table, *rid);
  ASSERT_TRUE(rgba);
  EXPECT_EQ(*rgba, kPixels);

  // The length is not checked against the size here.
  EXPECT_TRUE(image_plugin::new_image(table, {1, 2, 3}, 2, 2));
}

TEST(ImageCommands, WrongResourceAndUnavailableDecoders) {
  ResourceTable table;
  const ResourceId menu = table.add(std::make_shared<Menu>());
  // The first id exists but names a Menu, the second names nothing, as the table holds a single
  // resource. Both must give the same text, so a caller cannot tell a wrong type from a missing
  // id.
  for (ResourceId rid : {menu, menu + 1}) {
    const std::string text = "The resource id " + std::to_string(rid) + " is invalid.";
    auto rgba = image_plugin::rgba(table, rid);
    ASSERT_FALSE(rgba);
    EXPECT_EQ(rgba.error().message(), text);
    auto size = image_plugin::size(table, rid);
    ASSERT_FALSE(size);
    EXPECT_EQ(size.error().message(), text);
  }
  // Neither decoder yields an image here: bytes and path each fail with their own fixed message.
  auto bytes = image_plugin::from_bytes({0x89, 'P', 'N', 'G'});
  ASSERT_FALSE(bytes);
  EXPECT_EQ(bytes.error().message(), image_plugin::kFromBytesUnavailable);
  auto path = image_plugin::from_path("/tmp/icon.png");
  ASSERT_FALSE(path);
  EXPECT_EQ(path.error().message(), image_plugin::kFromPathUnavailable);
}

TEST(ResourcesClose, SecondCloseFails) {
  // The image is only in the app table, so the close has to look past the two tables that do not
  // have the id.
  ResourceTable webview, window, app;
  const ResourceId rid = app.add(std::make_shared<Image>(kPixels, 2, 2));
  ASSERT_TRUE(resources_plugin::close(webview, window, app, rid));
  // The first close removed the id, so the second fails just like one for an id that was never
  // given out.
  auto again = resources_plugin::close(webview, window, app, rid);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message(), "The resource id " + std::to_string(rid) + " is invalid.");
}

TEST(JsImageForms, DecodeAndConvert) {
  ResourceTable table;
  const ResourceId stored = table.add(std::make_shared<Image>(kPixels, 2, 2));
  const ResourceId menu = table.add(std::make_shared<Menu>());

  struct Case {
    json form;
    std::string error;  // empty: converts to a 2 by 2 image of kPixels
  };
  // The path and the raw bytes decode but have no pixels to offer, so they fail only on
  // conversion. Adding both ids and one gives a number that names neither resource. An unknown
  // member such as "extra" does not spoil the rgba form.
  const std::vector<Case> cases{
      {json("/icons/app.png"), "expected RGBA image data, found a file path"},
      {json{137, 80, 78, 71}, "expected RGBA image data, found raw bytes"},
      {json(stored), ""},
      {json(menu), "The resource id " + std::to_string(menu) + " is invalid."},
      {json(menu + stored + 1), "The resource id " + std::to_string(menu + stored + 1) + " is invalid."},
      {json{{"rgba", kPixels}, {"width", 2}, {"height", 2}}, ""},
      {json{{"rgba", kPixels}, {"width", 2}, {"height", 2}, {"extra", true}}, ""},
  };
  for (const auto& c : cases) {
    // Decoding needs no table, so even an id that names nothing passes here; into_img is the step
    // that looks it up.
    auto decoded = ipc::decode<JsImage>(c.form);
    ASSERT_TRUE(decoded) << c.form;
    auto image = decoded->into_img(table);
    if (!c.error.empty()) {
      ASSERT_FALSE(image) << c.form;
      EXPECT_EQ(image.error().message(), c.error) << c.form;
      continue;
    }
    ASSERT_TRUE(image) << c.form << ": " << image.error().message();
    EXPECT_EQ((*image)->width(), 2u);
    EXPECT_EQ((*image)->height(), 2u);
    EXPECT_TRUE(std::ranges::equal((*image)->rgba(), kPixels));
  }
  // The resource-id form shares the stored image.
  EXPECT_EQ(*ipc::decode<JsImage>(json(stored))->into_img(table), *table.get<Image>(stored));
}

TEST(JsImageForms, RefusesOtherJson) {
  // Near misses of the accepted forms: -1 cannot be an id, 256 does not fit in a byte, and one
  // rgba object lacks its height while another has a string for its pixels.
  const std::vector<json> cases{
      json(nullptr), json(true), json(-1), json(1.5), json{1, 256}, json::object(),
      json{{"rgba", {1, 2}}, {"width", 1}}, json{{"rgba", "x"}, {"width", 1}, {"height", 1}},
  };
  for (const auto& form : cases) {
    auto decoded = ipc::decode<JsImage>(form);
    ASSERT_FALSE(decoded) << form;
    // One text covers every mismatch, without saying which form came closest.
    EXPECT_EQ(decoded.error(), kJsImageMismatch) << form;
  }
  const ipc::InvokeBody body(json{{"icon", json::object()}});
  // Read as a command argument, the same mismatch is prefixed with the names of the argument and
  // the command.
  auto arg = ipc::CommandArgs("set_icon", body, "window").get<JsImage>("icon");
  ASSERT_FALSE(arg);
  EXPECT_EQ(arg.error().message(),
            "invalid args `icon` for command `set_icon`: data did not match any variant of untagged enum JsImage");
}

TEST(ImageValue, BorrowedAndOwned) {
  // The borrowed image points at this very array, as the data() check shows, so the array must
  // outlive it; static storage ensures that.
  static const std::uint8_t kStatic[] = {9, 9, 9, 9};
  const Image borrowed = Image::borrowed(kStatic, 1, 1);
  EXPECT_FALSE(borrowed.is_owned());
  EXPECT_EQ(borrowed.rgba().data(), kStatic);
  // The owned image has its own buffer: a different address with equal contents.
  const Image owned = borrowed.to_owned();
  EXPECT_TRUE(owned.is_owned());
  EXPECT_NE(owned.rgba().data(), kStatic);
  EXPECT_TRUE(std::ranges::equal(owned.rgba(), borrowed.rgba()));
}

// Pixel data becomes a window icon only when it is exactly width x height RGBA pixels the
// native buffer can hold; a product that wraps around must not make an empty buffer pass.
TEST(IconRule, AcceptsExactRgbaOnly) {
  // Besides the 64-bit wrap, the 0x40000000 x 1 row covers the 32-bit one: times 4 it is 2^32,
  // which would wrap to 0 and match the 0 bytes given. The last row shows that a side of exactly
  // kMaxIconSide is still accepted.
  struct Case {
    std::size_t bytes;
    std::uint32_t width, height;
    const char* cause;  // nullptr: accepted
  } cases[] = {
      {16, 2, 2, nullptr},
      {4096, 32, 32, nullptr},
      {4, 1, 1, nullptr},
      {15, 2, 2, "15 bytes of pixel data do not make a 2x2 RGBA image (16 bytes)"},
      {20, 2, 2, "20 bytes of pixel data do not make a 2x2 RGBA image (16 bytes)"},
      {0, 0, 0, "a 0x0 icon has no pixels"},
      {0, 0, 5, "a 0x5 icon has no pixels"},
      // 2^31 x 2^31 x 4 is 2^64: a 64-bit product wraps to 0.
      {0, 0x80000000u, 0x80000000u, "a 2147483648x2147483648 icon is too large"},
      {0, 0x40000000u, 1, "a 1073741824x1 icon is too large"},
      {std::size_t{kMaxIconSide} * 4, kMaxIconSide, 1, nullptr},
  };
  for (const auto& c : cases) {
    auto checked = check_icon(c.bytes, c.width, c.height);
    if (c.cause == nullptr) {
      EXPECT_TRUE(checked) << c.width << "x" << c.height << ": " << checked.error();
    } else {
      ASSERT_FALSE(checked) << c.width << "x" << c.height;
      EXPECT_EQ(checked.error(), c.cause);
    }
  }
  // The overload taking an Icon counts the bytes itself: 12 are there, while 2 x 2 x 4 needs 16.
  const runtime::Icon icon{std::vector<std::uint8_t>(12), 2, 2};
  auto checked = check_icon(icon);
  ASSERT_FALSE(checked);
  // check_icon gives only the cause; the "invalid icon: " prefix comes from the error kind.
  EXPECT_EQ(Error::of(ErrorKind::InvalidIcon, checked.error()).message(),
            "invalid icon: 12 bytes of pixel data do not make a 2x2 RGBA image (16 bytes)");
}

}  // namespace
}  // namespace kestu
