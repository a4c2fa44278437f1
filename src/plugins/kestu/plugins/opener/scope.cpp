/*
 * Decodes the opener's scope values and judges requests against them. decode_scope_entry turns one
 * value into a ScopeEntry, with its URL glob compiled or its path expanded, and Scope::add
 * collects pointers to such entries. check_url and check_path then read that Scope. The Scope owns
 * nothing, so the lists it was filled from must outlive it.
 */
#include "kestu/plugins/opener/scope.hpp"

#include "kestu/acl/fs_scope.hpp"

namespace kestu::opener {

namespace {

constexpr std::string_view kNoVariant = "data did not match any variant of untagged enum EntryRaw";

kestu::Result<Application> decode_application(const AclValue& value) {
  Application app;
  if (value.is_null()) return app;
  if (value.is_boolean()) {
    app.kind = value.get<bool>() ? Application::Kind::Any : Application::Kind::Never;
    return app;
  }
  if (value.is_string()) {
    app.kind = Application::Kind::Program;
    app.program = value.get<std::string>();
    return app;
  }
  return kestu::fail(kestu::ErrorKind::CannotDeserializeScope, std::string(kNoVariant));
}

}  // namespace

// An engaged but empty string still counts as naming a program, so Default refuses it.
bool Application::accepts(const std::optional<std::string>& with) const {
  switch (kind) {
    case Kind::Default: return !with;
    case Kind::Any: return true;
    case Kind::Never: return false;
    case Kind::Program: return with && *with == program;
  }
  return false;
}

kestu::Result<ScopeEntry> decode_scope_entry(const path::PathContext& context, const AclValue& value) {
  const auto text_member = [&](const char* key) -> const AclValue* {
    if (!value.is_object()) return nullptr;
    auto it = value.find(key);
    return it != value.end() && it->is_string() ? &*it : nullptr;
  };
  ScopeEntry entry;
  if (value.is_object()) {
    if (auto it = value.find("app"); it != value.end()) {
      auto app = decode_application(*it);
      if (!app) return std::unexpected(app.error());
      entry.app = std::move(*app);
    }
  }
  // "url" is looked at first, so an entry with both keys becomes a URL entry and its "path" is
  // ignored.
  if (const AclValue* url = text_member("url")) {
    auto glob = util::Glob::compile(url->get<std::string>());
    if (!glob) return kestu::fail(kestu::ErrorKind::CannotDeserializeScope, glob.error().message);
    entry.url = std::move(*glob);
    return entry;
  }
  if (const AclValue* path = text_member("path")) {
    entry.is_path = true;
    auto expanded = path::parse(context, path->get<std::string>());
    // An UnknownPath error is not a failure: path stays unset while is_path is true, and
    // check_path relies on that pair.
    if (expanded) entry.path = std::move(*expanded);
    else if (expanded.error().kind() != kestu::ErrorKind::UnknownPath)
      return kestu::fail(kestu::ErrorKind::CannotDeserializeScope, expanded.error().message());
    return entry;
  }
  return kestu::fail(kestu::ErrorKind::CannotDeserializeScope, std::string(kNoVariant));
}

void Scope::add(const ScopeList<ScopeEntry>& allows, const ScopeList<ScopeEntry>& denies) {
  for (const auto& e : allows) allow.push_back(e.get());
  for (const auto& e : denies) deny.push_back(e.get());
}

Result<> check_url(const Scope& scope, const std::string& url, const std::optional<std::string>& with) {
  // The program rule applies to deny entries too: one without "app" refuses only requests that
  // name no program.
  const auto matches = [&](const ScopeEntry* e) { return e->url && e->url->matches(url) && e->app.accepts(with); };
  bool allowed = false;
  for (const ScopeEntry* e : scope.deny)
    if (matches(e)) return fail(Error::url_not_allowed(url, with));
  for (const ScopeEntry* e : scope.allow) allowed = allowed || matches(e);
  if (!allowed) return fail(Error::url_not_allowed(url, with));
  return {};
}

Result<std::string> check_path(const path::PathContext& context, const Scope& scope, const std::string& path,
                               const std::optional<std::string>& with, bool require_literal_leading_dot) {
  std::vector<std::string> allowed, denied;
  bool program_accepted = false;
  for (const ScopeEntry* e : scope.allow) {
    if (!e->is_path) continue;
    if (e->path) allowed.push_back(*e->path);
    program_accepted = program_accepted || e->app.accepts(with);
  }
  // The "app" of a denied path is not consulted: the path is refused whatever the program.
  for (const ScopeEntry* e : scope.deny)
    if (e->is_path && e->path) denied.push_back(*e->path);
  auto fs_scope = FsScope::make(context, allowed, denied, require_literal_leading_dot);
  if (!fs_scope) return fail(Error::wrapped(fs_scope.error().message()));
  auto checked = fs_scope->allowed_path(path);
  if (!checked || !program_accepted) return fail(Error::path_not_allowed(path, with));
  return std::move(*checked);
}

}  // namespace kestu::opener
