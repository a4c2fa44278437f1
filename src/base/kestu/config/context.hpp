#pragma once
// Everything that makes this application itself, fixed when the program was built.
#include <memory>
#include <string>
#include <vector>

#include "kestu/config/config.hpp"
#include "kestu/config/package_info.hpp"
#include "kestu/desktop/types.hpp"
#include "kestu/scripts/script_text.hpp"

namespace kestu {

class EmbeddedAssets;
class RuntimeAuthority;

struct Context {
  Config config;
  std::shared_ptr<const EmbeddedAssets> assets;
  // 32 x 32 RGBA, carried in the program's read-only data.
  std::optional<runtime::Icon> default_window_icon;
  PackageInfo package_info;
  std::shared_ptr<RuntimeAuthority> runtime_authority;
  // Injected into every page when the global API option is on, before the registered plugins'
  // own global API scripts (plugins::global_api_scripts() is the framework's).
  std::vector<ScriptText> global_api_scripts;
};

}  // namespace kestu
