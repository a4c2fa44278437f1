/*
 * Builds the allow and deny permission names of a command by prefixing it and turning its
 * underscores into hyphens.
 */
#include "kestu/acl/manifest.hpp"

#include <algorithm>

namespace kestu::acl {
namespace {

std::string kebab(std::string_view prefix, std::string_view command) {
  std::string out(prefix);
  out += command;
  // Starts past the prefix, so only the command's characters change.
  std::replace(out.begin() + static_cast<std::ptrdiff_t>(prefix.size()), out.end(), '_', '-');
  return out;
}

}  // namespace

std::string allow_permission_name(std::string_view command) { return kebab("allow-", command); }
std::string deny_permission_name(std::string_view command) { return kebab("deny-", command); }

}  // namespace kestu::acl
