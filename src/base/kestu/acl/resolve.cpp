/*
 * Resolves capabilities against the manifests into the access table. Each capability yields its
 * contexts, and each of its permission references is expanded through nested sets into single
 * permissions; every command of those is then recorded once per context, as a grant or a refusal.
 * Scope entries go into a numbered scope shared by the permission's records, or into the plugin's
 * global scope when the permission names no command. The first error abandons the whole table.
 */
#include "kestu/acl/resolve.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "kestu/acl/authority.hpp"

namespace kestu::acl {
namespace {

// Points into the manifests given to resolve(), so it must not outlive them.
struct Found {
  std::string plugin_key;
  const Permission* permission;
};

std::unexpected<Error> resolve_error(std::string text) { return fail(ErrorKind::Other, std::move(text)); }

// Splits "core:path:default" into ("core:path", "default"); an unqualified name belongs to
// the given default key.
std::pair<std::string, std::string> split_reference(std::string_view reference, std::string_view default_key) {
  const std::size_t colon = reference.rfind(':');
  if (colon == std::string_view::npos) return {std::string(default_key), std::string(reference)};
  return {std::string(reference.substr(0, colon)), std::string(reference.substr(colon + 1))};
}

class Resolver {
 public:
  explicit Resolver(const std::map<std::string, Manifest>& manifests) : manifests_(manifests) {}

  Result<> expand(const std::string& key, const std::string& name, std::vector<Found>& out) {
    auto manifest = manifests_.find(key);
    if (manifest == manifests_.end()) return resolve_error(fmt::format("unknown plugin `{}` in permission `{}:{}`", key, key, name));
    const Manifest& m = manifest->second;
    // The manifest's default set wins over anything else named `default`, and a single permission
    // wins over a set of the same name.
    if (name == "default" && m.default_permission) return expand_set(key, *m.default_permission, out);
    if (auto p = m.permissions.find(name); p != m.permissions.end()) {
      // A permission reached twice, say directly and through a set, is handed out once until
      // forget_seen() is called.
      if (seen_.insert(key + ":" + name).second) out.push_back({key, &p->second});
      return {};
    }
    if (auto s = m.permission_sets.find(name); s != m.permission_sets.end()) return expand_set(key, s->second, out);
    return resolve_error(fmt::format("unknown permission `{}:{}`", key, name));
  }

  void forget_seen() { seen_.clear(); }

 private:
  Result<> expand_set(const std::string& key, const PermissionSet& set, std::vector<Found>& out) {
    const std::string id = key + ":" + set.identifier;
    // The stack holds only the sets being expanded now, so a set that leads back to itself is
    // caught, while one reached along two separate branches is fine.
    if (std::find(stack_.begin(), stack_.end(), id) != stack_.end()) {
      return resolve_error(fmt::format("permission set `{}` contains itself", id));
    }
    stack_.push_back(id);
    for (const std::string& reference : set.permissions) {
      // An unqualified name inside a set belongs to the plugin that owns the set, not to the
      // application.
      auto [k, n] = split_reference(reference, key);
      if (auto ok = expand(k, n, out); !ok) {
        stack_.pop_back();
        return ok;
      }
    }
    stack_.pop_back();
    return {};
  }

