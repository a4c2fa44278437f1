#include "kestu/acl/fs_scope.hpp"

#include <filesystem>
#include <system_error>

#include "kestu/path/components.hpp"

namespace kestu {

namespace fs = std::filesystem;

namespace {

void push_component(std::string& out, std::string_view part) {
  if (!out.empty() && out.back() != '/') out += '/';
  out += part;
}

// The longest part of `path` that exists, canonicalised, with the rest appended; the path
// itself when no part exists or canonicalising fails.
std::string with_canonical_ancestor(const std::string& path) {
  const auto parts = path::components(path);
  std::error_code ec;
  for (std::size_t n = parts.size(); n > 0; --n) {
    std::string prefix;
    for (std::size_t i = 0; i < n; ++i) push_component(prefix, parts[i].text);
    if (!fs::exists(prefix, ec)) continue;
    const fs::path canonical = fs::canonical(prefix, ec);
    if (ec) return path;
    std::string out = canonical.string();
    for (std::size_t i = n; i < parts.size(); ++i) push_component(out, parts[i].text);
    return out;
  }
  return path;
}

// The file a path really names, also when it does not exist yet: its deepest existing
// ancestor canonicalised (every link and ".." on the way resolved as the kernel would), then
// the components that do not exist yet. A ".." among those is refused: what it names depends
// on directories that are not there, and judging it as written lets "missing/../.." climb out
// of the scope. So is an ancestor that exists but cannot be canonicalised (a dangling link, a
// loop, a directory that cannot be searched).
std::optional<std::string> what_it_names(const fs::path& given) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(given, ec);
  if (ec) return std::nullopt;
  const std::string text = absolute.string();
  const auto parts = path::components(text);
  for (std::size_t n = parts.size(); n > 0; --n) {
    const std::string_view prefix(text.data(), parts[n - 1].offset + parts[n - 1].text.size());
    // Not following a last link: a dangling one exists, and fails to canonicalise below.
    const fs::file_status status = fs::symlink_status(fs::path(prefix), ec);
    if (status.type() == fs::file_type::not_found) continue;
    if (ec) return std::nullopt;
    const fs::path canonical = fs::canonical(fs::path(prefix), ec);
    if (ec) return std::nullopt;
    std::string out = canonical.string();
    for (std::size_t i = n; i < parts.size(); ++i) {
      if (parts[i].kind == path::ComponentKind::Parent) return std::nullopt;
      if (parts[i].kind == path::ComponentKind::Normal) push_component(out, parts[i].text);
    }
    return out;
  }
  return std::nullopt;  // not even the root exists
}

Result<> compile_into(std::vector<util::Glob>& out, const path::PathContext& context,
                      const std::vector<std::string>& paths) {
  for (const std::string& raw : paths) {
    auto parsed = path::parse(context, raw);
    if (!parsed) continue;
    const std::string written = rebuild_path(*parsed);
    auto glob = util::Glob::compile(written);
    if (!glob) return fail(ErrorKind::GlobPattern, glob.error().message);
    out.push_back(std::move(*glob));
    const std::string canonical = rebuild_path(with_canonical_ancestor(written));
    if (canonical != written) {
      auto second = util::Glob::compile(canonical);
      if (!second) return fail(ErrorKind::GlobPattern, second.error().message);
      out.push_back(std::move(*second));
    }
  }
  return {};
}

}  // namespace

std::string rebuild_path(std::string_view path) {
  std::string out;
  for (const auto& part : path::components(path)) {
    if (part.kind == path::ComponentKind::Root) out.assign(1, '/');
    else push_component(out, part.text);
  }
  return out;
}

Result<FsScope> FsScope::make(const path::PathContext& context, const std::vector<std::string>& allowed,
                              const std::vector<std::string>& denied, bool require_literal_leading_dot) {
  FsScope scope;
  if (auto r = compile_into(scope.allowed_, context, allowed); !r) return std::unexpected(r.error());
  if (auto r = compile_into(scope.denied_, context, denied); !r) return std::unexpected(r.error());
  scope.options_.require_literal_separator = true;
  scope.options_.require_literal_leading_dot = require_literal_leading_dot;
  return scope;
}

std::optional<std::string> FsScope::allowed_path(std::string_view text) const {
  fs::path path{std::string(text)};
  std::error_code ec;
  // A link that names a file not made yet would have that file made at its target.
  if (fs::is_symlink(path, ec)) {
    fs::path target = fs::read_symlink(path, ec);
    if (ec) return std::nullopt;
    // A relative target names a file beside the link, not one beside the process.
    path = target.is_relative() ? path.parent_path() / target : target;
  }
  auto named = what_it_names(path);
  if (!named) return std::nullopt;
  std::string checked = rebuild_path(*named);
  for (const auto& pattern : denied_)
    if (pattern.matches(checked, options_)) return std::nullopt;
  for (const auto& pattern : allowed_)
    if (pattern.matches(checked, options_)) return checked;
  return std::nullopt;
}

}  // namespace kestu
