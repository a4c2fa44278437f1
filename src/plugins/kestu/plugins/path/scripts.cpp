/*
 * Fills the separators.js template with this system's path separator and list delimiter as JSON
 * values; the caller checks the result.
 */
#include "kestu/plugins/path/scripts.hpp"

#include "kestu/scripts/template.hpp"

namespace kestu::plugins::path::scripts {

kestu::scripts::Rendered render_separators() {
  kestu::scripts::TemplateValues values;
  values.json("sep", kestu::scripts::kPathSeparator).json("delimiter", kestu::scripts::kPathDelimiter);
  return kestu::scripts::render(separators, values);
}

}  // namespace kestu::plugins::path::scripts
