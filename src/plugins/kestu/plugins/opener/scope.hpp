#pragma once
// The opener's scope entries and the checks of a URL or a path against them.
//   {"url": "https://*", "app": ...}   a URL glob (default options: "*" crosses "/")
//   {"path": "$APPDATA/**", "app": ...} a path, expanded by the path parser
// "app" absent: the request must not name a program; true: any or none; false: never;
// a text: exactly that program.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestu/acl/model.hpp"
#include "kestu/acl/scope_manager.hpp"
#include "kestu/error.hpp"
#include "kestu/path/resolver.hpp"
#include "kestu/plugins/opener/error.hpp"
#include "kestu/util/glob.hpp"

namespace kestu::opener {

struct Application {
  enum class Kind : std::uint8_t { Default, Any, Never, Program } kind = Kind::Default;
  std::string program;  // Program only

  [[nodiscard]] bool accepts(const std::optional<std::string>& with) const;
};

struct ScopeEntry {
  // Exactly one of the two is set for a URL entry; a path entry whose path could not be
  // expanded ("unknown path") has neither and matches no file.
  std::optional<util::Glob> url;
  std::optional<std::string> path;
  bool is_path = false;
  Application app;
};

// One scope value of a capability; fails with ErrorKind::CannotDeserializeScope.
[[nodiscard]] kestu::Result<ScopeEntry> decode_scope_entry(const path::PathContext& context, const AclValue& value);

// The entries of one request: the command's scope followed by the global one.
struct Scope {
  std::vector<const ScopeEntry*> allow;
  std::vector<const ScopeEntry*> deny;

  void add(const ScopeList<ScopeEntry>& allows, const ScopeList<ScopeEntry>& denies);
};

// A denied entry that matches refuses; else an allowed one must match.
[[nodiscard]] Result<> check_url(const Scope& scope, const std::string& url, const std::optional<std::string>& with);

// The path to launch (as checked) when the file-system scope of the path entries allows it and
// an allowed path entry accepts the program. A path that does not exist yet is judged, and
// launched, as what it names (FsScope::allowed_path), not as written: written, a link or a
// ".." on the way would lead out of the scope.
[[nodiscard]] Result<std::string> check_path(const path::PathContext& context, const Scope& scope,
                                             const std::string& path, const std::optional<std::string>& with,
                                             bool require_literal_leading_dot);

}  // namespace kestu::opener
