#include "kestu/plugins/command_plugin.hpp"
#include "kestu/plugins/core_commands.hpp"
#include "kestu/dispatch/command.hpp"
#include "kestu/image/commands.hpp"
#include "kestu/util/log.hpp"

namespace kestu::commands {

std::unique_ptr<Plugin> image_plugin() {
  CommandSet set;
  set.add(command("new")
              .arg<std::vector<std::uint8_t>>("rgba")
              .arg<std::uint32_t>("width")
              .arg<std::uint32_t>("height")
              .sync([](const InvokeMessage& m, std::vector<std::uint8_t> rgba, std::uint32_t w, std::uint32_t h) {
                return image_plugin::new_image(m.webview.resources(), std::move(rgba), w, h);
              }));
  set.add(command("from_bytes").arg<std::vector<std::uint8_t>>("bytes").sync([](std::vector<std::uint8_t> bytes) {
    return image_plugin::from_bytes(bytes);
  }));
  set.add(command("from_path").arg<std::string>("path").sync([](std::string path) {
    return image_plugin::from_path(path);
  }));
  set.add(command("rgba").arg<ResourceId>("rid").sync([](const InvokeMessage& m, ResourceId rid) {
    return image_plugin::rgba(m.webview.resources(), rid);
  }));
  set.add(command("size").arg<ResourceId>("rid").sync([](const InvokeMessage& m, ResourceId rid) -> Result<nlohmann::json> {
    auto size = image_plugin::size(m.webview.resources(), rid);
    if (!size) return std::unexpected(size.error());
    return image_plugin::to_json(*size);
  }));
  return command_plugin(std::string(image_plugin::kPluginName), std::move(set));
}

std::unique_ptr<Plugin> resources_plugin() {
  CommandSet set;
  set.add(command("close").arg<ResourceId>("rid").sync([](const InvokeMessage& m, ResourceId rid) -> Result<> {
    auto window = m.app.get_window(m.webview.window_label());
    ResourceTable none;
    return resources_plugin::close(m.webview.resources(), window ? window->resources() : none,
                                   *m.app.manager().resources, rid);
  }));
  return command_plugin(std::string(resources_plugin::kPluginName), std::move(set));
}

}  // namespace kestu::commands
