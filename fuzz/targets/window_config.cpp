// layer: core. Window configuration as JSON text: the text reader and the value reader agree
// (the text reader refuses more: keys given twice), and a configuration written as JSON
// reads back as itself.
#include "kestu/config/window_config.hpp"
#include "target.hpp"

KESTU_FUZZ_TARGET(window_config) {
  using kestu::fuzz::require;
  const std::string_view text = kestu::fuzz::text(data);
  auto from_text = kestu::parse_window_config_text(text);
  const nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (!from_text) {
    require(!from_text.error().empty(), "a refusal says why");
    return;
  }
  require(!value.is_discarded(), "text the reader accepts is JSON");
  auto from_value = kestu::parse_window_config(value);
  require(from_value.has_value(), "the value reader accepts what the text reader accepts");
  require(*from_value == *from_text, "both readers read the same configuration");
  auto again = kestu::parse_window_config(kestu::window_config_to_json(*from_text));
  require(again.has_value(), "a written configuration parses");
  require(*again == *from_text, "a written configuration reads back as itself");
}
