#pragma once
// The sources of the access table: the plugins' permission manifests and the
// application's capabilities. The runtime only carries manifests along; the build-time
// generator reads both and resolves them into a ResolvedTable.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "kestu/acl/model.hpp"

namespace kestu::acl {

struct Commands {
  std::vector<std::string> allow;
  std::vector<std::string> deny;
};

struct Scopes {
  std::optional<std::vector<AclValue>> allow;
  std::optional<std::vector<AclValue>> deny;
};

struct Permission {
  std::string identifier;
  Commands commands;
  Scopes scopes;
};

struct PermissionSet {
  std::string identifier;
  // Local names ("allow-open-url") or qualified ones ("core:path:default").
  std::vector<std::string> permissions;
};

struct Manifest {
  std::optional<PermissionSet> default_permission;
  std::map<std::string, Permission> permissions;
  std::map<std::string, PermissionSet> permission_sets;
};

// One grant of the application: a list of permissions for some windows or web views,
// for local pages and/or remote pages matching URL patterns.
struct CapabilityPermission {
  std::string identifier;  // qualified: "<plugin key>:<name>"
  Scopes scopes;           // extra scope entries for this grant only
};

struct Capability {
  std::string identifier;
  bool local = true;
  std::vector<std::string> remote_urls;
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
  std::vector<CapabilityPermission> permissions;
};

// The permission names a command gets: "allow-set-title" and "deny-set-title" for set_title.
std::string allow_permission_name(std::string_view command);
std::string deny_permission_name(std::string_view command);

}  // namespace kestu::acl
