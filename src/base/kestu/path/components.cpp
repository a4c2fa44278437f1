/*
 * Cuts a path in one left-to-right scan into views of the caller's text, so the result is valid
 * only while that text lives.
 */
#include "kestu/path/components.hpp"

#include <algorithm>

namespace kestu::path {

std::vector<Component> components(std::string_view path) {
  std::vector<Component> out;
  std::size_t i = 0;
  if (!path.empty() && path.front() == '/') {
    out.push_back({ComponentKind::Root, path.substr(0, 1), 0});
    while (i < path.size() && path[i] == '/') ++i;
  }
  while (i < path.size()) {
    const std::size_t end = std::min(path.find('/', i), path.size());
    const std::string_view part = path.substr(i, end - i);
    if (part == "..") {
      out.push_back({ComponentKind::Parent, part, i});
    } else if (part == ".") {
      if (out.empty()) out.push_back({ComponentKind::Current, part, i});
    } else if (!part.empty()) {
      out.push_back({ComponentKind::Normal, part, i});
    }
    // Steps past the separator; after the last component this is size + 1, which still ends the
    // loop.
    i = end + 1;
  }
  return out;
}

}  // namespace kestu::path
