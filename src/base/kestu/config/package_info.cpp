#include "kestu/config/package_info.hpp"

namespace kestu {

util::Result<PackageInfo> make_package_info(std::string name, std::string_view version, std::string authors,
                                            std::string description, std::string package_name) {
  auto parsed = util::parse_semver(version);
  if (!parsed) return std::unexpected(std::move(parsed.error()));
  return PackageInfo{std::move(name), std::move(*parsed), std::move(authors), std::move(description),
                     std::move(package_name)};
}

}  // namespace kestu
