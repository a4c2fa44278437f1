#include "kestu/plugins/command_plugin.hpp"
#include "kestu/plugins/core_commands.hpp"
#include "kestu/dispatch/command.hpp"
#include "kestu/event/commands.hpp"
#include "kestu/manager/webview_endpoints.hpp"
#include "kestu/plugins/event/scripts.hpp"
#include "kestu/util/log.hpp"

namespace kestu::commands {

std::unique_ptr<Plugin> event_plugin() {
  CommandSet set;
  set.add(command("listen")
              .arg<EventName>("event")
              .arg<EventTarget>("target")
              .arg<std::uint32_t>("handler")
              .async([](const InvokeMessage& m, EventName event, EventTarget target, std::uint32_t handler) {
                return event_plugin::listen(m.app.manager().listeners, page_endpoint(m.webview, m.page), m.caller_page(),
                                            event, target, handler);
              }));
  set.add(command("unlisten")
              .arg<EventName>("event")
              .arg<EventId>("eventId")
              .async([](const InvokeMessage& m, EventName event, EventId id) {
                return event_plugin::unlisten(m.app.manager().listeners, event, id);
              }));
  set.add(command("emit")
              .arg<EventName>("event")
              .arg<std::optional<nlohmann::json>>("payload")
              .async([](const InvokeMessage& m, EventName event, std::optional<nlohmann::json> payload) {
                return event_plugin::emit(m.app.manager().listeners, event, payload);
              }));
  set.add(command("emit_to")
              .arg<EventTarget>("target")
              .arg<EventName>("event")
              .arg<std::optional<nlohmann::json>>("payload")
              .async([](const InvokeMessage& m, EventTarget target, EventName event, std::optional<nlohmann::json> payload) {
                return event_plugin::emit_to(m.app.manager().listeners, target, event, payload);
              }));
  auto script = plugins::event::scripts::render_internals();
  if (!script) util::fatal(util::kInternalFailure);
  return command_plugin(std::string(event_plugin::kPluginName), std::move(set), std::move(*script));
}

}  // namespace kestu::commands
