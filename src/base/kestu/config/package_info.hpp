#pragma once
// What the application says about itself: its name, version and authorship.
#include <string>

#include "kestu/util/error.hpp"
#include "kestu/util/semver.hpp"

namespace kestu {

struct PackageInfo {
  std::string name;
  util::SemVer version;
  std::string authors;
  std::string description;
  // The name of the package the program was built from.
  std::string package_name;

  bool operator==(const PackageInfo&) const = default;
};

// Fails when the version text is not a semantic version; the application cannot start then.
[[nodiscard]] util::Result<PackageInfo> make_package_info(std::string name, std::string_view version,
                                                          std::string authors, std::string description,
                                                          std::string package_name);

}  // namespace kestu
