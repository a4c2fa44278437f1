/*
 * Decides whether a command may be called from a given origin, window and web view. The
 * constructor splits the resolved table into scopes, allowed entries and denied entries, and
 * resolve_access checks the denied ones first. Keys are looked up exactly as given, so they must
 * be spelled as the table spells them.
 */
#include "kestu/acl/authority.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace kestu {

RuntimeAuthority::RuntimeAuthority(std::map<std::string, acl::Manifest> manifests, ResolvedTable table)
    : manifests_(std::move(manifests)),
      scopes_(std::move(table.command_scopes), std::move(table.global_scopes)),
      has_app_manifest_(table.has_app_manifest) {
  for (auto& [key, entries] : table.allowed_commands) allowed_.emplace(key, std::move(entries));
  for (auto& [key, entries] : table.denied_commands) denied_.emplace(key, std::move(entries));
}

// Success never yields an empty list: an unknown command, a refused origin and a lack of matching
// entries all give nullopt.
std::optional<std::vector<ResolvedCommand>> RuntimeAuthority::resolve_access(std::string_view command_key,
                                                                             std::string_view window_label,
                                                                             std::string_view webview_label,
                                                                             const CallerOrigin& origin) const {
  // A refusal for the caller's origin wins whatever windows it names.
  if (auto denied = denied_.find(command_key); denied != denied_.end()) {
    const bool refused = std::any_of(denied->second.begin(), denied->second.end(),
                                     [&](const ResolvedCommand& c) { return c.context.matches(origin); });
    if (refused) return std::nullopt;
  }
  auto allowed = allowed_.find(command_key);
  if (allowed == allowed_.end()) return std::nullopt;
  std::vector<ResolvedCommand> kept;
  for (const ResolvedCommand& c : allowed->second) {
    // Every matching entry is kept, not just the first, and copied, so the result does not point
    // into the table.
    if (c.context.matches(origin) && c.covers(window_label, webview_label)) kept.push_back(c);
  }
  if (kept.empty()) return std::nullopt;
  return kept;
}

std::string command_not_allowed_message(std::string_view command) {
  return fmt::format("Command {} not allowed by ACL", command);
}

// For example, "core:window" with "close" gives "plugin:window|close", while an empty plugin key
// leaves "close" bare.
std::string command_key(std::string_view plugin_key, std::string_view command) {
  if (plugin_key.empty() || plugin_key == kAppAclKey) return std::string(command);
  std::string_view plugin = plugin_key;
  if (plugin.starts_with("core:")) plugin.remove_prefix(5);
  return fmt::format("plugin:{}|{}", plugin, command);
}

}  // namespace kestu
