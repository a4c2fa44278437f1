#pragma once
// The access table's records: who may call a command (ResolvedCommand), from where
// (ExecutionContext against CallerOrigin), and the scope data attached to grants.
#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kestu/error.hpp"
#include "kestu/util/glob.hpp"
#include "kestu/util/url_pattern.hpp"

namespace kestu {

// Scope data. nlohmann's default object keeps its keys sorted, as scope values require.
using AclValue = nlohmann::json;

// A remote address as written in a capability, with its compiled URL pattern.
class RemoteUrlPattern {
 public:
  // Fails with ErrorKind::InvalidUrl naming the pattern and what is wrong with it.
  [[nodiscard]] static Result<RemoteUrlPattern> parse(std::string_view text);

  // True when the compiled pattern accepts the URL; a URL that does not parse is no match.
  [[nodiscard]] bool test(std::string_view url) const { return pattern_.test(url); }
  // The pattern as the capability wrote it, for messages and the generated table.
  [[nodiscard]] const std::string& text() const { return text_; }

 private:
  RemoteUrlPattern(std::string text, util::UrlPattern pattern) : text_(std::move(text)), pattern_(std::move(pattern)) {}

  std::string text_;
  util::UrlPattern pattern_;
};

// Who is calling: a page of the application itself, or a remote page at a URL.
struct CallerOrigin {
  // The two ways to name a caller: the application's own pages, or a remote page's URL.
  static CallerOrigin local() { return {}; }
  static CallerOrigin remote(std::string url) { return {false, std::move(url)}; }

  bool is_local = true;
  std::string url;  // the page URL when remote
};

// Where a grant applies: local pages, or remote pages matching one URL pattern.
class ExecutionContext {
 public:
  // A grant for the application's own pages, or for remote pages matching the pattern.
  static ExecutionContext local() { return ExecutionContext(std::nullopt); }
  static ExecutionContext remote(RemoteUrlPattern url) { return ExecutionContext(std::move(url)); }

  // Whether the grant is for local pages; remote_url() is then null.
  [[nodiscard]] bool is_local() const { return !remote_; }
  // The pattern of a remote grant; null for a local one.
  [[nodiscard]] const RemoteUrlPattern* remote_url() const { return remote_ ? &*remote_ : nullptr; }
  // Local matches only local, remote only a remote origin whose URL the pattern accepts.
  [[nodiscard]] bool matches(const CallerOrigin& origin) const;

 private:
  explicit ExecutionContext(std::optional<RemoteUrlPattern> remote) : remote_(std::move(remote)) {}

  std::optional<RemoteUrlPattern> remote_;
};

// One grant or one refusal of the table.
struct ResolvedCommand {
  // Compiles the label patterns; a bad pattern fails with ErrorKind::GlobPattern.
  [[nodiscard]] static Result<ResolvedCommand> make(ExecutionContext context, const std::vector<std::string>& windows,
                                                    const std::vector<std::string>& webviews,
                                                    std::optional<std::uint64_t> scope_id = std::nullopt);

  // A web-view pattern that matches is enough; window patterns are the fallback.
  [[nodiscard]] bool covers(std::string_view window_label, std::string_view webview_label) const;

  ExecutionContext context;
  std::vector<util::Glob> windows;
  std::vector<util::Glob> webviews;
  std::optional<std::uint64_t> scope_id;
};

struct ResolvedScope {
  std::vector<AclValue> allow;
  std::vector<AclValue> deny;
};

// The outcome of resolving capabilities against the permission manifests.
struct ResolvedTable {
  std::map<std::string, std::vector<ResolvedCommand>> allowed_commands;
  std::map<std::string, std::vector<ResolvedCommand>> denied_commands;
  std::map<std::uint64_t, ResolvedScope> command_scopes;
  std::map<std::string, ResolvedScope> global_scopes;
  bool has_app_manifest = false;
};

// The key of the application's own global scope.
inline constexpr std::string_view kAppAclKey = "__app-acl__";

}  // namespace kestu
