/*
 * Pins the values the application is built with, so that a changed title, identifier or window
 * size shows up as a failed check. Each config test calls make_config for an object of its own, so
 * the plugin entry one of them adds does not reach the others. The package info arrives as a
 * result that may hold an error instead, and is checked before it is read.
 */
#include <gtest/gtest.h>

// The application's own values, from its source compiled into this test program.
#include "tovra/config.hpp"

namespace {

TEST(TovraConfig, Values) {
  kestu::Config config = tovra::make_config();
  EXPECT_EQ(config.product_name, "Tovra");
  EXPECT_EQ(config.version, "0.1.0");
  EXPECT_FALSE(config.main_binary_name.has_value());
  EXPECT_EQ(config.identifier, "com.quenfo.tovra");
  EXPECT_TRUE(config.app.with_global_api);
  EXPECT_FALSE(config.app.enable_gtk_app_id);
  EXPECT_FALSE(config.app.tray_icon.has_value());
  EXPECT_FALSE(config.app.security.csp.has_value());
  EXPECT_FALSE(config.app.security.dev_csp.has_value());
  EXPECT_FALSE(config.app.security.freeze_prototype);
  EXPECT_EQ(config.app.security.dangerous_disable_asset_csp_modification, kestu::DisabledCspModification(false));
  EXPECT_FALSE(config.app.security.asset_protocol.enable);
  EXPECT_EQ(config.app.security.pattern, kestu::Pattern::Brownfield);
  EXPECT_TRUE(config.app.security.capabilities.empty());
  EXPECT_EQ(config.build.frontend_dist, "../src");
  EXPECT_EQ(config.bundle.icon.size(), 5u);
  EXPECT_TRUE(config.plugins.empty());
}

TEST(TovraConfig, OneWindowThatIsTheDefaultBut3Fields) {
  kestu::Config config = tovra::make_config();
  ASSERT_EQ(config.app.windows.size(), 1u);
  // Starts from a default WindowConfig and changes three fields, so the comparison as a whole also
  // fails when some other field leaves its default.
  kestu::WindowConfig expected;
  expected.title = "Tovra";
  expected.width = 1200;
  expected.height = 820;
  EXPECT_EQ(config.app.windows[0], expected);
  // The label and the address are defaults here, and comparing with another default object would
  // not notice if those defaults changed.
  EXPECT_EQ(config.app.windows[0].label, "main");
  EXPECT_EQ(config.app.windows[0].url, kestu::WebviewUrl::app("index.html"));
}

TEST(TovraConfig, PluginsReceiveNull) {
  kestu::Config config = tovra::make_config();
  // Asking for a plugin without an entry gives a null value, not an error.
  EXPECT_TRUE(config.plugin_config("opener").is_null());
  config.plugins["opener"] = {{"requireLiteralLeadingDot", true}};
  EXPECT_EQ(config.plugin_config("opener")["requireLiteralLeadingDot"], true);
}

TEST(TovraPackageInfo, Values) {
  auto info = tovra::make_package_info();
  // ASSERT leaves the test on failure, since reading through info without a value is undefined.
  // The message is built only then, when error() is there to read.
  ASSERT_TRUE(info.has_value()) << info.error().message;
  EXPECT_EQ(info->name, "Tovra");
  EXPECT_EQ(info->version.major, 0u);
  EXPECT_EQ(info->version.minor, 1u);
  EXPECT_EQ(info->version.patch, 0u);
  EXPECT_TRUE(info->version.prerelease.empty() && info->version.build.empty());
  EXPECT_EQ(info->authors, "you");
  EXPECT_EQ(info->description, "A Kestu App");
  EXPECT_EQ(info->package_name, "tovra-release");
}

}  // namespace
