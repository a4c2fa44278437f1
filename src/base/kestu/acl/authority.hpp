#pragma once
// The runtime authority: the resolved access table of the application, fixed for the
// whole run, which answers whether a call may run and under which grants.
//
// Not synchronised: the application manager keeps it behind one lock; resolve_access,
// the manifest flag and scope decoding are all meant to run under that lock.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestu/acl/manifest.hpp"
#include "kestu/acl/model.hpp"
#include "kestu/acl/scope_manager.hpp"

namespace kestu {

class RuntimeAuthority {
 public:
  // Built once, from the table the build-time generator resolved; it does not change afterwards.
  RuntimeAuthority(std::map<std::string, acl::Manifest> manifests, ResolvedTable table);

  // The grants that let this caller run the command, in table order, or nothing when a
  // matching refusal exists or no grant covers the caller.
  [[nodiscard]] std::optional<std::vector<ResolvedCommand>> resolve_access(std::string_view command_key,
                                                                           std::string_view window_label,
                                                                           std::string_view webview_label,
                                                                           const CallerOrigin& origin) const;

  // When true, application commands from local pages are checked too.
  [[nodiscard]] bool has_app_manifest() const { return has_app_manifest_; }

  // The manifests by plugin key, carried for inspection; access is decided from the resolved maps.
  [[nodiscard]] const std::map<std::string, acl::Manifest>& manifests() const { return manifests_; }
  using CommandMap = std::map<std::string, std::vector<ResolvedCommand>, std::less<>>;
  // The grants and the refusals by command key, as resolved; for inspection and tests.
  [[nodiscard]] const CommandMap& allowed_commands() const { return allowed_; }
  [[nodiscard]] const CommandMap& denied_commands() const { return denied_; }
  // The scope entries behind the grants; decoding caches, so it needs the authority's lock.
  [[nodiscard]] ScopeManager& scope_manager() { return scopes_; }
  [[nodiscard]] const ScopeManager& scope_manager() const { return scopes_; }

 private:
  std::map<std::string, acl::Manifest> manifests_;
  CommandMap allowed_;
  CommandMap denied_;
  ScopeManager scopes_;
  bool has_app_manifest_;
};

// The answer to a call that the table refuses: "Command {} not allowed by ACL", with the
// full command name as the page sent it.
std::string command_not_allowed_message(std::string_view command);

// "plugin:<plugin>|<command>" for a plugin command, or the bare name for the application
// (plugin empty). Manifest keys "core:<plugin>" name the built-in plugin <plugin>.
std::string command_key(std::string_view plugin_key, std::string_view command);

}  // namespace kestu
