#pragma once
// The application configuration, compiled into the program. Nothing of it is read from a
// file at run time.
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "kestu/assets/csp.hpp"

#include "kestu/config/window_config.hpp"

namespace kestu {

// A content security policy (one policy text, or sources by directive name) is the asset
// store's Csp, so the configured policy reaches asset responses unconverted.

// Turns off the framework's changes to asset CSPs: all of them (true), none (false), or
// those of the directives listed.
using DisabledCspModification = std::variant<bool, std::vector<std::string>>;

struct AssetProtocolConfig {
  bool enable = false;
  // Glob patterns of the files the protocol may serve.
  std::vector<std::string> scope;
  bool operator==(const AssetProtocolConfig&) const = default;
};

// Brownfield pages talk to the native side directly; isolation puts a frame between them.
enum class Pattern : std::uint8_t { Brownfield, Isolation };

struct SecurityConfig {
  std::optional<Csp> csp;
  std::optional<Csp> dev_csp;
  bool freeze_prototype = false;
  DisabledCspModification dangerous_disable_asset_csp_modification = false;
  AssetProtocolConfig asset_protocol;
  Pattern pattern = Pattern::Brownfield;
  // Resolved when the program was built; they reach the program as the runtime authority.
  std::vector<nlohmann::json> capabilities;
  // Extra HTTP headers for asset responses.
  std::optional<std::map<std::string, std::string>> headers;
  bool operator==(const SecurityConfig&) const = default;
};

struct AppConfig {
  std::vector<WindowConfig> windows;
  SecurityConfig security;
  std::optional<nlohmann::json> tray_icon;
  // Inject the global API scripts (`window.__KESTU__`) into every page.
  bool with_global_api = false;
  // Register the GTK application under the configuration's identifier.
  bool enable_gtk_app_id = false;
  bool operator==(const AppConfig&) const = default;
};

// Only tooling reads these; they are kept so that the record says what was built.
struct BuildConfig {
  std::optional<std::string> frontend_dist;
  std::optional<std::string> dev_url;
  bool operator==(const BuildConfig&) const = default;
};

struct BundleConfig {
  std::vector<std::string> icon;
  bool operator==(const BundleConfig&) const = default;
};

struct Config {
  std::optional<std::string> product_name;
  std::optional<std::string> main_binary_name;
  std::optional<std::string> version;
  // Reverse-domain form, e.g. "com.example.app".
  std::string identifier;
  AppConfig app;
  BuildConfig build;
  BundleConfig bundle;
  std::map<std::string, nlohmann::json> plugins;

  // The configuration of the plugin of that name; JSON null when it has none.
  [[nodiscard]] nlohmann::json plugin_config(const std::string& plugin) const;

  bool operator==(const Config&) const = default;
};

}  // namespace kestu
