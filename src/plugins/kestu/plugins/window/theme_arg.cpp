/*
 * Decodes a theme argument with the window configuration's decoder, passing its error on and
 * converting kestu::Theme to the runtime's Theme.
 */
#include "kestu/plugins/window/theme_arg.hpp"

#include "kestu/config/window_options.hpp"

namespace kestu::runtime {

ipc::Decoded<Theme> decode_json(const nlohmann::json& value, ipc::DecodeTag<Theme>) {
  auto theme = decode_theme(value);
  if (!theme) return std::unexpected(std::move(theme.error()));
  return *theme == kestu::Theme::Dark ? Theme::Dark : Theme::Light;
}

}  // namespace kestu::runtime
