#pragma once
// The key under which a file sits in the embedded store: its path from the frontend root,
// always starting with "/". Only the root is added; "." and ".." segments and repeated
// slashes are kept, so such paths simply match nothing in the store.
#include <string>
#include <string_view>

namespace kestu {

class AssetKey {
 public:
  // Invalid UTF-8 in the path becomes U+FFFD, so every key is valid text.
  explicit AssetKey(std::string_view path);

  // The key as the store looks it up, always starting with "/".
  [[nodiscard]] const std::string& text() const { return text_; }

  friend bool operator==(const AssetKey&, const AssetKey&) = default;

 private:
  std::string text_;
};

}  // namespace kestu
