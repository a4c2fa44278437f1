#pragma once
// Scope entries of the access table and their decoded forms. A plugin's entry type T is
// built from one scope value by a decoder the caller supplies (it usually captures the
// application handle); each decoded scope is built once and then shared.
//
// Not synchronised: the authority that owns the manager sits behind one lock, and
// decoding runs under it so that two calls never decode the same scope at once.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "kestu/acl/model.hpp"

namespace kestu {

template <class T>
using ScopeList = std::vector<std::shared_ptr<const T>>;

template <class T>
struct ScopeValue {
  std::shared_ptr<const ScopeList<T>> allow = std::make_shared<const ScopeList<T>>();
  std::shared_ptr<const ScopeList<T>> deny = std::make_shared<const ScopeList<T>>();
};

class ScopeManager {
 public:
  // The scope entries of the resolved table, as yet undecoded.
  ScopeManager(std::map<std::uint64_t, ResolvedScope> command_scopes, std::map<std::string, ResolvedScope> global_scopes);

  // Decode: Result<T>(const AclValue&). The first decoding error is returned and nothing
  // is cached, so a later call decodes again.
  template <class T, class Decode>
  Result<ScopeValue<T>> command_scope(std::uint64_t scope_id, Decode&& decode);

  // The global scope of a plugin (or kAppAclKey); a key without scope decodes to empty lists.
  template <class T, class Decode>
  Result<ScopeValue<T>> global_scope(std::string_view key, Decode&& decode);

  // The undecoded entries, by scope id and by plugin key; for inspection and the generated table.
  [[nodiscard]] const std::map<std::uint64_t, ResolvedScope>& command_scopes() const { return command_scopes_; }
  [[nodiscard]] const std::map<std::string, ResolvedScope, std::less<>>& global_scopes() const { return global_scopes_; }

 private:
  // One decoded ScopeValue<T> per entry type.
  using TypeStore = std::map<std::type_index, std::shared_ptr<const void>>;

  template <class T, class Decode>
  static Result<ScopeValue<T>> cached_or_decoded(TypeStore& store, const ResolvedScope* scope, Decode& decode);

  std::map<std::uint64_t, ResolvedScope> command_scopes_;
  std::map<std::string, ResolvedScope, std::less<>> global_scopes_;
  std::map<std::uint64_t, TypeStore> command_cache_;
  // Keyed by plugin as well as by type: two plugins that share an entry type still see
  // only their own global scope.
  std::map<std::string, TypeStore, std::less<>> global_cache_;
};

template <class T, class Decode>
Result<ScopeValue<T>> ScopeManager::cached_or_decoded(TypeStore& store, const ResolvedScope* scope, Decode& decode) {
  const std::type_index type(typeid(T));
  if (auto it = store.find(type); it != store.end()) {
    return *std::static_pointer_cast<const ScopeValue<T>>(it->second);
  }
  auto decode_all = [&](const std::vector<AclValue>* values) -> Result<std::shared_ptr<const ScopeList<T>>> {
    auto list = std::make_shared<ScopeList<T>>();
    if (values) {
      for (const AclValue& v : *values) {
        Result<T> entry = decode(v);
        if (!entry) return std::unexpected(std::move(entry.error()));
        list->push_back(std::make_shared<const T>(std::move(*entry)));
      }
    }
    return list;
  };
  auto allow = decode_all(scope ? &scope->allow : nullptr);
  if (!allow) return std::unexpected(std::move(allow.error()));
  auto deny = decode_all(scope ? &scope->deny : nullptr);
  if (!deny) return std::unexpected(std::move(deny.error()));
  auto value = std::make_shared<const ScopeValue<T>>(ScopeValue<T>{std::move(*allow), std::move(*deny)});
  store.emplace(type, value);
  return *value;
}

template <class T, class Decode>
Result<ScopeValue<T>> ScopeManager::command_scope(std::uint64_t scope_id, Decode&& decode) {
  auto scope = command_scopes_.find(scope_id);
  if (scope == command_scopes_.end()) {
    // Resolution never produces such an id; refusing is safer than running the command
    // without the restrictions the missing entry might have carried.
    return fail(ErrorKind::CannotDeserializeScope, "unknown scope id " + std::to_string(scope_id));
  }
  return cached_or_decoded<T>(command_cache_[scope_id], &scope->second, decode);
}

template <class T, class Decode>
Result<ScopeValue<T>> ScopeManager::global_scope(std::string_view key, Decode&& decode) {
  auto scope = global_scopes_.find(key);
  auto store = global_cache_.find(key);
  if (store == global_cache_.end()) store = global_cache_.emplace(std::string(key), TypeStore{}).first;
  return cached_or_decoded<T>(store->second, scope == global_scopes_.end() ? nullptr : &scope->second, decode);
}

}  // namespace kestu
