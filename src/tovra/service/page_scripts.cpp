/*
 * Renders the scripts for the service's page from embedded templates. Each function fills a fresh
 * set of values and renders one template with it, so nothing is shared between calls. The names
 * given to json are the keys the values are stored under, so they have to change together with the
 * templates.
 */
#include "tovra/service/page_scripts.hpp"

#include "kestu/scripts/template.hpp"

namespace tovra::service {

namespace embedded {
// Defined by the source generated from scripts.txt.
extern const std::string_view service_drop;
// Without extern, a const at namespace scope would be local to this source file and would not link
// to the generated definition.
extern const std::string_view service_notifications;
extern const std::string_view service_calls;
extern const std::string_view service_calls_relay;
}  // namespace embedded

kestu::scripts::Rendered render_drop_script(std::string_view origin, std::string_view handler) {
  kestu::scripts::TemplateValues values;
  values.json("origin", origin).json("handler", handler);
  return kestu::scripts::render(embedded::service_drop, values);
}

kestu::scripts::Rendered render_notifications_script(std::string_view origin) {
  kestu::scripts::TemplateValues values;
  values.json("origin", origin);
  return kestu::scripts::render(embedded::service_notifications, values);
}

kestu::scripts::Rendered render_calls_script(std::string_view origin, std::string_view event) {
  kestu::scripts::TemplateValues values;
  values.json("origin", origin).json("event", event);
  return kestu::scripts::render(embedded::service_calls, values);
}

kestu::scripts::Rendered render_calls_relay_script(std::string_view origin, std::string_view event,
                                                   std::string_view handler) {
  kestu::scripts::TemplateValues values;
  values.json("origin", origin).json("event", event).json("handler", handler);
  return kestu::scripts::render(embedded::service_calls_relay, values);
}

}  // namespace tovra::service
