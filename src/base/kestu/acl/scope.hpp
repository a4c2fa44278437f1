#pragma once
// The scope arguments of commands: CommandScope<T> gathers the scopes of the grants that
// allowed this call, GlobalScope<T> the scope that applies to every command of a plugin.
// Both are built under the authority lock (the caller holds it) and share decoded entries.
#include <optional>
#include <string_view>
#include <vector>

#include "kestu/acl/authority.hpp"

namespace kestu {

template <class T>
class CommandScope {
 public:
  // access: the grants that allowed the call (absent when no check applied). Entries
  // without a scope id contribute nothing; the lists are concatenated in entry order.
  template <class Decode>
  static Result<CommandScope> from_command(RuntimeAuthority& authority,
                                           const std::optional<std::vector<ResolvedCommand>>& access, Decode&& decode) {
    CommandScope out;
    if (!access) return out;
    std::vector<ScopeValue<T>> parts;
    for (const ResolvedCommand& entry : *access) {
      if (!entry.scope_id) continue;
      auto value = authority.scope_manager().template command_scope<T>(*entry.scope_id, decode);
      if (!value) return std::unexpected(std::move(value.error()));
      parts.push_back(std::move(*value));
    }
    if (parts.size() == 1) {
      out.value_ = std::move(parts.front());
    } else if (!parts.empty()) {
      auto allow = std::make_shared<ScopeList<T>>();
      auto deny = std::make_shared<ScopeList<T>>();
      for (const ScopeValue<T>& part : parts) {
        allow->insert(allow->end(), part.allow->begin(), part.allow->end());
        deny->insert(deny->end(), part.deny->begin(), part.deny->end());
      }
      out.value_ = ScopeValue<T>{std::move(allow), std::move(deny)};
    }
    return out;
  }

  // The decoded entries that allow and deny, in the order of the grants; empty when none applied.
  [[nodiscard]] const ScopeList<T>& allows() const { return *value_.allow; }
  [[nodiscard]] const ScopeList<T>& denies() const { return *value_.deny; }

 private:
  ScopeValue<T> value_;
};

template <class T>
class GlobalScope {
 public:
  // plugin: the calling plugin's name, or empty for an application command.
  template <class Decode>
  static Result<GlobalScope> from_command(RuntimeAuthority& authority, std::string_view plugin, Decode&& decode) {
    const std::string_view key = plugin.empty() ? kAppAclKey : plugin;
    auto value = authority.scope_manager().template global_scope<T>(key, decode);
    if (!value) return std::unexpected(std::move(value.error()));
    GlobalScope out;
    out.value_ = std::move(*value);
    return out;
  }

  // The decoded entries of the plugin's global scope; empty when it has none.
  [[nodiscard]] const ScopeList<T>& allows() const { return *value_.allow; }
  [[nodiscard]] const ScopeList<T>& denies() const { return *value_.deny; }

 private:
  ScopeValue<T> value_;
};

}  // namespace kestu
