// layer: core. The opener's scope entries and its URL and path checks. Input lines: the
// allowed entries (a JSON array), the denied entries (a JSON array), the URL or path asked
// for, and the program asked for (no fourth line: none). An entry decodes exactly when the
// reference reads one of the two shapes, a refusal is the documented text, and the URL check
// and (where the file system plays no part) the path check agree with a reference that applies
// the deny, allow and program rules to the entries as written.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kestu/plugins/opener/scope.hpp"
#include "target.hpp"

namespace opener_scope_fuzz {

using kestu::fuzz::require;
using Json = nlohmann::json;
namespace fs = std::filesystem;
namespace opener = kestu::opener;

const kestu::path::PathContext& context() {
  static const kestu::path::PathContext c{"org.kestu.fuzz", "fuzz", std::nullopt};
  return c;
}

std::vector<std::string_view> lines(std::string_view all, std::size_t most) {
  std::vector<std::string_view> out;
  while (out.size() + 1 < most) {
    const auto cut = all.find('\n');
    if (cut == std::string_view::npos) break;
    out.push_back(all.substr(0, cut));
    all.remove_prefix(cut + 1);
  }
  out.push_back(all);
  return out;
}

// Whether the program asked for is accepted by an entry's "app" as written.
bool app_accepts(const Json& entry, const std::optional<std::string>& with) {
  if (!entry.contains("app") || entry["app"].is_null()) return !with;
  if (entry["app"].is_boolean()) return entry["app"].get<bool>();
  return with && *with == entry["app"].get<std::string>();
}

bool is_text(const Json& entry, const char* key) { return entry.contains(key) && entry[key].is_string(); }

// The reason an entry is no scope entry, or nothing when it is one.
std::optional<std::string> entry_refusal(const Json& e) {
  const std::string no_shape = "error deserializing scope: data did not match any variant of untagged enum EntryRaw";
  if (!e.is_object()) return no_shape;
  if (e.contains("app") && !e["app"].is_null() && !e["app"].is_boolean() && !e["app"].is_string()) return no_shape;
  if (is_text(e, "url")) {
    auto glob = kestu::util::Glob::compile(e["url"].get<std::string>());
    if (!glob) return "error deserializing scope: " + glob.error().message;
    return std::nullopt;
  }
  if (is_text(e, "path")) {
    auto parsed = kestu::path::parse(context(), e["path"].get<std::string>());
    if (!parsed && parsed.error().kind() != kestu::ErrorKind::UnknownPath)
      return "error deserializing scope: " + parsed.error().message();
    return std::nullopt;
  }
  return no_shape;
}

struct Entries {
  std::vector<std::unique_ptr<opener::ScopeEntry>> owned;
  std::vector<const opener::ScopeEntry*> view;
};

// Decodes every entry, checking each against the reference; nothing when one is refused.
std::optional<Entries> decode_all(const Json& list) {
  Entries out;
  bool all = true;
  for (const Json& e : list) {
    auto entry = opener::decode_scope_entry(context(), e);
    const auto refusal = entry_refusal(e);
    require(entry.has_value() == !refusal.has_value(), "an entry decodes exactly when the reference reads one");
    if (!entry) {
      require(entry.error().kind() == kestu::ErrorKind::CannotDeserializeScope && entry.error().message() == *refusal,
              "a refused entry gets the documented text");
      all = false;
      continue;
    }
    require(entry->is_path == !is_text(e, "url") && entry->url.has_value() == is_text(e, "url"),
            "an entry with a text url is a URL entry, else a path entry");
    out.owned.push_back(std::make_unique<opener::ScopeEntry>(std::move(*entry)));
    out.view.push_back(out.owned.back().get());
  }
  if (!all) return std::nullopt;
  return out;
}

// The path written again from its parts: one "/" between them, no "." after the first.
std::string normal(std::string_view path) {
  const bool absolute = path.starts_with('/');
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    auto end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const auto part = path.substr(start, end - start);
    if (!part.empty() && !(part == "." && (absolute || !parts.empty()))) parts.push_back(part);
    start = end + 1;
  }
  std::string out = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += '/';
    out += parts[i];
  }
  return out;
}

