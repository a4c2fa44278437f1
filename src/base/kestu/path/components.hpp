#pragma once
// A path text split into its components, the way the path functions read it: a leading "/"
// is the root, repeated separators count as one, a "." is kept only as the first component
// of a relative path, and trailing separators add nothing.
#include <cstddef>
#include <string_view>
#include <vector>

namespace kestu::path {

enum class ComponentKind { Root, Current, Parent, Normal };

struct Component {
  ComponentKind kind;
  std::string_view text;  // "/" for the root
  std::size_t offset;     // where the component starts in the path
};

// Repeated separators and "." after the first component are dropped; ".." is kept as Parent, not resolved.
[[nodiscard]] std::vector<Component> components(std::string_view path);

}  // namespace kestu::path
