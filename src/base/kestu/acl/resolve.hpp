#pragma once
// Resolution of capabilities against permission manifests into the access table. The
// build-time generator runs it; the program only ever sees its result.
//
// Rules:
// - A capability grants, to its windows and web views, for local pages when `local` is set
//   and for each remote URL pattern, every command its permissions allow (and refuses every
//   command they deny). Permission sets expand recursively; names inside a set are local
//   to its manifest unless qualified ("core:path:default").
// - Scope entries of a permission that names commands become a command scope (one new scope
//   id, attached to those grants); scope entries of a permission without commands join the
//   plugin's global scope, keyed by plugin name ("opener", "window" for "core:window").
// - A permission reached twice within one capability counts once.
#include <map>
#include <string>
#include <vector>

#include "kestu/acl/manifest.hpp"

namespace kestu::acl {

// Fails with ErrorKind::Other for an unknown permission or plugin, or a set that contains
// itself; with GlobPattern or InvalidUrl for bad window, web-view or remote patterns.
[[nodiscard]] Result<ResolvedTable> resolve(const std::map<std::string, Manifest>& manifests,
                                            const std::vector<Capability>& capabilities);

// "opener" stays "opener"; "core:window" becomes "window".
std::string plugin_name(std::string_view plugin_key);

}  // namespace kestu::acl