// True when no part of the path but the root exists, so what the file system holds cannot
// change how it is judged.
bool untouched_by_files(const std::string& path) {
  const std::string n = normal(path);
  if (!n.starts_with('/')) return false;
  const auto second = n.find('/', 1);
  const std::string top = n.substr(0, second);
  std::error_code ec;
  return top.size() > 1 && !fs::exists(fs::symlink_status(top, ec));
}

void check_url(const Json& allow, const Json& deny, const Entries& allowed, const Entries& denied,
               const std::string& url, const std::optional<std::string>& with) {
  opener::Scope scope{allowed.view, denied.view};
  const auto matches = [&](const Json& e) {
    return is_text(e, "url") && kestu::util::Glob::compile(e["url"].get<std::string>())->matches(url) && app_accepts(e, with);
  };
  bool expected = false;
  for (const Json& e : allow) expected = expected || matches(e);
  for (const Json& e : deny) expected = expected && !matches(e);
  auto checked = opener::check_url(scope, url, with);
  require(checked.has_value() == expected, "a URL is allowed exactly when an allowed entry and no denied one matches");
  if (!checked)
    require(checked.error().message() == "Not allowed to open url " + url + (with ? " with " + *with : ""),
            "a refused URL gets the documented text");
}

void check_path(const Json& allow, const Json& deny, const Entries& allowed, const Entries& denied,
                const std::string& path, const std::optional<std::string>& with) {
  std::vector<std::string> allow_paths, deny_paths;
  bool program = false;
  const auto collect = [](const Json& e, std::vector<std::string>& into) {
    if (!is_text(e, "url") && is_text(e, "path"))
      if (auto p = kestu::path::parse(context(), e["path"].get<std::string>())) into.push_back(*p);
  };
  for (const Json& e : allow) {
    collect(e, allow_paths);
    program = program || (!is_text(e, "url") && app_accepts(e, with));
  }
  for (const Json& e : deny) collect(e, deny_paths);
  if (!untouched_by_files(path)) return;
  for (const auto* list : {&allow_paths, &deny_paths})
    for (const auto& p : *list)
      if (!untouched_by_files(p)) return;

  opener::Scope scope{allowed.view, denied.view};
  for (const bool leading_dot : {false, true}) {
    kestu::util::GlobOptions options;
    options.require_literal_separator = true;
    options.require_literal_leading_dot = leading_dot;
    std::optional<std::string> bad_pattern;
    const auto any_match = [&](const std::vector<std::string>& patterns) {
      bool any = false;
      for (const auto& p : patterns) {
        auto glob = kestu::util::Glob::compile(normal(p));
        if (!glob) {
          if (!bad_pattern) bad_pattern = "invalid glob pattern: " + glob.error().message;
          continue;
        }
        any = any || glob->matches(normal(path), options);
      }
      return any;
    };
    const bool in_allowed = any_match(allow_paths);
    const bool in_denied = any_match(deny_paths);
    auto checked = opener::check_path(context(), scope, path, with, leading_dot);
    if (bad_pattern) {
      require(!checked && checked.error().message() == *bad_pattern, "a path pattern that does not compile is reported");
      continue;
    }
    const bool expected = in_allowed && !in_denied && program;
    require(checked.has_value() == expected,
            "a path is allowed exactly when an allowed pattern and no denied one matches and an entry takes the program");
    if (checked) require(*checked == normal(path), "the allowed path is the one asked for, written again");
    else
      require(checked.error().message() == "Not allowed to open path " + path + (with ? " with " + *with : ""),
              "a refused path gets the documented text");
  }
}

}  // namespace opener_scope_fuzz

KESTU_FUZZ_TARGET(opener_scope) {
  using namespace opener_scope_fuzz;
  const auto parts = lines(kestu::fuzz::text(data), 4);
  if (parts.size() < 3) return;
  for (const auto part : parts)
    if (part.find('\0') != std::string_view::npos) return;
  const Json allow = Json::parse(parts[0], nullptr, false);
  const Json deny = Json::parse(parts[1], nullptr, false);
  if (!allow.is_array() || !deny.is_array()) return;
  auto allowed = decode_all(allow);
  auto denied = decode_all(deny);
  if (!allowed || !denied) return;
  const std::string target(parts[2]);
  const std::optional<std::string> with = parts.size() == 4 ? std::optional<std::string>(parts[3]) : std::nullopt;
  check_url(allow, deny, *allowed, *denied, target, with);
  check_path(allow, deny, *allowed, *denied, target, with);
}
