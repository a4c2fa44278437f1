/*
 * Turns JSON text into a manifest or a capability, reporting the first problem as an error value.
 * parse_text parses the document once and hands it to one of two readers, which check the keys of
 * each object before reading its members through small typed helpers. The string-list helper reads
 * an absent key as an empty list, while the scope helper leaves it unset, a difference that
 * resolve() acts on. Exceptions of the JSON library are converted to the same error kind at the
 * outer edge.
 */
#include "kestu/acl/manifest_json.hpp"

#include <fmt/format.h>

#include <initializer_list>

namespace kestu::acl {
namespace {

using Json = nlohmann::json;

std::unexpected<Error> json_error(std::string text) { return fail(ErrorKind::Json, std::move(text)); }

// A misspelt key would silently drop a grant or a refusal, so unknown keys are errors.
Result<> only_keys(const Json& object, std::string_view what, std::initializer_list<std::string_view> keys) {
  // Comes before the loop because items() also walks arrays and plain values, which would then be
  // reported as having an unknown key instead of the wrong type.
  if (!object.is_object()) return json_error(fmt::format("{} must be an object", what));
  for (const auto& item : object.items()) {
    // These two keys are accepted in every object checked here, and neither is stored.
    bool known = item.key() == "description" || item.key() == "$schema";
    for (std::string_view k : keys) known = known || item.key() == k;
    if (!known) return json_error(fmt::format("unknown key `{}` in {}", item.key(), what));
  }
  return {};
}

// An absent key gives an empty list, but a key holding null or a single string is an error, and
// one non-string element rejects the whole list.
Result<std::vector<std::string>> strings(const Json& object, std::string_view key, std::string_view what) {
  std::vector<std::string> out;
  auto it = object.find(key);
  if (it == object.end()) return out;
  if (!it->is_array()) return json_error(fmt::format("`{}` of {} must be a list of strings", key, what));
  for (const Json& v : *it) {
    if (!v.is_string()) return json_error(fmt::format("`{}` of {} must be a list of strings", key, what));
    out.push_back(v.get<std::string>());
  }
  return out;
}

Result<std::string> string_member(const Json& object, std::string_view key, std::string_view what) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return json_error(fmt::format("{} needs a string `{}`", what, key));
  return it->get<std::string>();
}

// Keeps absent apart from empty: no key gives an unset optional, while `[]` gives a set one with
// no values. Elements may be any JSON value and are copied as they are.
Result<std::optional<std::vector<AclValue>>> values(const Json& object, std::string_view key, std::string_view what) {
  auto it = object.find(key);
  if (it == object.end()) return std::optional<std::vector<AclValue>>{};
  if (!it->is_array()) return json_error(fmt::format("`{}` of {} must be a list", key, what));
  return std::optional<std::vector<AclValue>>(std::vector<AclValue>(it->begin(), it->end()));
}

Result<Permission> parse_permission(const Json& j) {
  if (auto ok = only_keys(j, "a permission", {"identifier", "commands", "scope"}); !ok) return std::unexpected(ok.error());
  Permission p;
  // Read before the other members so that their error messages can name the permission.
  auto id = string_member(j, "identifier", "a permission");
  if (!id) return std::unexpected(id.error());
  p.identifier = std::move(*id);
  const std::string what = fmt::format("permission `{}`", p.identifier);
  if (auto it = j.find("commands"); it != j.end()) {
    if (auto ok = only_keys(*it, what, {"allow", "deny"}); !ok) return std::unexpected(ok.error());
    auto allow = strings(*it, "allow", what);
    auto deny = strings(*it, "deny", what);
    if (!allow) return std::unexpected(allow.error());
    if (!deny) return std::unexpected(deny.error());
    p.commands = {std::move(*allow), std::move(*deny)};
  }
  if (auto it = j.find("scope"); it != j.end()) {
    if (auto ok = only_keys(*it, what, {"allow", "deny"}); !ok) return std::unexpected(ok.error());
    auto allow = values(*it, "allow", what);
    auto deny = values(*it, "deny", what);
    if (!allow) return std::unexpected(allow.error());
    if (!deny) return std::unexpected(deny.error());
    p.scopes = {std::move(*allow), std::move(*deny)};
  }
  return p;
}

Result<ManifestFile> parse_manifest_json(const Json& j) {
  if (auto ok = only_keys(j, "a manifest", {"plugin", "commands", "permissions", "sets", "default"}); !ok) {
    return std::unexpected(ok.error());
  }
  ManifestFile out;
  auto plugin = string_member(j, "plugin", "a manifest");
  if (!plugin) return std::unexpected(plugin.error());
  out.plugin = std::move(*plugin);
  const std::string what = fmt::format("manifest `{}`", out.plugin);
  Manifest& m = out.manifest;
  // Written and generated permissions both go in through here, so a name defined twice is an error
  // whichever way it arose. The name is copied first because the permission is moved in the
  // emplace call, and the message still needs it.
  auto add = [&](Permission p) -> Result<> {
    const std::string name = p.identifier;
    if (!m.permissions.emplace(name, std::move(p)).second) {
      return json_error(fmt::format("permission `{}` defined twice in {}", name, what));
    }
    return {};
  };
  auto commands = strings(j, "commands", what);
  if (!commands) return std::unexpected(commands.error());
  // Generated names go in before the written ones are read: with `open_url` listed, a written
  // permission `allow-open-url` is reported as a duplicate. Listing both `open_url` and `open-url`
  // fails too, since both give `allow-open-url`.
  for (const std::string& c : *commands) {
    // The inner braces are the allow and deny command lists; the last pair leaves both scope lists
    // unset.
    if (auto ok = add({allow_permission_name(c), {{c}, {}}, {}}); !ok) return std::unexpected(ok.error());
    if (auto ok = add({deny_permission_name(c), {{}, {c}}, {}}); !ok) return std::unexpected(ok.error());
  }
  if (auto it = j.find("permissions"); it != j.end()) {
    if (!it->is_array()) return json_error(fmt::format("`permissions` of {} must be a list", what));
    for (const Json& pj : *it) {
      auto p = parse_permission(pj);
      if (!p) return std::unexpected(p.error());
      if (auto ok = add(std::move(*p)); !ok) return std::unexpected(ok.error());
    }
  }
  if (auto it = j.find("sets"); it != j.end()) {
    if (!it->is_array()) return json_error(fmt::format("`sets` of {} must be a list", what));
    for (const Json& sj : *it) {
      if (auto ok = only_keys(sj, what, {"identifier", "permissions"}); !ok) return std::unexpected(ok.error());
      auto id = string_member(sj, "identifier", what);
      auto perms = strings(sj, "permissions", what);
      if (!id) return std::unexpected(id.error());
      if (!perms) return std::unexpected(perms.error());
      // The references are kept as text; whether they name anything is found out only when
      // resolve() expands the set.
      m.permission_sets[*id] = PermissionSet{*id, std::move(*perms)};
    }
  }
  // An empty `default` list still sets default_permission, so the name `default` then expands to
  // no permissions. Without the key, resolve() looks for that name among the ordinary permissions
  // and sets.
  if (j.contains("default")) {
    auto perms = strings(j, "default", what);
    if (!perms) return std::unexpected(perms.error());
    m.default_permission = PermissionSet{"default", std::move(*perms)};
  }
  return out;
}

Result<Capability> parse_capability_json(const Json& j) {
  if (auto ok = only_keys(j, "a capability", {"identifier", "local", "remote", "windows", "webviews", "permissions"});
      !ok) {
    return std::unexpected(ok.error());
  }
  Capability c;
  auto id = string_member(j, "identifier", "a capability");
  if (!id) return std::unexpected(id.error());
  c.identifier = std::move(*id);
  const std::string what = fmt::format("capability `{}`", c.identifier);
  // Without this key the member keeps its initial true, so a capability that lists remote URLs
  // covers local pages as well unless it says `"local": false`.
  if (auto it = j.find("local"); it != j.end()) {
    if (!it->is_boolean()) return json_error(fmt::format("`local` of {} must be a boolean", what));
    c.local = it->get<bool>();
  }
  if (auto it = j.find("remote"); it != j.end()) {
    if (auto ok = only_keys(*it, what, {"urls"}); !ok) return std::unexpected(ok.error());
    auto urls = strings(*it, "urls", what);
    if (!urls) return std::unexpected(urls.error());
    c.remote_urls = std::move(*urls);
  }
  auto windows = strings(j, "windows", what);
  auto webviews = strings(j, "webviews", what);
  if (!windows) return std::unexpected(windows.error());
  if (!webviews) return std::unexpected(webviews.error());
  c.windows = std::move(*windows);
  c.webviews = std::move(*webviews);
  // Unlike the window and web-view lists, this one must be present, though it may be empty.
  auto perms = j.find("permissions");
  if (perms == j.end() || !perms->is_array()) return json_error(fmt::format("{} needs a list `permissions`", what));
  for (const Json& pj : *perms) {
    // A bare string is a grant with no scope of its own. The object form holds `allow` and `deny`
    // directly beside `identifier`, not under a `scope` key as a manifest permission does.
    if (pj.is_string()) {
      c.permissions.push_back({pj.get<std::string>(), {}});
      continue;
    }
    if (auto ok = only_keys(pj, what, {"identifier", "allow", "deny"}); !ok) return std::unexpected(ok.error());
    auto pid = string_member(pj, "identifier", what);
    auto allow = values(pj, "allow", what);
    auto deny = values(pj, "deny", what);
    if (!pid) return std::unexpected(pid.error());
    if (!allow) return std::unexpected(allow.error());
    if (!deny) return std::unexpected(deny.error());
    c.permissions.push_back({std::move(*pid), {std::move(*allow), std::move(*deny)}});
  }
  return c;
}

// The return type is taken from the reader because the two return statements differ in type: the
// reader's Result, and an unexpected error that converts to it. The try block spans the reader
// too, so a library exception thrown while reading members also becomes an error value.
template <class F>
auto parse_text(std::string_view text, F&& f) -> decltype(f(Json{})) {
  try {
    return f(Json::parse(text));
  } catch (const Json::exception& e) {
    return json_error(e.what());
  }
}

}  // namespace

Result<ManifestFile> parse_manifest(std::string_view json_text) { return parse_text(json_text, parse_manifest_json); }

Result<Capability> parse_capability(std::string_view json_text) { return parse_text(json_text, parse_capability_json); }

}  // namespace kestu::acl
