#include "kestu/plugins/event/scripts.hpp"

#include "kestu/scripts/template.hpp"

namespace kestu::plugins::event::scripts {

kestu::scripts::Rendered render_internals() {
  kestu::scripts::TemplateValues values;
  values.json("listeners_object_name", kestu::scripts::kListenersObjectName);
  return kestu::scripts::render(internals, values);
}

}  // namespace kestu::plugins::event::scripts
