#pragma once
// Reading permission manifests and capabilities from their JSON files.
//
// Manifest file: {"plugin": "core:window", "commands": ["title", ...],
//   "permissions": [{"identifier", "commands": {"allow", "deny"}, "scope": {"allow", "deny"}}],
//   "sets": [{"identifier", "permissions": [...]}], "default": ["allow-title", ...]}
// Every listed command gets its "allow-" and "deny-" permission without being spelled out.
//
// Capability file: {"identifier", "local": true, "remote": {"urls": [...]},
//   "windows": [...], "webviews": [...], "permissions": ["core:default",
//   {"identifier": "opener:allow-open-url", "allow": [...], "deny": [...]}]}
#include <string>
#include <string_view>

#include "kestu/acl/manifest.hpp"

namespace kestu::acl {

struct ManifestFile {
  std::string plugin;  // the plugin key, e.g. "core:window" or "opener"
  Manifest manifest;
};

// Both fail with ErrorKind::Json naming what is wrong.
[[nodiscard]] Result<ManifestFile> parse_manifest(std::string_view json_text);
[[nodiscard]] Result<Capability> parse_capability(std::string_view json_text);

}  // namespace kestu::acl
