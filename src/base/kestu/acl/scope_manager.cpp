/*
 * Takes ownership of the resolved scope tables and prepares an empty decode cache for each command
 * scope id.
 */
#include "kestu/acl/scope_manager.hpp"

namespace kestu {

ScopeManager::ScopeManager(std::map<std::uint64_t, ResolvedScope> command_scopes,
                           std::map<std::string, ResolvedScope> global_scopes)
    : command_scopes_(std::move(command_scopes)) {
  // The member map has a transparent comparator and so another type; entries are moved singly.
  for (auto& [key, scope] : global_scopes) global_scopes_.emplace(key, std::move(scope));
  for (const auto& entry : command_scopes_) command_cache_.emplace(entry.first, TypeStore{});
}

}  // namespace kestu
