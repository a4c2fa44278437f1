#pragma once
// The key under which a file sits in the embedded store: its path from the frontend root,
// always starting with "/". Only the root is added; "." and ".." segments and repeated
// slashes are kept, so such paths simply match nothing in the store.
#include <string>
#include <string_view>

namespace kestu {

class AssetKey {
 public:
  explicit AssetKey(std::string_view path);

  [[nodiscard]] const std::string& text() const { return text_; }

  friend bool operator==(const AssetKey&, const AssetKey&) = default;

 private:
  std::string text_;
};

}  // namespace kestu
