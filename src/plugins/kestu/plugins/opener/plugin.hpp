#pragma once
// The opener plugin: open_url, open_path and reveal_item_in_dir, each checked against the
// scopes of the access table and run as a task, the link-click script for its pages and its
// members of the global API, window.__KESTU__.opener.
#include <memory>
#include <optional>
#include <string>

#include "kestu/plugin/plugin.hpp"
#include "kestu/plugins/opener/error.hpp"

namespace kestu::opener {

// The plugin's configuration section and the managed state made from it.
struct Opener {
  // Whether "*" and "?" of path entries skip a leading "." of a file name; unset means true.
  std::optional<bool> require_literal_leading_dot;
};

struct PluginOptions {
  // Installs the link-click script into every page.
  bool open_js_links_on_click = true;
};

[[nodiscard]] std::unique_ptr<Plugin> plugin(PluginOptions options = {});

// For application code: opens `url` with the default handler when the opener's global scope
// allows it (the grants of a command do not apply: no page asked). Blocks until the handler
// has started; call it from a worker.
[[nodiscard]] Result<> open_url_in_global_scope(const AppHandle& app, const std::string& url);

}  // namespace kestu::opener
