/*
 * Rebuilds, joins and takes apart path text, working from the list that components() returns.
 * normalize, join and resolve_from share normalize_components, which appends names and lets pop
 * undo one of them for each "..". normalize and join then add their own rules for an empty result.
 * dirname, extname and basename start from the last component.
 */
#include "kestu/path/text.hpp"

#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "kestu/path/components.hpp"
#include "kestu/util/utf8.hpp"

namespace kestu::path {

namespace {

bool ends_with_separator(std::string_view text) {
  return !text.empty() && (text.back() == '/' || text.back() == '\\');
}

// Takes the last component off text that the normaliser built.
void pop(std::string& built) {
  // An empty text and the root stay as they are, so surplus ".." steps vanish: "/../a" gives "/a"
  // and "../a" gives "a".
  if (built.empty() || built == "/") return;
  const std::size_t slash = built.rfind('/');
  if (slash == std::string::npos) {
    built.clear();
  } else {
    // "/a/b" shrinks to "/a", but "/a" keeps its one leading slash, or the path would turn
    // relative.
    built.resize(slash == 0 ? 1 : slash);
  }
}

Result<std::string> normalize_components(std::string_view path) {
  std::string built;
  for (const Component& c : components(path)) {
    switch (c.kind) {
      case ComponentKind::Root: built += '/'; break;
      case ComponentKind::Current: break;
      case ComponentKind::Parent: pop(built); break;
      case ComponentKind::Normal:
        // Checked as each name is reached, so an invalid name is refused even if a later ".."
        // would have removed it.
        if (!util::utf8::is_valid(c.text)) {
          return fail(Error::other(fmt::format("path {} has a component that is not valid UTF-8",
                                               debug_quote(util::utf8::lossy(path)))));
        }
        if (!built.empty() && !ends_with_separator(built)) built += '/';
        built += c.text;
        break;
    }
  }
  return built;
}

// The last component when it is a name (not the root, "." or "..").
std::optional<std::string_view> last_name(std::string_view path) {
  auto parts = components(path);
  if (parts.empty() || parts.back().kind != ComponentKind::Normal) return std::nullopt;
  return parts.back().text;
}

}  // namespace

std::string push(std::string base, std::string_view more) {
  if (is_absolute(more)) return std::string(more);
  if (!base.empty() && base.back() != '/') base += '/';
  base += more;
  return base;
}

Result<std::string> normalize(std::string_view path) {
  auto result = normalize_components(path);
  if (!result) return result;
  // Only these exact texts answer themselves; "a/.." and "./" also normalise to nothing and stay
  // empty.
  if (result->empty() && (path == ".." || path == ".")) return std::string(path);
  // An empty result stays empty: with a "/" appended it would be the root, another path.
  if (ends_with_separator(path) && !result->empty() && result->back() != '/') *result += '/';
  return result;
}

Result<std::string> join(const std::vector<std::string>& parts) {
  std::string joined;
  for (const auto& part : parts) {
    joined += part;
    // An empty part adds no separator, since a leading one would make the result absolute. An
    // absolute part does not start over here: {"a", "/b"} gives "a/b".
    if (!part.empty() && !ends_with_separator(part)) joined += '/';
  }
  auto result = normalize_components(joined);
  if (result && result->empty()) return std::string(".");
  return result;
}

Result<std::string> resolve_from(std::string_view start, const std::vector<std::string>& parts) {
  std::string path(start);
  // Unlike join, push lets an absolute part replace what came before: "/s" with {"a", "/b", "c"}
  // gives "/b/c".
  for (const auto& part : parts) path = push(std::move(path), part);
  return normalize_components(path);
}

Result<std::string> resolve(const std::vector<std::string>& parts) {
  std::error_code ec;
  const auto cwd = std::filesystem::current_path(ec);
  if (ec) return fail(ErrorKind::CurrentDir, ec.message());
  return resolve_from(cwd.string(), parts);
}

Result<std::string> dirname(std::string_view path) {
  auto parts = components(path);
  if (parts.empty() || parts.back().kind == ComponentKind::Root) return fail(ErrorKind::NoParent);
  // Cutting at the component's offset also drops trailing separators: "a/b/" has "b" at 2, which
  // leaves "a/".
  std::string_view parent = path.substr(0, parts.back().offset);
  // What precedes the last component may end in separators and skipped "." steps.
  for (;;) {
    while (parent.size() > 1 && parent.back() == '/') parent.remove_suffix(1);
    // For "a/./b" the parent goes from "a/./" to "a/.", then "a/", and the next round leaves "a".
    if (parent.size() >= 2 && parent.ends_with("/.")) {
      parent.remove_suffix(1);
      continue;
    }
    break;
  }
  return std::string(parent);
}

Result<std::string> extname(std::string_view path) {
  auto name = last_name(path);
  if (!name) return fail(ErrorKind::NoExtension);
  const std::size_t dot = name->rfind('.');
  if (dot == std::string_view::npos || dot == 0) return fail(ErrorKind::NoExtension);
  // For "a." dot + 1 equals the size, which substr allows, giving the empty extension.
  const std::string_view ext = name->substr(dot + 1);
  if (!util::utf8::is_valid(ext)) return fail(ErrorKind::NoExtension);
  return std::string(ext);
}

Result<std::string> basename(std::string_view path, const std::optional<std::string>& ext) {
  auto name = last_name(path);
  if (!name) return fail(ErrorKind::NoBasename);
  std::string text = util::utf8::lossy(*name);
  // Plain text comparison, dot included: "a.txt" without "txt" is "a.", without ".txt" it is "a".
  if (ext && text.ends_with(*ext)) text.resize(text.size() - ext->size());
  return text;
}

bool is_absolute(std::string_view path) { return path.starts_with('/'); }

}  // namespace kestu::path
