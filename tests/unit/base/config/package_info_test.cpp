/*
 * Requires all three version numbers and no prefix, so 0.1 and v0.1.0 are both refused.
 */
#include <gtest/gtest.h>

#include "kestu/config/package_info.hpp"

namespace {

TEST(PackageInfo, VersionThatIsNotSemanticFails) {
  EXPECT_FALSE(kestu::make_package_info("n", "0.1", "a", "d", "p").has_value());
  EXPECT_FALSE(kestu::make_package_info("n", "v0.1.0", "a", "d", "p").has_value());
}

}  // namespace
