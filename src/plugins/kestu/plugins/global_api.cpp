#include "kestu/plugins/global_api.hpp"

#include <string_view>

namespace kestu::plugins {

namespace embedded {
// Defined by the source generated from global_api.txt.
extern const std::string_view global_api_bundle;
}  // namespace embedded

std::vector<ScriptText> global_api_scripts() {
  static const std::vector<ScriptText> scripts{ScriptText(embedded::global_api_bundle)};
  return scripts;
}

}  // namespace kestu::plugins
