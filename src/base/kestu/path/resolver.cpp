/*
 * Maps a base directory to path text and appends a page's path to it. resolve_path asks base_of
 * for the directory, which reads the XDG locations or, for Resource, runs resource_dir on the
 * starting binary. parse takes the same route when the first component of its path names a
 * variable. A directory that cannot be determined travels as an empty optional up to resolve_path,
 * which reports UnknownPath.
 */
#include "kestu/path/resolver.hpp"

#include <filesystem>
#include <system_error>
#include <vector>

#include "kestu/path/components.hpp"
#include "kestu/path/starting_binary.hpp"
#include "kestu/path/text.hpp"
#include "kestu/util/utf8.hpp"
#include "kestu/util/xdg.hpp"

namespace kestu::path {

namespace {

namespace xdg = util::xdg;

std::optional<std::string> text(const std::optional<xdg::Path>& p) {
  if (!p) return std::nullopt;
  return p->string();
}

std::optional<std::string> below(std::optional<std::string> base, std::string_view name) {
  if (!base) return std::nullopt;
  return push(std::move(*base), name);
}

bool is_dev_tree(const std::string& exe_dir) {
  std::vector<std::string_view> segments;
  std::string_view rest = exe_dir;
  for (;;) {
    const std::size_t slash = rest.find('/');
    // With no slash left, npos makes substr take the whole rest, so the last segment is stored
    // before the loop ends.
    segments.push_back(rest.substr(0, slash));
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  const std::size_t n = segments.size();
  // "target" must be the parent or grandparent of the executable's directory, as in
  // "/w/target/debug" or "/w/target/arch/debug". The size checks keep the unsigned index from
  // wrapping on short paths.
  const bool in_target = (n >= 2 && segments[n - 2] == "target") || (n >= 3 && segments[n - 3] == "target");
  std::error_code ec;
  // The error_code overload does not throw; a lookup that fails counts as no marker.
  return in_target && std::filesystem::exists(std::filesystem::path(exe_dir) / kDevTreeMarker, ec);
}

// Everything of the page's path becomes a name below the resource directory.
std::string rebuild_below(std::string_view path) {
  // "/../a" becomes "_root_/_up_/a". The result never starts with "/", which matters because push
  // would let an absolute path replace the resource directory.
  std::string out;
  for (const Component& c : components(path)) {
    std::string_view part;
    switch (c.kind) {
      case ComponentKind::Root: part = "_root_"; break;
      case ComponentKind::Parent: part = "_up_"; break;
      case ComponentKind::Current: continue;
      case ComponentKind::Normal: part = c.text; break;
    }
    out = push(std::move(out), part);
  }
  return out;
}

std::optional<std::string> base_of(const PathContext& context, BaseDirectory dir) {
  using enum BaseDirectory;
  using xdg::UserDir;
  switch (dir) {
    case Audio: return text(xdg::user_dir(UserDir::Music));
    case Cache: return text(xdg::cache_home());
    case Config: return text(xdg::config_home());
    case Data:
    case LocalData: return text(xdg::data_home());
    case Document: return text(xdg::user_dir(UserDir::Documents));
    case Download: return text(xdg::user_dir(UserDir::Download));
    case Picture: return text(xdg::user_dir(UserDir::Pictures));
    case Public: return text(xdg::user_dir(UserDir::PublicShare));
    case Video: return text(xdg::user_dir(UserDir::Videos));
    case Resource: {
      auto found = resource_dir(starting_binary(), context.app_name, context.appdir);
      return found ? std::optional(std::move(*found)) : std::nullopt;
    }
    case Temp: return xdg::temp_dir().string();
    case AppConfig: return below(text(xdg::config_home()), context.identifier);
    case AppData:
    case AppLocalData: return below(text(xdg::data_home()), context.identifier);
    case AppCache: return below(text(xdg::cache_home()), context.identifier);
    case AppLog: return below(below(text(xdg::data_home()), context.identifier), "logs");
    case Desktop: return text(xdg::user_dir(UserDir::Desktop));
    case Executable: return text(xdg::bin_home());
    case Font: return text(xdg::font_dir());
    case Home: return text(xdg::home_dir());
    case Runtime: return text(xdg::runtime_dir());
    case Template: return text(xdg::user_dir(UserDir::Templates));
  }
  return std::nullopt;
}

}  // namespace

Result<std::string> resource_dir(const util::Result<std::string>& executable, std::string_view app_name,
                                 const std::optional<std::string>& appdir) {
  if (!executable) return fail(ErrorKind::UnknownPath);
  const std::string exe_dir = std::filesystem::path(*executable).parent_path().string();
  if (is_dev_tree(exe_dir)) return exe_dir;

  std::error_code ec;
  // canonical fails when the path does not exist, so `ec` doubles as the existence test, and on
  // success the ".." and symbolic links are already resolved.
  const auto installed = std::filesystem::canonical(exe_dir + "/../lib/" + std::string(app_name), ec);
  if (!ec) return installed.string();

  // The last candidate is returned without a look at the disk: appdir "/m" and name "demo" give
  // "/m/usr/lib/demo".
  return (appdir ? *appdir : std::string()) + "/usr/lib/" + std::string(app_name);
}

Result<std::string> resolve_path(const PathContext& context, BaseDirectory dir, const std::optional<std::string>& path) {
  auto base = base_of(context, dir);
  if (!base) return fail(ErrorKind::UnknownPath);
  // Returned before any push, because pushing an empty path would add a trailing "/" to the
  // directory.
  if (!path) return std::move(*base);
  if (dir == BaseDirectory::Resource) return push(std::move(*base), rebuild_below(*path));
  return push(std::move(*base), *path);
}

Result<std::string> parse(const PathContext& context, std::string_view path) {
  const auto parts = components(path);
  // Must precede front(), which is undefined on an empty vector.
  if (parts.empty()) return std::string();
  std::string out;
  const Component& first = parts.front();
  const auto variable = first.kind == ComponentKind::Normal
                            ? base_directory_from_variable(util::utf8::lossy(first.text))
                            : std::nullopt;
  if (variable) {
    auto base = resolve_path(context, *variable);
    if (!base) return base;
    out = std::move(*base);
  } else {
    // A leading "/", "." or ".." is kept as it stands; only the later components go through the
    // ".." skip below.
    out = std::string(first.text);
  }
  for (std::size_t i = 1; i < parts.size(); ++i) {
    // The step is dropped, not applied, so "a/../b" gives "a/b" rather than "b".
    if (parts[i].kind == ComponentKind::Parent) continue;
    out = push(std::move(out), parts[i].text);
  }
  return out;
}

}  // namespace kestu::path