  const std::map<std::string, Manifest>& manifests_;
  std::set<std::string> seen_;
  std::vector<std::string> stack_;
};

// The permission's own entries come first, then those of the capability; an unset list counts as
// empty.
std::vector<AclValue> joined(const std::optional<std::vector<AclValue>>& a, const std::optional<std::vector<AclValue>>& b) {
  std::vector<AclValue> out = a.value_or(std::vector<AclValue>{});
  if (b) out.insert(out.end(), b->begin(), b->end());
  return out;
}

// Uses the pattern's text, so a URL listed twice in one capability counts as one context when
// unscoped grants are merged.
std::string context_id(const ExecutionContext& c) { return c.is_local() ? "local" : "remote:" + c.remote_url()->text(); }

}  // namespace

// Drops the five characters of "core:", so "core:path" gives "path", while "opener" stays as it
// is.
std::string plugin_name(std::string_view plugin_key) {
  if (plugin_key.starts_with("core:")) plugin_key.remove_prefix(5);
  return std::string(plugin_key);
}

Result<ResolvedTable> resolve(const std::map<std::string, Manifest>& manifests, const std::vector<Capability>& capabilities) {
  ResolvedTable table;
  table.has_app_manifest = manifests.contains(std::string(kAppAclKey));
  std::uint64_t next_scope_id = 1;
  // (command key, capability, context) of grants without scope, so that two permissions
  // of one capability naming the same command give one entry.
  std::set<std::tuple<std::string, std::size_t, std::string, bool>> granted;

  for (std::size_t ci = 0; ci < capabilities.size(); ++ci) {
    const Capability& cap = capabilities[ci];
    // With `local` false and no remote URLs this stays empty, and the capability's commands add no
    // records.
    std::vector<ExecutionContext> contexts;
    if (cap.local) contexts.push_back(ExecutionContext::local());
    for (const std::string& url : cap.remote_urls) {
      auto pattern = RemoteUrlPattern::parse(url);
      if (!pattern) return std::unexpected(pattern.error());
      contexts.push_back(ExecutionContext::remote(std::move(*pattern)));
    }
    // A new resolver for each capability: the same permission in another capability must be
    // expanded again, since its windows and contexts may differ.
    Resolver resolver(manifests);
    for (const CapabilityPermission& entry : cap.permissions) {
      // Tests presence, not content, so an empty `allow` list also counts as extra scope here.
      const bool has_extra_scope = entry.scopes.allow || entry.scopes.deny;
      // A grant with its own scope entries is never merged into an earlier one.
      if (has_extra_scope) resolver.forget_seen();
      auto [key, name] = split_reference(entry.identifier, kAppAclKey);
      std::vector<Found> found;
      if (auto ok = resolver.expand(key, name, found); !ok) return std::unexpected(ok.error());
      for (const Found& f : found) {
        const Permission& p = *f.permission;
        std::vector<AclValue> allow_scope = joined(p.scopes.allow, entry.scopes.allow);
        std::vector<AclValue> deny_scope = joined(p.scopes.deny, entry.scopes.deny);
        const bool has_commands = !p.commands.allow.empty() || !p.commands.deny.empty();
        std::optional<std::uint64_t> scope_id;
        if (!allow_scope.empty() || !deny_scope.empty()) {
          if (has_commands) {
            // One id serves all records of this permission: two allowed commands in a local and
            // one remote context give four records with the same id.
            scope_id = next_scope_id++;
            table.command_scopes[*scope_id] = {std::move(allow_scope), std::move(deny_scope)};
          } else {
            ResolvedScope& global = table.global_scopes[plugin_name(f.plugin_key)];
            global.allow.insert(global.allow.end(), allow_scope.begin(), allow_scope.end());
            global.deny.insert(global.deny.end(), deny_scope.begin(), deny_scope.end());
          }
        }
        auto add = [&](auto& map, const std::string& command, bool deny) -> Result<> {
          const std::string k = command_key(f.plugin_key, command);
          for (const ExecutionContext& context : contexts) {
            // Only unscoped records are merged. A scoped one skips the set and is always added,
            // because its id leads to its own entries. The deny flag keeps a grant and a refusal
            // of the same command apart, so neither hides the other.
            if (!scope_id && !granted.emplace(k, ci, context_id(context), deny).second) continue;
            auto rc = ResolvedCommand::make(context, cap.windows, cap.webviews, scope_id);
            if (!rc) return std::unexpected(rc.error());
            map[k].push_back(std::move(*rc));
          }
          return {};
        };
        for (const std::string& c : p.commands.allow) {
          if (auto ok = add(table.allowed_commands, c, false); !ok) return std::unexpected(ok.error());
        }
        for (const std::string& c : p.commands.deny) {
          if (auto ok = add(table.denied_commands, c, true); !ok) return std::unexpected(ok.error());
        }
      }
    }
  }
  return table;
}

}  // namespace kestu::acl
