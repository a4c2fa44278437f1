/*
 * Turns a path into valid text with a leading slash; an empty path becomes "/".
 */
#include "kestu/assets/asset_key.hpp"

#include "kestu/util/utf8.hpp"

namespace kestu {

AssetKey::AssetKey(std::string_view path) : text_(util::utf8::lossy(path)) {
  if (!text_.starts_with('/')) text_.insert(text_.begin(), '/');
}

}  // namespace kestu
