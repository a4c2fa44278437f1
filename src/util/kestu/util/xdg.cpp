/*
 * Finds the user's directories from environment variables, with fixed fallbacks. The base
 * directories go through base_dir(), which joins a relative default to home_dir() when the
 * variable gives no absolute path, and font_dir() builds on data_home(). user_dir() reads
 * user-dirs.dirs under config_home() and hands its text to parse_user_dirs(), which touches no
 * file itself and so can be run on any string.
 */
#include "kestu/util/xdg.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace kestu::util::xdg {
namespace {

std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  // Unset and empty give the same answer, so callers may look at the first character unchecked, as
  // absolute_env() does.
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

std::optional<Path> absolute_env(const char* name) {
  auto value = env(name);
  if (!value || value->front() != '/') return std::nullopt;
  return Path(*value);
}

std::optional<Path> base_dir(const char* variable, const char* fallback_below_home) {
  if (auto set = absolute_env(variable)) return set;
  auto home = home_dir();
  if (!home) return std::nullopt;
  return *home / fallback_below_home;
}

std::optional<Path> home_from_passwd() {
  // sysconf() gives -1 when the system names no limit; 16384 is then only a starting size.
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // ERANGE means the buffer was too small. From 16384 it doubles up to 2 MiB, and a failure at
  // that size gives up.
  while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE) {
    if (buffer.size() > (1u << 20)) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
  if (found == nullptr || found->pw_dir == nullptr || *found->pw_dir == '\0') return std::nullopt;
  // pw_dir points into the local buffer, so the path has to be copied out before returning.
  return Path(found->pw_dir);
}

const char* key_of(UserDir dir) {
  switch (dir) {
    case UserDir::Desktop: return "XDG_DESKTOP_DIR";
    case UserDir::Documents: return "XDG_DOCUMENTS_DIR";
    case UserDir::Download: return "XDG_DOWNLOAD_DIR";
    case UserDir::Music: return "XDG_MUSIC_DIR";
    case UserDir::Pictures: return "XDG_PICTURES_DIR";
    case UserDir::PublicShare: return "XDG_PUBLICSHARE_DIR";
    case UserDir::Templates: return "XDG_TEMPLATES_DIR";
    case UserDir::Videos: return "XDG_VIDEOS_DIR";
  }
  return "";
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// One line "KEY = "value"" (blanks allowed around the parts); nullopt when the
// line is not an assignment of `key` or its value is unusable.
std::optional<Path> parse_line(std::string_view line, std::string_view key, const std::optional<Path>& home) {
  std::size_t i = 0;
  while (i < line.size() && is_blank(line[i])) ++i;
  if (line.substr(i, key.size()) != key) return std::nullopt;
  i += key.size();
  while (i < line.size() && is_blank(line[i])) ++i;
  // This also rejects a longer key that starts with the wanted one: for "XDG_MUSIC_DIR", a line
  // "XDG_MUSIC_DIRS=..." stops at the "S".
  if (i >= line.size() || line[i] != '=') return std::nullopt;
  ++i;
  while (i < line.size() && is_blank(line[i])) ++i;
  if (i >= line.size() || line[i] != '"') return std::nullopt;
  ++i;

  std::string value;
  bool closed = false;
  for (; i < line.size(); ++i) {
    // An escaped quote is kept as text and does not close the value.
    if (line[i] == '\\' && i + 1 < line.size()) {
      value.push_back(line[++i]);
    } else if (line[i] == '"') {
      closed = true;
      break;
    } else {
      value.push_back(line[i]);
    }
  }
  if (!closed) return std::nullopt;

  std::string path;
  // The slash in "$HOME/" keeps a name such as "$HOMES/x" out. substr(5) drops "$HOME" but keeps
  // the slash, so with home "/home/u" the value "$HOME/Music" becomes "/home/u/Music".
  if (value == "$HOME" || value.starts_with("$HOME/")) {
    if (!home) return std::nullopt;
    path = home->string() + value.substr(5);
  } else if (value.starts_with("/")) {
    path = value;
  } else {
    return std::nullopt;  // the convention allows only $HOME-relative or absolute paths
  }
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Trailing slashes are gone by now, except that "/" itself stays whole.
  return Path(path);
}

}  // namespace

std::optional<Path> home_dir() {
  if (auto home = env("HOME")) return Path(*home);
  return home_from_passwd();
}

std::optional<Path> data_home() { return base_dir("XDG_DATA_HOME", ".local/share"); }
std::optional<Path> config_home() { return base_dir("XDG_CONFIG_HOME", ".config"); }
std::optional<Path> cache_home() { return base_dir("XDG_CACHE_HOME", ".cache"); }
std::optional<Path> bin_home() { return base_dir("XDG_BIN_HOME", ".local/bin"); }

std::optional<Path> font_dir() {
  auto data = data_home();
  if (!data) return std::nullopt;
  return *data / "fonts";
}

std::optional<Path> runtime_dir() { return absolute_env("XDG_RUNTIME_DIR"); }

Path temp_dir() {
  if (auto tmp = env("TMPDIR")) return Path(*tmp);
  return Path("/tmp");
}

std::optional<Path> parse_user_dirs(std::string_view contents, std::string_view key,
                                    const std::optional<Path>& home) {
  std::optional<Path> result;
  while (!contents.empty()) {
    const std::size_t end = contents.find('\n');
    const std::string_view line = contents.substr(0, end);
    // A later line that does not parse leaves the earlier match in place.
    if (auto found = parse_line(line, key, home)) result = std::move(found);
    if (end == std::string_view::npos) break;
    contents.remove_prefix(end + 1);
  }
  return result;
}

std::optional<Path> user_dir(UserDir dir) {
  auto config = config_home();
  if (!config) return std::nullopt;
  std::ifstream file(*config / "user-dirs.dirs", std::ios::binary);
  if (!file) return std::nullopt;
  const std::string contents{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return parse_user_dirs(contents, key_of(dir), home_dir());
}

Result<Path> current_executable() {
  std::error_code ec;
  // On Linux this link leads to the running binary; canonical() fails when the file it names no
  // longer exists, as after a deletion.
  Path path = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) return fail("failed to determine the executable path: " + ec.message());
  return path;
}

}  // namespace kestu::util::xdg
