/*
 * Renders the embedded drag script with the operating system's name put in as a JSON value named
 * os_name.
 */
#include "kestu/plugins/window/scripts.hpp"

#include "kestu/scripts/template.hpp"

namespace kestu::plugins::window::scripts {

kestu::scripts::Rendered render_drag_region() {
  kestu::scripts::TemplateValues values;
  values.json("os_name", kestu::scripts::kOsName);
  return kestu::scripts::render(drag_region, values);
}

}  // namespace kestu::plugins::window::scripts
